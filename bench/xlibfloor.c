/* The least any program can do to show a key, without a toolkit.
 *
 * A raw Xlib window, red, green while a key is held. With --tone HZ MS or
 * --wave FILE it also writes that sound to the PulseAudio server as soon as it
 * sees the press, through a playback stream opened at start with a small
 * buffer. The benchmark shows its key-to-colour times for reference beside the
 * Qt floor's, and holds Lumitap's sound against it.
 *
 *   xlibfloor WIDTH HEIGHT [--tone HZ MS | --wave FILE]
 */
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum
{
    kRate = 48000,
    kBufferMs = 10
};
static const unsigned long kRed = 0xff0000, kGreen = 0x00ff00;

static int16_t* sound;
static size_t soundFrames;

static void squareTone(int hz, int ms)
{
    soundFrames = (size_t)kRate * ms / 1000;
    sound = calloc(soundFrames, sizeof *sound);
    const size_t half = kRate / (2 * hz);
    for (size_t i = 0; i < soundFrames; ++i)
        sound[i] = (i / half) % 2 ? -8000 : 8000;
}

static uint32_t le(const unsigned char* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

/* Mono 8- or 16-bit PCM, resampled to the stream's rate by nearest sample. */
static int loadWave(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return 0;
    static unsigned char file[1 << 20];
    const size_t size = fread(file, 1, sizeof file, f);
    fclose(f);
    if (size < 12 || memcmp(file, "RIFF", 4) || memcmp(file + 8, "WAVE", 4))
        return 0;
    uint32_t rate = 0, bits = 0;
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t len = le(file + at + 4, 4);
        const unsigned char* body = file + at + 8;
        if (len > size - at - 8)
            return 0;
        if (!memcmp(file + at, "fmt ", 4) && len >= 16) {
            rate = le(body + 4, 4);
            bits = le(body + 14, 2);
        } else if (!memcmp(file + at, "data", 4) && rate && (bits == 8 || bits == 16)) {
            const size_t in = len / (bits / 8);
            soundFrames = in * kRate / rate;
            sound = calloc(soundFrames, sizeof *sound);
            for (size_t i = 0; i < soundFrames; ++i) {
                const size_t j = i * rate / kRate;
                sound[i] = bits == 8 ? (int16_t)((body[j] - 128) * 256) : (int16_t)le(body + 2 * j, 2);
            }
            return 1;
        }
        at += 8 + len + (len & 1);
    }
    return 0;
}

static pa_simple* openStream(void)
{
    const pa_sample_spec spec = {PA_SAMPLE_S16LE, kRate, 1};
    const uint32_t bytes = kRate * 2 * kBufferMs / 1000;
    const pa_buffer_attr attr = {(uint32_t)-1, bytes, (uint32_t)-1, (uint32_t)-1, (uint32_t)-1};
    int error = 0;
    pa_simple* s = pa_simple_new(NULL, "xlibfloor", PA_STREAM_PLAYBACK, NULL, "key", &spec, NULL, &attr, &error);
    if (!s)
        fprintf(stderr, "xlibfloor: %s\n", pa_strerror(error));
    return s;
}

static void paint(Display* dpy, Window w, unsigned long pixel)
{
    XSetWindowBackground(dpy, w, pixel);
    XClearWindow(dpy, w);
    XFlush(dpy);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: xlibfloor WIDTH HEIGHT [--tone HZ MS | --wave FILE]\n");
        return 2;
    }
    if (argc >= 6 && !strcmp(argv[3], "--tone"))
        squareTone(atoi(argv[4]), atoi(argv[5]));
    else if (argc >= 5 && !strcmp(argv[3], "--wave") && !loadWave(argv[4])) {
        fprintf(stderr, "xlibfloor: cannot play %s\n", argv[4]);
        return 1;
    }
    pa_simple* stream = sound ? openStream() : NULL;
    if (sound && !stream)
        return 1;

    Display* dpy = XOpenDisplay(NULL);
    if (!dpy)
        return 1;
    const int screen = DefaultScreen(dpy);
    Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, atoi(argv[1]), atoi(argv[2]), 0, 0, kRed);
    const long pid = getpid();
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char*)&pid, 1);
    XStoreName(dpy, w, "xlibfloor");
    XSelectInput(dpy, w, KeyPressMask | KeyReleaseMask);
    XkbSetDetectableAutoRepeat(dpy, True, NULL); /* a held key sends presses only */
    XMapWindow(dpy, w);
    XFlush(dpy);

    int down = 0;
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == KeyPress && !down) {
            down = 1;
            paint(dpy, w, kGreen);
            if (stream)
                pa_simple_write(stream, sound, soundFrames * sizeof *sound, NULL);
        } else if (e.type == KeyRelease && down) {
            down = 0;
            paint(dpy, w, kRed);
        }
    }
}

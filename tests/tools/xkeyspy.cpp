// Another X client for the end-to-end tests: it takes the given keys the way
// a desktop takes its shortcuts (a passive grab on the root window) and also
// listens on a small window of its own. Every key event it gets is printed
// as "press <keysym>" or "release <keysym>", one per line. Its window's id
// is printed first as "window <id>", then "ready".

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

int g_grabError = 0;

int onError(Display*, XErrorEvent* error)
{
    g_grabError = error->error_code;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xkeyspy: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(onError);
    const Window root = DefaultRootWindow(display);
    const Window own = XCreateSimpleWindow(display, root, 0, 0, 64, 64, 0, 0, 0);
    XSelectInput(display, own, KeyPressMask | KeyReleaseMask);
    XStoreName(display, own, "xkeyspy");
    XMapWindow(display, own);
    for (int i = 1; i < argc; ++i) {
        const KeySym sym = XStringToKeysym(argv[i]);
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0) {
            std::fprintf(stderr, "xkeyspy: no key for %s\n", argv[i]);
            return 2;
        }
        XGrabKey(display, code, AnyModifier, root, False, GrabModeAsync, GrabModeAsync);
    }
    XSync(display, False);
    if (g_grabError) {
        std::fprintf(stderr, "xkeyspy: grabbing failed (X error %d)\n", g_grabError);
        return 2;
    }
    std::printf("window %lu\nready\n", own);
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress && event.type != KeyRelease)
            continue;
        const KeySym sym = XLookupKeysym(&event.xkey, 0);
        const char* name = XKeysymToString(sym);
        std::printf("%s %s\n", event.type == KeyPress ? "press" : "release", name ? name : "?");
        std::fflush(stdout);
    }
}

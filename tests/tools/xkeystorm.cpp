// A storm of random key presses and releases through XTest, as fast as the X
// server takes them, for the end-to-end abuse tests:
//   xkeystorm <events> <seed>
// Every key that has a symbol may be pressed; each event presses a random key
// that is up or releases one that is down. Keys still down at the end are
// released, so the keyboard is left as it was found. Prints "sent <n>".

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xkeystorm <events> <seed>\n");
        return 2;
    }
    const long events = std::strtol(argv[1], nullptr, 10);
    std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
    Display* display = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "xkeystorm: no display with XTest\n");
        return 2;
    }
    int first = 0, last = 0;
    XDisplayKeycodes(display, &first, &last);
    std::vector<unsigned> keys;
    for (int code = first; code <= last; ++code) {
        if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0) != NoSymbol)
            keys.push_back(static_cast<unsigned>(code));
    }
    std::vector<bool> down(static_cast<size_t>(last) + 1, false);
    std::uniform_int_distribution<size_t> pick(0, keys.size() - 1);
    long sent = 0;
    for (; sent < events; ++sent) {
        const unsigned code = keys[pick(random)];
        down[code] = !down[code];
        XTestFakeKeyEvent(display, code, down[code] ? True : False, CurrentTime);
        if (sent % 64 == 0)
            XFlush(display);
    }
    for (unsigned code : keys) {
        if (down[code])
            XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    XSync(display, False);
    std::printf("sent %ld\n", sent);
    XCloseDisplay(display);
    return 0;
}

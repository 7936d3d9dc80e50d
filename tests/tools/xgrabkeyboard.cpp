// Another X client that keeps the whole keyboard, as a screen locker or a
// remote desktop viewer does: it grabs the keyboard on the root window,
// prints "grabbed", and lets go and ends when its standard input closes or
// gives a line.

#include <X11/Xlib.h>

#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xgrabkeyboard: cannot open the display\n");
        return 2;
    }
    const int result =
        XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (result != GrabSuccess) {
        std::fprintf(stderr, "xgrabkeyboard: the grab failed (%d)\n", result);
        return 1;
    }
    XSync(display, False);
    std::printf("grabbed\n");
    std::fflush(stdout);
    std::getchar();
    XUngrabKeyboard(display, CurrentTime);
    XCloseDisplay(display);
    return 0;
}

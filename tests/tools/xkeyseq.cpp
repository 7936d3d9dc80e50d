// Sends key presses and releases through XTest with exact gaps between them,
// for the end-to-end key log tests:
//   xkeyseq a+ 40 a- 5 a+ 40 a-
// "<keysym>+" presses a key, "<keysym>-" releases it, "<keysym>~" releases it
// and presses it again in one request batch, so that the server gives both the
// same time stamp (a bounce in the same millisecond), a number waits that many
// ms; "@<keycode>" names a key by its code instead. Each event has reached the
// X server before the wait starts, so the gaps are the gaps in the server's
// event times. Prints "sent <n>".

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "xkeyseq: no display with XTest\n");
        return 2;
    }
    int sent = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const char last = step.empty() ? '\0' : step.back();
        if (last == '+' || last == '-' || last == '~') {
            const std::string name = step.substr(0, step.size() - 1);
            KeyCode code = 0;
            if (name.size() > 1 && name[0] == '@') {
                code = static_cast<KeyCode>(std::strtol(name.c_str() + 1, nullptr, 10));
            } else {
                const KeySym keysym = XStringToKeysym(name.c_str());
                code = keysym != NoSymbol ? XKeysymToKeycode(display, keysym) : 0;
            }
            if (code == 0) {
                std::fprintf(stderr, "xkeyseq: no key for '%s'\n", step.c_str());
                return 2;
            }
            if (last == '~') {
                XTestFakeKeyEvent(display, code, False, CurrentTime);
                ++sent;
            }
            XTestFakeKeyEvent(display, code, last == '-' ? False : True, CurrentTime);
            XSync(display, False);
            ++sent;
        } else {
            char* end = nullptr;
            const long ms = std::strtol(step.c_str(), &end, 10);
            if (step.empty() || *end != '\0' || ms < 0) {
                std::fprintf(stderr, "xkeyseq: '%s' is neither a key step nor a wait in ms\n", step.c_str());
                return 2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
    }
    std::printf("sent %d\n", sent);
    XCloseDisplay(display);
    return 0;
}

/*
 * Sends a key press or release to the X server through XTest. The virtual key becomes a keysym
 * (only left Alt and F10 are known), then the key code Xlib's keymap gives it; an unknown key, or
 * one with no key code, is dropped.
 */
#include "platform/x11keyinjector.h"

#include "platform/x11display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace platform {

namespace {

KeySym keySymFor(uint8_t virtualKey)
{
    switch (virtualKey) {
    case 18:
        return XK_Alt_L;
    case 121:
        return XK_F10;
    default:
        return NoSymbol;
    }
}

} // namespace

void X11KeyInjector::injectKey(uint8_t virtualKey, bool up)
{
    Display* display = x11Display();
    const KeySym sym = keySymFor(virtualKey);
    if (!display || sym == NoSymbol)
        return;
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (code == 0)
        return;
    XTestFakeKeyEvent(display, code, up ? False : True, CurrentTime);
    XFlush(display);
}

} // namespace platform

#include "platform/x11/x11keyinjector.h"

#include "platform/x11/x11display.h"

#include <QCoreApplication>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace platform {

namespace {

// Echoes that have not come back by then went to another client.
constexpr std::chrono::seconds kEchoLifetime{5};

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

// The key code that carries the symbol in the keyboard map as the server has it
// now: Xlib's own copy of the map is never refreshed (see x11Display()).
KeyCode currentKeyCode(Display* display, KeySym sym)
{
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(display, &first, &last);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perCode);
    if (!map)
        return 0;
    KeyCode found = 0;
    // The symbol a key gives without modifiers first, then any level.
    for (int level = 0; level < perCode && !found; ++level) {
        for (int code = first; code <= last; ++code) {
            if (map[(code - first) * perCode + level] == sym) {
                found = static_cast<KeyCode>(code);
                break;
            }
        }
    }
    XFree(map);
    return found;
}

} // namespace

X11KeyInjector::~X11KeyInjector()
{
    if (filtering_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11KeyInjector::injectKey(uint8_t virtualKey, bool up)
{
    Display* display = x11Display();
    const KeySym sym = keySymFor(virtualKey);
    if (!display || sym == NoSymbol)
        return;
    const KeyCode code = currentKeyCode(display, sym);
    if (code == 0)
        return;
    if (!filtering_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering_ = true;
    }
    // The server makes the key event while it handles this request, so the
    // event carries the request's sequence number; the round trip after it
    // moves the number on, so later real keys never carry the same one.
    XTestFakeKeyEvent(display, code, up ? False : True, CurrentTime);
    const auto sequence = static_cast<uint16_t>(XNextRequest(display) - 1);
    XSync(display, False);
    injected_.push_back({static_cast<uint8_t>(code), up, sequence, std::chrono::steady_clock::now()});
}

bool X11KeyInjector::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (injected_.empty() || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(injected_, [now](const Injected& i) { return now - i.at > kEchoLifetime; });
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    const bool up = type == XCB_KEY_RELEASE;
    const auto it = std::find_if(injected_.begin(), injected_.end(), [&](const Injected& i) {
        return i.keycode == key->detail && i.up == up && i.sequence == key->sequence;
    });
    if (it == injected_.end())
        return false;
    injected_.erase(it);
    return true;
}

} // namespace platform

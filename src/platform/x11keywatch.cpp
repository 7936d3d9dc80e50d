/*
 * Filters the application's raw xcb events, picks out the key events addressed to one window, and
 * tells the handler about each, saying whether a release was of a Pause or Break key. Which key
 * codes carry Pause or Break is read from the server's mapping lazily, on the first release after
 * the mapping is marked stale; a mapping-notify event marks it stale again. Every event is passed
 * on.
 */
#include "platform/x11keywatch.h"

#include "platform/x11display.h"

#include <QCoreApplication>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace platform {

X11KeyWatch::X11KeyWatch(QWidget* window, Handler handler) : window_(window), handler_(std::move(handler))
{
    if (!x11Display())
        return;
    // Read once, here: useDetectableAutoRepeat must already have run for releases to be reported
    // at all.
    releases_ = detectableAutoRepeat();
    // The filter installed last runs first: the key injector, which installs
    // its own filter when it first injects, drops its echoes before this one
    // sees them.
    QCoreApplication::instance()->installNativeEventFilter(this);
    installed_ = true;
}

X11KeyWatch::~X11KeyWatch()
{
    if (installed_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11KeyWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        keymapRead_ = false;
        return false;
    }
    if (type != XCB_KEY_PRESS && (type != XCB_KEY_RELEASE || !releases_))
        return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // Only events whose event window is this widget's native window count; keys for dialogs and
    // popups pass by.
    if (key->event != window_->internalWinId())
        return false;
    const bool press = type == XCB_KEY_PRESS;
    if (!press && !keymapRead_) // only a release asks whether the key is Pause
        readPauseKeys();
    // A press never reports pause. key->detail is the 8-bit key code, so it always fits the
    // 256-bit set.
    handler_(press, !press && pauseKeys_.test(key->detail));
    return false;
}

void X11KeyWatch::readPauseKeys()
{
    keymapRead_ = true;
    pauseKeys_.reset();
    Display* display = x11Display();
    int first = 0, last = 0, perKey = 0;
    XDisplayKeycodes(display, &first, &last);
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKey);
    if (!syms)
        return;
    for (int code = first; code <= last; ++code)
        for (int i = 0; i < perKey; ++i) {
            const KeySym sym = syms[(code - first) * perKey + i];
            if (sym == XK_Pause || sym == XK_Break)
                pauseKeys_.set(static_cast<size_t>(code));
        }
    XFree(syms);
}

} // namespace platform

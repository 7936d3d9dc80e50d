/*
 * Holds an X keyboard grab on the attached window exactly while the lock is on and the window is
 * visible, active and not minimized. It decides again on each activation, show, hide or state
 * event the window's filter sees, and on each attach or lock change. grabbed_ records whether the
 * grab is held, so grab and ungrab each act at most once in a row.
 */
#include "platform/x11shortcutlock.h"

#include "platform/x11display.h"

#include <QEvent>

#include <X11/Xlib.h>

namespace platform {

X11ShortcutLock::X11ShortcutLock() = default;

X11ShortcutLock::~X11ShortcutLock()
{
    ungrab();
}

void X11ShortcutLock::attach(QWidget* window)
{
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    if (window_)
        window_->installEventFilter(this);
    update();
}

void X11ShortcutLock::setScreenSaverRunning(bool on)
{
    on_ = on;
    update();
}

bool X11ShortcutLock::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void X11ShortcutLock::update()
{
    const bool want = on_ && window_ && window_->isVisible() && window_->isActiveWindow() && !window_->isMinimized();
    if (want)
        grab();
    else
        ungrab();
}

void X11ShortcutLock::grab()
{
    Display* display = x11Display();
    if (grabbed_ || !display || !window_)
        return;
    // A failed grab leaves grabbed_ false, so the next event that calls update tries again.
    grabbed_ = XGrabKeyboard(display, static_cast<Window>(window_->winId()), True, GrabModeAsync, GrabModeAsync,
                             CurrentTime) == GrabSuccess;
    XFlush(display);
}

void X11ShortcutLock::ungrab()
{
    Display* display = x11Display();
    if (!grabbed_ || !display)
        return;
    XUngrabKeyboard(display, CurrentTime);
    XFlush(display);
    grabbed_ = false;
}

} // namespace platform

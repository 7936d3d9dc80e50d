#include "platform/x11/x11shortcutlock.h"

#include "platform/x11/x11display.h"

#include <QEvent>

#include <X11/Xlib.h>

namespace platform {

namespace {

// Another client (a window manager dragging a window, say) may hold the
// keyboard for a moment; the grab is tried again this often until it holds.
constexpr int kRetryMs = 100;

} // namespace

X11ShortcutLock::X11ShortcutLock(bool throughXWayland) : throughXWayland_(throughXWayland)
{
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &X11ShortcutLock::update);
}

X11ShortcutLock::~X11ShortcutLock()
{
    ungrab();
}

void X11ShortcutLock::attach(QWidget* window)
{
    ungrab(); // the grab belongs to the window it was taken for
    WindowShortcutLock::attach(window);
}

bool X11ShortcutLock::eventFilter(QObject* watched, QEvent* event)
{
    // The program's popup menus take the keyboard for themselves and give it
    // back to nobody when they close, so the grab is taken again after each one.
    if (event->type() == QEvent::Hide && watched != window_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->windowType() == Qt::Popup) {
        grabbed_ = false; // the popup's own grab ended ours
        QTimer::singleShot(0, this, &X11ShortcutLock::update);
    }
    return WindowShortcutLock::eventFilter(watched, event);
}

void X11ShortcutLock::update()
{
    if (wanted())
        grab();
    else
        ungrab();
    if (wanted() && throughXWayland_)
        sayOnce(notice_, LockProblem::ThroughXWayland);
    if (wanted() && !grabbed_)
        retry_.start();
    else
        retry_.stop();
    if (!wanted() || grabbed_)
        failures_.reset();
}

void X11ShortcutLock::grab()
{
    Display* display = x11Display();
    if (grabbed_ || !display || !window_)
        return;
    // Owner events: keys for the program's own windows (its dialogs) still go to them.
    grabbed_ = XGrabKeyboard(display, static_cast<Window>(window_->winId()), True, GrabModeAsync, GrabModeAsync,
                             CurrentTime) == GrabSuccess;
    // The retries go on; the user only hears that they may go on for long.
    if (!grabbed_ && failures_.failed(GrabFailureWatch::Clock::now()))
        sayOnce(notice_, LockProblem::KeyboardTaken);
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

#pragma once

#include "core/lock/grabfailurewatch.h"
#include "core/lock/lockproblem.h"
#include "platform/qt/windowshortcutlock.h"

#include <QTimer>

namespace platform {

// Grabs the keyboard for the attached window while the lock is on and the
// window is active and shown; lets go otherwise, so the user is never trapped.
// Without an X display it does nothing. Says once on standard error when the
// grab cannot keep the desktop's shortcuts away: through XWayland, or while
// another program keeps the keyboard for good.
class X11ShortcutLock : public WindowShortcutLock
{
    Q_OBJECT
public:
    // throughXWayland: the X server is a Wayland compositor's, which never sees the grab.
    explicit X11ShortcutLock(bool throughXWayland = false);
    ~X11ShortcutLock() override;

    void attach(QWidget* window) override;

    // Whether the grab is held now.
    bool isGrabbed() const { return grabbed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update() override;
    void grab();
    void ungrab();

    bool grabbed_ = false;
    QTimer retry_;
    bool throughXWayland_;
    GrabFailureWatch failures_;
    LockNotice notice_;
};

} // namespace platform

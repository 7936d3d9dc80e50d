#pragma once

#include "core/host/shortcutlock.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

// What every shortcut lock shares: the switch, the window whose state decides,
// and the rule that the lock holds only while that window is shown and active,
// so the user is never trapped. Each change of either runs update().
class WindowShortcutLock : public QObject, public ShortcutLock
{
    Q_OBJECT
public:
    void attach(QWidget* window) override;
    void attachKeyPasser(QWidget* window) override;
    void setScreenSaverRunning(bool on) override;

protected:
    WindowShortcutLock();

    // The lock is on and its window is shown: not hidden, not minimised.
    bool shown() const { return on_ && window_ && window_->isVisible() && !window_->isMinimized(); }
    // The window that has the keys: the attached one, or the window passing keys to it while that is active.
    QWidget* keyWindow() const
    {
        return passer_ && passer_->isVisible() && passer_->isActiveWindow() ? passer_.data() : window_.data();
    }
    // ...and active, or passing its keys from the active window: the lock is to hold now.
    bool wanted() const { return shown() && keyWindow()->isActiveWindow(); }
    // Takes or lets go of the lock as wanted() says.
    virtual void update() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QWidget> window_;
    QPointer<QWidget> passer_;

private:
    bool on_ = false;
};

} // namespace platform

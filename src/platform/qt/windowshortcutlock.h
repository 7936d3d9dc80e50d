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
    void setScreenSaverRunning(bool on) override;

protected:
    WindowShortcutLock();

    // The lock is on and its window is shown: not hidden, not minimised.
    bool shown() const { return on_ && window_ && window_->isVisible() && !window_->isMinimized(); }
    // ...and active: the lock is to hold now.
    bool wanted() const { return shown() && window_->isActiveWindow(); }
    // Takes or lets go of the lock as wanted() says.
    virtual void update() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QWidget> window_;

private:
    bool on_ = false;
};

} // namespace platform

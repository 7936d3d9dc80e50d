#pragma once

#include "platform/shortcutlock.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

// Grabs the keyboard for the attached window while the lock is on and the
// window is active and shown; lets go otherwise, so the user is never trapped.
class X11ShortcutLock : public QObject, public ShortcutLock
{
    Q_OBJECT
public:
    X11ShortcutLock();
    ~X11ShortcutLock() override;

    void attach(QWidget* window) override;
    void setScreenSaverRunning(bool on) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void grab();
    void ungrab();

    QPointer<QWidget> window_;
    bool on_ = false;
    bool grabbed_ = false;
};

} // namespace platform

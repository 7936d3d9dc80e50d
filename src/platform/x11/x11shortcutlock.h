#pragma once

#include "core/shortcutlock.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {

// Grabs the keyboard for the attached window while the lock is on and the
// window is active and shown; lets go otherwise, so the user is never trapped.
// Without an X display it does nothing.
class X11ShortcutLock : public QObject, public ShortcutLock
{
    Q_OBJECT
public:
    X11ShortcutLock();
    ~X11ShortcutLock() override;

    void attach(QWidget* window) override;
    void setScreenSaverRunning(bool on) override;

    // Whether the grab is held now.
    bool isGrabbed() const { return grabbed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wanted() const;
    void update();
    void grab();
    void ungrab();

    QPointer<QWidget> window_;
    bool on_ = false;
    bool grabbed_ = false;
    QTimer retry_;
};

} // namespace platform

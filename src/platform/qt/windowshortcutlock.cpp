#include "platform/qt/windowshortcutlock.h"

#include <QApplication>
#include <QEvent>

namespace platform {

WindowShortcutLock::WindowShortcutLock()
{
    // The whole application's events: the window's own, and those of the
    // program's other windows that a lock may need to see.
    if (qApp)
        qApp->installEventFilter(this);
}

void WindowShortcutLock::attach(QWidget* window)
{
    window_ = window;
    update();
}

void WindowShortcutLock::attachKeyPasser(QWidget* window)
{
    passer_ = window;
    update();
}

void WindowShortcutLock::setScreenSaverRunning(bool on)
{
    on_ = on;
    update();
}

bool WindowShortcutLock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ || (passer_ && watched == passer_)) {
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
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform

#pragma once

class QWidget;

namespace platform {

// Keeps system shortcuts away from the desktop while on (the old
// "screen saver running" flag). On X11 this is a keyboard grab of the main
// window, on Wayland a shortcuts inhibitor on its surface; either is held
// only while that window is active and shown.
class ShortcutLock
{
public:
    virtual ~ShortcutLock() = default;

    // The window whose activity decides whether the grab is held.
    virtual void attach(QWidget* window) = 0;
    // A window that passes every key it gets to the attached one (the key
    // map): while it has the keyboard, the lock holds for it too.
    virtual void attachKeyPasser(QWidget* window) { (void)window; }
    virtual void setScreenSaverRunning(bool on) = 0;
};

} // namespace platform

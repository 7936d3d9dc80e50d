#pragma once

#include "core/host/shortcutlock.h"

#include <functional>
#include <vector>

// Records the lock requests (true: lock) and the attached window.
class FakeShortcutLock : public platform::ShortcutLock
{
public:
    void attach(QWidget* window) override { attached = window; }
    void attachKeyPasser(QWidget* window) override { keyPasser = window; }
    void setScreenSaverRunning(bool on) override
    {
        calls.push_back(on);
        if (onCall)
            onCall(on);
    }

    QWidget* attached = nullptr;
    QWidget* keyPasser = nullptr;
    std::vector<bool> calls;
    std::function<void(bool on)> onCall; // lets a test put the call in a wider order
};

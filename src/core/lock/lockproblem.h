#pragma once

#include <array>
#include <string>

namespace platform {

// Why the shortcut lock cannot keep the desktop's shortcuts away.
enum class LockProblem
{
    NoInhibitProtocol, // the Wayland compositor offers no way to pass its shortcuts on
    Declined,          // the compositor (or the user, when it asked) said no
    NotGranted,        // the compositor has given no answer for a while
    ThroughXWayland,   // an X grab stays inside the X server: the compositor never sees it
    KeyboardTaken,     // on X11, another program keeps the keyboard grabbed
    HookRefused,       // on Windows, the system refused the low-level keyboard hook
};

// One line for standard error that says what happened and what the user can do.
std::string lockProblemText(LockProblem problem);

// Tells the user of each problem once per run, however often the lock meets it.
class LockNotice
{
public:
    // Whether this problem is new, and so should be said now.
    bool firstTime(LockProblem problem);

private:
    std::array<bool, 6> said_{};
};

// Writes the problem's line to standard error the first time it comes up.
void sayOnce(LockNotice& notice, LockProblem problem);

} // namespace platform

#pragma once

#include "core/lock/lockproblem.h"
#include "platform/qt/windowshortcutlock.h"
#include "platform/win32/win32keymessages.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace platform {

// The shortcut lock on Windows. The screen-saver flag keeps nothing from the
// Windows key on the NT family, so the lock is a low-level keyboard hook:
// while the lock is on and the attached window is active and shown, it keeps
// the Windows keys, Alt+Tab, Alt+Esc and Ctrl+Esc from the system and hands
// them to the window as the key events the system would have made (scan code
// with its extended bit, the event's own time), where they are shown, mapped
// and logged like any key. It keeps a press only while one of the lock's
// windows is the foreground window, which it asks the system for each key:
// the window's thread may be held by a tone when the user clicks away. The
// hook lets go when the window deactivates or is hidden, the lock is turned
// off or the program ends. It runs on a thread of its own, so a tone that
// holds the window's thread never makes the system skip it (and pass the
// keys on). Ctrl+Alt+Del is the system's alone: no program can keep it.
class Win32ShortcutLock : public WindowShortcutLock
{
    Q_OBJECT
public:
    ~Win32ShortcutLock() override;

    // Whether the hook is in place now.
    bool isHooked() const { return hooked_; }

    // Whether the hook keeps this key from the system, given the modifiers held.
    static bool keepsFromSystem(uint32_t virtualKey, bool altDown, bool ctrlDown);

private:
    void update() override;
    void hook();
    void unhook();
    // On the window's thread: the key the hook kept, as the key event the window would have had from the system
    // (scanCode: the toolkit's native scan code, with the extended bit; time: the event's, in milliseconds).
    void deliver(uint32_t virtualKey, uint32_t scanCode, uint32_t time, bool up, bool autoRepeat, int modifiers);

    static intptr_t hookProcedure(int code, uintptr_t wParam, intptr_t lParam);

    // The keys the hook keeps nothing of as the system delivered them too: each with its message's time,
    // AltGr's made-up Ctrl dropped.
    Win32KeyMessages keyMessages_;
    std::thread thread_;
    std::atomic<uint32_t> threadId_{0};
    bool hooked_ = false;
    LockNotice notice_;
};

} // namespace platform

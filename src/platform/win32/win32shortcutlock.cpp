#include "platform/win32/win32shortcutlock.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <array>
#include <future>

#include <windows.h>

namespace platform {

namespace {

// The lock whose hook runs; there is one per program.
std::atomic<Win32ShortcutLock*> g_lock{nullptr};

// Keys held down as the hook saw them, to mark a held key's repeats. Used on the hook's thread only.
std::array<bool, 256> g_down{};

bool isDown(int virtualKey)
{
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

Qt::KeyboardModifiers heldModifiers()
{
    Qt::KeyboardModifiers modifiers;
    if (isDown(VK_SHIFT))
        modifiers |= Qt::ShiftModifier;
    if (isDown(VK_CONTROL))
        modifiers |= Qt::ControlModifier;
    if (isDown(VK_MENU))
        modifiers |= Qt::AltModifier;
    return modifiers;
}

int qtKeyOf(uint32_t virtualKey)
{
    switch (virtualKey) {
    case VK_TAB:
        return Qt::Key_Tab;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    default:
        return Qt::Key_Meta; // the Windows keys
    }
}

} // namespace

Win32ShortcutLock::~Win32ShortcutLock()
{
    unhook();
}

bool Win32ShortcutLock::keepsFromSystem(uint32_t virtualKey, bool altDown, bool ctrlDown)
{
    switch (virtualKey) {
    case VK_LWIN:
    case VK_RWIN:
        return true;
    case VK_TAB:
        return altDown;
    case VK_ESCAPE:
        return altDown || ctrlDown;
    default:
        return false;
    }
}

void Win32ShortcutLock::update()
{
    if (wanted())
        hook();
    else
        unhook();
}

void Win32ShortcutLock::hook()
{
    if (hooked_)
        return;
    g_lock = this;
    std::promise<bool> installed;
    std::future<bool> result = installed.get_future();
    thread_ = std::thread([this, &installed] {
        MSG msg;
        // Makes the thread's message queue, so that the quit message below finds it.
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        threadId_ = GetCurrentThreadId();
        HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, &hookProcedure, GetModuleHandleW(nullptr), 0);
        installed.set_value(hook != nullptr);
        if (!hook)
            return;
        g_down.fill(false);
        // The system calls the hook from this loop.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        }
        UnhookWindowsHookEx(hook);
    });
    hooked_ = result.get();
    if (!hooked_) {
        thread_.join();
        sayOnce(notice_, LockProblem::HookRefused);
    }
}

void Win32ShortcutLock::unhook()
{
    if (!hooked_)
        return;
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
    hooked_ = false;
}

intptr_t Win32ShortcutLock::hookProcedure(int code, uintptr_t wParam, intptr_t lParam)
{
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    Win32ShortcutLock* lock = g_lock;
    if (code != HC_ACTION || !lock || key->vkCode > 255)
        return CallNextHookEx(nullptr, code, wParam, lParam);
    // Wine leaves LLKHF_ALTDOWN clear: the key state says it on both.
    const bool altDown = (key->flags & LLKHF_ALTDOWN) != 0 || isDown(VK_MENU);
    const bool up = wParam == WM_KEYUP || wParam == WM_SYSKEYUP;
    // A release is kept when its press was, whatever the modifiers are by then.
    if (!(up ? g_down[key->vkCode] : keepsFromSystem(key->vkCode, altDown, isDown(VK_CONTROL))))
        return CallNextHookEx(nullptr, code, wParam, lParam);
    const bool autoRepeat = !up && g_down[key->vkCode];
    g_down[key->vkCode] = !up;
    const uint32_t virtualKey = key->vkCode, scanCode = key->scanCode;
    const int modifiers = static_cast<int>(heldModifiers());
    QMetaObject::invokeMethod(
        lock, [=] { lock->deliver(virtualKey, scanCode, up, autoRepeat, modifiers); }, Qt::QueuedConnection);
    return 1; // kept from the system
}

void Win32ShortcutLock::deliver(uint32_t virtualKey, uint32_t scanCode, bool up, bool autoRepeat, int modifiers)
{
    if (!window_)
        return;
    QKeyEvent event(up ? QEvent::KeyRelease : QEvent::KeyPress, qtKeyOf(virtualKey), Qt::KeyboardModifiers(modifiers),
                    scanCode, virtualKey, 0, QString(), autoRepeat);
    QCoreApplication::sendEvent(window_, &event);
}

} // namespace platform

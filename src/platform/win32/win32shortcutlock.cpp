#include "platform/win32/win32shortcutlock.h"

#include "core/keymap/scancodes.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <array>
#include <future>

#include <windows.h>

namespace platform {

namespace {

// The lock whose hook runs; there is one per program.
std::atomic<Win32ShortcutLock*> g_lock{nullptr};

// The windows whose being in the foreground lets the hook keep keys: the attached window and the one passing
// keys to it. Read in the hook against the foreground window, so that a click on another window ends the
// keeping at once, even while a tone holds the window's thread.
std::atomic<HWND> g_window{nullptr};
std::atomic<HWND> g_passer{nullptr};

// Keys held down as the hook saw them, to mark a held key's repeats. Used on the hook's thread only.
std::array<bool, 256> g_down{};

bool keepsFor(HWND foreground)
{
    return foreground && (foreground == g_window.load() || foreground == g_passer.load());
}

HWND handleOf(const QWidget* widget)
{
    return widget ? reinterpret_cast<HWND>(widget->window()->winId()) : nullptr;
}

bool isKeyMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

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
    if (wanted()) {
        g_window = handleOf(window_);
        g_passer = passer_ && passer_->isVisible() ? handleOf(passer_) : nullptr;
        hook();
    } else {
        g_window = nullptr;
        g_passer = nullptr;
        unhook();
    }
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
    // A release is kept when its press was, whatever the modifiers or the foreground are by then; a press only
    // while one of the lock's windows is the foreground window.
    if (!(up ? g_down[key->vkCode]
             : keepsFor(GetForegroundWindow()) && keepsFromSystem(key->vkCode, altDown, isDown(VK_CONTROL))))
        return CallNextHookEx(nullptr, code, wParam, lParam);
    const bool autoRepeat = !up && g_down[key->vkCode];
    g_down[key->vkCode] = !up;
    // The key as the window would have had it: the scan code with its extended bit, and the event's own time
    // (the clock of the window's key messages).
    const uint32_t virtualKey = key->vkCode, time = key->time;
    const uint32_t scanCode = (key->scanCode & 0xFF) | ((key->flags & LLKHF_EXTENDED) ? kToolkitExtendedBit : 0);
    const int modifiers = static_cast<int>(heldModifiers());
    QMetaObject::invokeMethod(
        lock, [=] { lock->deliver(virtualKey, scanCode, time, up, autoRepeat, modifiers); }, Qt::QueuedConnection);
    return 1; // kept from the system
}

void Win32ShortcutLock::deliver(uint32_t virtualKey, uint32_t scanCode, uint32_t time, bool up, bool autoRepeat,
                                int modifiers)
{
    if (!window_ || !window_->windowHandle())
        return;
    // The keys the system queued for the window before this one come first, as they would have without the
    // hook: the program's own events are taken before the system's input, and the hook's key would jump ahead
    // of a modifier pressed before it. They go the way the event loop takes messages.
    MSG pending;
    while (PeekMessageW(&pending, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE | PM_NOYIELD) &&
           isKeyMessage(pending.message) && static_cast<int32_t>(pending.time - time) <= 0) {
        PeekMessageW(&pending, pending.hwnd, pending.message, pending.message, PM_REMOVE | PM_NOYIELD);
        qintptr result = 0;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (dispatcher && dispatcher->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), &pending, &result))
            continue;
        TranslateMessage(&pending);
        DispatchMessageW(&pending);
    }
    if (!window_ || !window_->windowHandle())
        return;
    // Through the toolkit's own queue of the window system's key events, behind the keys before it.
    keyMessages_.note(!up, scanCode, virtualKey, time);
    QWindowSystemInterface::handleExtendedKeyEvent(
        window_->windowHandle(), time, up ? QEvent::KeyRelease : QEvent::KeyPress, qtKeyOf(virtualKey),
        Qt::KeyboardModifiers(modifiers), scanCode, virtualKey, 0, QString(), autoRepeat);
}

} // namespace platform

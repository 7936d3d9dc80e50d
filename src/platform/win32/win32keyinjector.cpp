#include "platform/win32/win32keyinjector.h"

#include <QCoreApplication>

#include <windows.h>

namespace platform {

namespace {

// "LUMI": the extra information of the keys this program injects.
constexpr ULONG_PTR kInjectedMark = 0x4c554d49;

bool isKeyMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

} // namespace

Win32KeyInjector::~Win32KeyInjector()
{
    if (filtering_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void Win32KeyInjector::injectKey(uint8_t virtualKey, bool up)
{
    if (!filtering_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering_ = true;
    }
    const auto scanCode = static_cast<BYTE>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    keybd_event(virtualKey, scanCode, up ? KEYEVENTF_KEYUP : 0, kInjectedMark);
}

bool Win32KeyInjector::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const auto* msg = static_cast<const MSG*>(message);
    // The extra information belongs to the message the thread took last: this one.
    return isKeyMessage(msg->message) && static_cast<ULONG_PTR>(GetMessageExtraInfo()) == kInjectedMark;
}

} // namespace platform

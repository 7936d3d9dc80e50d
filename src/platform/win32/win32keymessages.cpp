#include "platform/win32/win32keymessages.h"

#include "core/keymap/scancodes.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <windows.h>

namespace platform {

namespace {

// lParam's bit 24: the key was sent with the E0 prefix (Right Alt, Right Ctrl, ...).
constexpr LPARAM kExtendedFlag = 1 << 24;
// More key messages than any burst between two turns of the event loop; the oldest go first.
constexpr size_t kMaxNoted = 256;

bool isKeyMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

bool isPress(UINT message)
{
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

AltGrPairing::Message pairingMessage(const MSG& msg)
{
    const bool extended = (msg.lParam & kExtendedFlag) != 0;
    AltGrPairing::Key key = AltGrPairing::Key::Other;
    if (msg.wParam == VK_CONTROL && !extended)
        key = AltGrPairing::Key::LeftCtrl;
    else if (msg.wParam == VK_MENU && extended)
        key = AltGrPairing::Key::RightAlt;
    return {key, isPress(msg.message), static_cast<uint32_t>(msg.time)};
}

} // namespace

Win32KeyMessages::Win32KeyMessages()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installNativeEventFilter(this);
        app->installEventFilter(this);
        installed_ = true;
    }
}

Win32KeyMessages::~Win32KeyMessages()
{
    if (installed_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void Win32KeyMessages::note(bool press, uint32_t scanCode, uint32_t virtualKey, uint32_t time)
{
    noted_.push_back({press, scanCode, virtualKey, time});
    if (noted_.size() > kMaxNoted)
        noted_.pop_front();
}

bool Win32KeyMessages::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const auto* msg = static_cast<const MSG*>(message);
    if (!isKeyMessage(msg->message))
        return false;
    // The Right Alt message that comes with a made-up Ctrl press is in the queue already: the system puts
    // both there from one key stroke. Only a key message counts as the next one. Peeking lets the system
    // hand the thread its sent messages (an activation among them) in the midst of this one: only a Left
    // Ctrl, the one key whose next message matters, looks ahead.
    const AltGrPairing::Message current = pairingMessage(*msg);
    std::optional<AltGrPairing::Message> next;
    MSG following;
    if (current.key == AltGrPairing::Key::LeftCtrl &&
        PeekMessageW(&following, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE | PM_NOYIELD) &&
        isKeyMessage(following.message))
        next = pairingMessage(following);
    if (pairing_.madeUp(current, next))
        return true;
    const auto scanCode =
        static_cast<uint32_t>((msg->lParam >> 16) & 0xFF) | ((msg->lParam & kExtendedFlag) ? kToolkitExtendedBit : 0);
    noted_.push_back(
        {isPress(msg->message), scanCode, static_cast<uint32_t>(msg->wParam), static_cast<uint32_t>(msg->time)});
    if (noted_.size() > kMaxNoted)
        noted_.pop_front();
    return false;
}

bool Win32KeyMessages::eventFilter(QObject* watched, QEvent* event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (!key || !event->spontaneous())
        return QObject::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (event == stamped_ && keyEvent->timestamp() == stampedTime_)
        return QObject::eventFilter(watched, event);
    const bool press = event->type() == QEvent::KeyPress;
    for (auto it = noted_.begin(); it != noted_.end(); ++it) {
        if (it->press == press && it->scanCode == keyEvent->nativeScanCode() &&
            it->virtualKey == keyEvent->nativeVirtualKey()) {
            keyEvent->setTimestamp(it->time);
            // Messages before it made no key event (a dead key's, one the toolkit drops).
            noted_.erase(noted_.begin(), it + 1);
            stamped_ = event;
            stampedTime_ = keyEvent->timestamp();
            return QObject::eventFilter(watched, event);
        }
    }
    // A key event of no message noted: without a time rather than with one of another clock.
    keyEvent->setTimestamp(0);
    stamped_ = event;
    stampedTime_ = 0;
    return QObject::eventFilter(watched, event);
}

} // namespace platform

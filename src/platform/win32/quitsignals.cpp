#include "platform/qt/quitsignals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <memory>

#include <windows.h>

namespace platform {

namespace {

// The quit of the one instance, posted to the event loop from the console's own thread.
std::function<void()> g_requestQuit;

BOOL WINAPI onConsoleEvent(DWORD type)
{
    if (!g_requestQuit)
        return FALSE;
    g_requestQuit();
    // The system ends the process when this returns from a close: give the
    // exit sequence the few seconds the system allows.
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        Sleep(5000);
    return TRUE;
}

// Logoff and shutdown reach a window program as messages to its windows, not
// as console events: the session ends once every window has answered
// WM_ENDSESSION, so the exit sequence runs before the answer, on this thread.
class EndSessionFilter : public QAbstractNativeEventFilter
{
public:
    explicit EndSessionFilter(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_QUERYENDSESSION) {
            *result = TRUE; // nothing to ask the user: nothing is left unsaved
            return true;
        }
        // Each top-level window gets it; the exit sequence ends the process on the first.
        if (msg->message == WM_ENDSESSION && msg->wParam && onEnd_) {
            onEnd_();
            *result = 0;
            return true;
        }
        return false;
    }

private:
    std::function<void()> onEnd_;
};

std::unique_ptr<EndSessionFilter> g_endSession;

} // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit, QObject* parent) : QObject(parent), onQuit_(std::move(onQuit))
{
    g_requestQuit = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (onQuit_)
                    onQuit_();
            },
            Qt::QueuedConnection);
    };
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    g_endSession = std::make_unique<EndSessionFilter>([this] {
        if (onQuit_)
            onQuit_();
    });
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(g_endSession.get());
}

QuitSignals::~QuitSignals()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(g_endSession.get());
    g_endSession.reset();
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    g_requestQuit = nullptr;
}

void ignoreBrokenPipes() {}

} // namespace platform

#include "platform/qt/quitsignals.h"

#include <QCoreApplication>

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
}

QuitSignals::~QuitSignals()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    g_requestQuit = nullptr;
}

void ignoreBrokenPipes() {}

} // namespace platform

#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace platform {

// Turns SIGINT and SIGTERM (on Windows: Ctrl+C, Ctrl+Break and the closing of
// the console) into a call on the event loop, so that the program ends through
// its own exit sequence instead of wherever the signal struck; on Windows also
// logoff and shutdown, called at once as the session ends, since Windows ends
// the program as soon as its windows have answered. One instance per process;
// one form per host (qt/quitsignals.cpp, win32/quitsignals.cpp).
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    void signalPipe_Activated();

    std::function<void()> onQuit_;
    QSocketNotifier* notifier_ = nullptr;
};

// A closed standard output then fails the write instead of ending the program
// (Windows has no such signal: there a write to it fails anyway).
void ignoreBrokenPipes();

} // namespace platform

#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace platform {

// Turns SIGINT and SIGTERM into a call on the event loop, so that the program
// ends through its own exit sequence instead of wherever the signal struck.
// One instance per process.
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

// A closed standard output then fails the write instead of ending the program.
void ignoreBrokenPipes();

} // namespace platform

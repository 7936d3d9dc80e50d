/*
 * Turns each key event the window receives into a KeyLogEvent (time stamp, press or release,
 * auto-repeat, name, scan code, virtual-key code, modifier mask) and hands it to KeyLog with the
 * milliseconds since construction; any line KeyLog returns is queued on a LineWriter. keyboardLost
 * goes the same way. finish runs only once: it lets the writer drain for up to a second, then
 * writes KeyLog's summary, with a note on lost lines, to the summary descriptor.
 */
#include "main_window/keylogger.h"

#include "main_window/keytranslation.h"
#include "platform/nativewindow.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <cerrno>
#include <cstring>

namespace {

// Lines held back for a reader that falls behind; about a megabyte.
constexpr size_t kQueuedLines = 10000;
// How long the end of the program waits for a slow reader.
constexpr std::chrono::milliseconds kFinishWait(1000);

// Tries the host's name first, then Qt's portable key text, then the typed text; the result may be
// empty.
std::string keyName(const QKeyEvent& event)
{
    if (std::string name = platform::nativeKeyName(event); !name.empty())
        return name;
    if (const QString name = QKeySequence(event.key()).toString(QKeySequence::PortableText); !name.isEmpty())
        return name.toStdString();
    return event.text().toStdString();
}

} // namespace

KeyLogger::KeyLogger(KeyLogFormat format, int chatterMs, int outputFd, int summaryFd)
    : log_(format, chatterMs), output_(outputFd, kQueuedLines), summaryFd_(summaryFd)
{
    clock_.start();
}

void KeyLogger::keyEvent(const QKeyEvent& event)
{
    KeyLogEvent key;
    key.timestamp = static_cast<uint32_t>(event.timestamp());
    key.press = event.type() == QEvent::KeyPress;
    key.autoRepeat = isAutoRepeat(event);
    key.name = keyName(event);
    key.nativeCode = event.nativeScanCode();
    key.virtualKey = virtualKeyCode(event);
    key.modifiers = shiftMask(event.modifiers());
    if (std::string line = log_.record(key, clock_.elapsed()); !line.empty())
        output_.write(std::move(line));
}

void KeyLogger::keyboardLost()
{
    if (std::string lines = log_.keyboardLost(clock_.elapsed()); !lines.empty())
        output_.write(std::move(lines));
}

void KeyLogger::finish(const std::string& more)
{
    // A second call returns at once.
    if (std::exchange(finished_, true))
        return;
    output_.finish(kFinishWait);
    std::string summary = log_.summary(more);
    const size_t dropped = output_.dropped();
    // One dropped line gives "1 log line", three give "3 log lines".
    const std::string lines = std::to_string(dropped) + (dropped == 1 ? " log line" : " log lines");
    if (const int error = output_.writeError(); error == EPIPE)
        summary += "Standard output was closed: the log stopped there.\n";
    else if (error != 0)
        summary += "Standard output refused the log (" + std::string(std::strerror(error)) + "): " + lines +
                   (dropped == 1 ? " is lost.\n" : " are lost.\n");
    else if (dropped > 0)
        summary += "Standard output did not take " + lines + " in time: they are lost.\n";
    writeWithin(summaryFd_, summary, kFinishWait);
}

#pragma once

#include "core/keys/keylog.h"
#include "core/keys/linewriter.h"

#include <QElapsedTimer>

class QKeyEvent;

// The key log of the main window: a line on standard output for every key
// press and release the window gets, a summary on standard error at the end.
class KeyLogger
{
public:
    KeyLogger(KeyLogFormat format, int chatterMs, int outputFd = 1, int summaryFd = 2);

    void keyEvent(const QKeyEvent& event);
    // The window lost the keyboard: keys held then are said to be cut off.
    void keyboardLost();
    // Writes what is still queued, as far as the reader takes it soon, then the summary
    // with more lines at its end.
    void finish(const std::string& more = {});

private:
    QElapsedTimer clock_;
    KeyLog log_;
    LineWriter output_;
    int summaryFd_;
    bool finished_ = false;
};

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// Writes lines to a file descriptor on a thread of its own, so that the
// caller never waits on the reader: a pipe whose reader stalls fills the
// queue, and lines beyond it are dropped and counted; a reader that has gone
// (broken pipe) ends the writing for good. Needs SIGPIPE ignored.
class LineWriter
{
public:
    LineWriter(int fd, size_t maxQueuedLines);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Queues a line; never blocks on the descriptor.
    void write(std::string line);
    // Waits at most this long for the queued lines to be written, then stops
    // the writing thread. Later lines are dropped.
    void finish(std::chrono::milliseconds wait);

    // Lines that were not written: the queue was full, or the reader had gone.
    size_t dropped() const;
    // Whether the descriptor refused a write (the reader has gone, the disk is full).
    bool broken() const;
    // Why: the error number of the refused write (EPIPE: the reader has gone), or 0.
    int writeError() const;

private:
    void run();
    bool stopRequested() const;

    const int fd_;
    const size_t maxQueued_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    bool writing_ = false;
    bool stopping_ = false;
    bool broken_ = false;
    int writeError_ = 0;
    size_t dropped_ = 0;
    std::thread thread_;
};

// Writes all of text to fd unless the descriptor is not ready for it within
// the time given (a stalled reader) or refuses it. True when all was written.
bool writeWithin(int fd, std::string_view text, std::chrono::milliseconds wait);

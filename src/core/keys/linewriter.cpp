/*
 * Writes queued lines to a descriptor on a thread of its own: write() appends under mutex_, run()
 * takes one line at a time and writes it with the lock released, and finish() waits for the queue
 * to drain, then sets stopping_ so run() drops the rest and returns. writeWithin() is a separate
 * blocking write bounded by one deadline.
 */
#include "core/keys/linewriter.h"

#include "core/keys/descriptorwrite.h"

#include <cerrno>

namespace {

using Clock = std::chrono::steady_clock;

// How often a blocked write looks whether it has been told to stop.
constexpr int kStopCheckMs = 50;

} // namespace

bool writeWithin(int fd, std::string_view text, std::chrono::milliseconds wait)
{
    const auto deadline = Clock::now() + wait;
    while (!text.empty()) {
        // The time left is recomputed each round, so all partial writes share one deadline: a 200
        // ms wait with 150 ms spent on a first part leaves 50 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0)
            return false;
        const long written = writeWhenReady(fd, text, static_cast<int>(left.count()));
        if (written < 0)
            return false;
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// thread_ is the last member declared, so everything run() touches is initialised before the
// thread starts.
LineWriter::LineWriter(int fd, size_t maxQueuedLines) : fd_(fd), maxQueued_(maxQueuedLines), thread_([this] { run(); })
{
}

LineWriter::~LineWriter()
{
    // With no wait, lines still queued are counted as dropped rather than written.
    finish(std::chrono::milliseconds(0));
}

void LineWriter::write(std::string line)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || broken_ || queue_.size() >= maxQueued_) {
            ++dropped_;
            return;
        }
        queue_.push_back(std::move(line));
    }
    changed_.notify_all();
}

void LineWriter::finish(std::chrono::milliseconds wait)
{
    {
        std::unique_lock lock(mutex_);
        // writing_ keeps this waiting while run() holds a line it has already taken off the queue.
        changed_.wait_for(lock, wait, [this] { return broken_ || (queue_.empty() && !writing_); });
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

size_t LineWriter::dropped() const
{
    std::lock_guard lock(mutex_);
    return dropped_;
}

bool LineWriter::broken() const
{
    std::lock_guard lock(mutex_);
    return broken_;
}

int LineWriter::writeError() const
{
    std::lock_guard lock(mutex_);
    return writeError_;
}

bool LineWriter::stopRequested() const
{
    std::lock_guard lock(mutex_);
    return stopping_;
}

void LineWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Checked before the queue, so a stop drops the queued lines unwritten.
        if (stopping_) {
            dropped_ += queue_.size();
            queue_.clear();
            return;
        }
        const std::string line = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();
        std::string_view left = line;
        int refused = 0;
        while (!left.empty() && refused == 0) {
            // A return of 0 leads to a stop check, so finish() can end a line that makes no
            // progress.
            const long written = writeWhenReady(fd_, left, kStopCheckMs);
            if (written < 0)
                refused = errno;
            if (written > 0)
                left.remove_prefix(static_cast<size_t>(written));
            else if (written == 0 && stopRequested())
                break;
        }
        lock.lock();
        writing_ = false;
        if (refused != 0) {
            broken_ = true;
            writeError_ = refused;
            // The line in hand plus everything still queued; broken_ then makes write() drop every
            // later line too.
            dropped_ += 1 + queue_.size();
            queue_.clear();
        } else if (!left.empty()) {
            // Stopped part-way: the partly written line counts as dropped.
            ++dropped_;
        }
        changed_.notify_all();
    }
}

/*
 * Timing rules for the sound device: a late sound may start only within kLateStartLimit, a bounded
 * tone queue drops stale tones as it hands them out, a stall watch flags a buffer count that stops
 * moving, and the reopen delay grows between tries.
 */
#include "core/sound/soundtiming.h"

#include <algorithm>

bool startsInTime(AudioClock::time_point asked, AudioClock::time_point now)
{
    return now - asked <= kLateStartLimit;
}

void ToneQueue::push(const Tone& tone)
{
    // When the queue is full, the oldest tone gives way, so the newest always gets in.
    if (waiting_.size() == kMaxWaiting)
        waiting_.pop_front();
    waiting_.push_back(tone);
}

std::optional<ToneQueue::Tone> ToneQueue::next(AudioClock::time_point now)
{
    // Stale tones are removed on the way, so one call may drop several before it returns one.
    while (!waiting_.empty()) {
        const Tone tone = waiting_.front();
        waiting_.pop_front();
        if (startsInTime(tone.asked, now))
            return tone;
    }
    return std::nullopt;
}

StallWatch::Change StallWatch::observe(uint64_t buffers, AudioClock::time_point now)
{
    if (buffers_ != buffers) {
        buffers_ = buffers;
        since_ = now;
        if (!stalled_)
            return Change::None;
        stalled_ = false;
        return Change::Resumed;
    }
    // Only the first check past kStallLimit reports Stalled; later checks return None until the
    // count moves.
    if (stalled_ || now - since_ < kStallLimit)
        return Change::None;
    stalled_ = true;
    return Change::Stalled;
}

void StallWatch::reset()
{
    buffers_.reset();
    stalled_ = false;
}

std::chrono::milliseconds reopenDelay(unsigned attempt)
{
    using namespace std::chrono_literals;
    constexpr std::chrono::milliseconds kFirst = 100ms;
    constexpr std::chrono::milliseconds kLongest = 1000ms;
    // Tries 0 and 1 wait 100 ms, try 3 waits 400 ms and try 4 waits 800 ms; from try 5 the 1600 ms
    // is clipped to 1000 ms.
    const unsigned doublings = std::min(attempt > 0 ? attempt - 1 : 0u, 4u);
    return std::min(kFirst * (1 << doublings), kLongest);
}

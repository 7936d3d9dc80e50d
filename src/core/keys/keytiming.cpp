#include "core/keys/keytiming.h"

#include <algorithm>

int64_t EventClock::timeOf(uint32_t timestamp, int64_t receivedMs, bool repeat)
{
    int64_t time = receivedMs;
    if (timestamp != 0 && anchor_) {
        // The difference modulo 2^32 carries the clock over its wrap.
        const auto step = static_cast<int32_t>(timestamp - anchor_->first);
        time = anchor_->second + step;
    }
    if (latest_)
        time = std::max(time, *latest_);
    if (timestamp != 0 && !repeat)
        anchor_ = {timestamp, time};
    latest_ = time;
    return time;
}

int64_t EventClock::latest(int64_t receivedMs) const
{
    return latest_ ? std::max(receivedMs, *latest_) : receivedMs;
}

KeyTiming::Press KeyTiming::press(int64_t time, bool autoRepeat, int chatterMs)
{
    if (autoRepeat && givenUp_) {
        Press result;
        result.givenUp = true;
        return result;
    }
    givenUp_ = false;
    // With detectable auto-repeat the desktop sends a held key's repeats as
    // presses alone, not always flagged: a press of a key that is down repeats it.
    if (autoRepeat || down_) {
        if (!down_) {
            // The first press went elsewhere (the key was held before the window had the keyboard).
            down_ = true;
            pressedAt_ = time;
        }
        return {true, std::nullopt, false};
    }
    Press result;
    if (releasedAt_) {
        result.gap = time - *releasedAt_;
        chatter_.rePress(*result.gap, chatterMs);
    }
    result.chatter = result.gap && *result.gap < chatterMs;
    ++presses_;
    down_ = true;
    pressedAt_ = time;
    pressChatterMs_ = chatterMs;
    return result;
}

std::optional<int64_t> KeyTiming::release(int64_t time)
{
    std::optional<int64_t> held;
    givenUp_ = false;
    if (down_) {
        held = time - pressedAt_;
        longestHold_ = std::max(longestHold_, *held);
        chatter_.hold(*held, pressChatterMs_);
    }
    down_ = false;
    releasedAt_ = time;
    return held;
}

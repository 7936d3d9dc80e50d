#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

using AudioClock = std::chrono::steady_clock;

// A sound the device could not start at once (still opening, not yet taking
// samples, stalled) starts late, but never later than this after it was asked
// for; after that it is dropped. Up to about a fifth of a second a late sound
// is still heard as the answer to its own key; later it would be taken for the
// answer to the next key, or for a fault of the key under test.
constexpr std::chrono::milliseconds kLateStartLimit{200};

// Whether a sound asked for at asked may still start at now.
bool startsInTime(AudioClock::time_point asked, AudioClock::time_point now);

// Tones asked for on the window's thread, waiting in order for the device's
// thread to start them. Each is played whole or not at all.
class ToneQueue
{
public:
    struct Tone
    {
        uint32_t hz;
        uint32_t ms;
        AudioClock::time_point asked;
    };
    // More never wait: each holds the window for its own length, so only a
    // device that has stopped taking samples lets them pile up.
    static constexpr size_t kMaxWaiting = 32;

    void push(const Tone& tone);
    // The next tone that can still start at now; those asked for too long ago are dropped.
    std::optional<Tone> next(AudioClock::time_point now);
    void clear() { waiting_.clear(); }
    size_t size() const { return waiting_.size(); }

private:
    std::deque<Tone> waiting_;
};

// Tells a device that has stopped taking samples (a frozen sound server) from
// one that is only slow, by how long its count of filled buffers stands still.
class StallWatch
{
public:
    // A device that takes samples fills a buffer every few milliseconds; even a
    // very busy machine lets it run well within this.
    static constexpr std::chrono::milliseconds kStallLimit{1000};

    enum class Change
    {
        None,
        Stalled, // has taken no samples for kStallLimit
        Resumed  // takes samples again after a stall
    };

    // Call regularly with the device's count of filled buffers.
    Change observe(uint64_t buffers, AudioClock::time_point now);
    // A new device: nothing seen yet.
    void reset();
    bool stalled() const { return stalled_; }

private:
    std::optional<uint64_t> buffers_;
    AudioClock::time_point since_{};
    bool stalled_ = false;
};

// How long to wait before the given try (1, 2, ...) to open the device again
// after it went away: quickly at first, for a sound server that restarts at
// once, then once a second, which costs nothing while there is no server.
std::chrono::milliseconds reopenDelay(unsigned attempt);

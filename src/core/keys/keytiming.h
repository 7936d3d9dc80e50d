#pragma once

#include "core/keys/chatter.h"

#include <cstdint>
#include <optional>
#include <utility>

// A worn switch bounces back within a few ms, rarely more than 20; the
// fastest deliberate double tap of one key leaves it up for 50 ms or more.
inline constexpr int kDefaultChatterMs = 30;
inline constexpr int kMaxChatterMs = 1000;

// The desktop's event clock (ms, wrapping at 2^32) on the program's own time
// line. The desktop's time measures gaps and holds exactly, also when the
// window was busy (a tone holds it) while the keys came in; the time the
// first event was handled puts that clock on the program's time line.
// Times never go back: an event stamped before the last one (a keyboard with
// a clock of its own) is taken to come at the last time, and its clock is
// followed from there.
class EventClock
{
public:
    // timestamp: the desktop's time of the event, 0 when it has none;
    // receivedMs: ms since the program started, when the event was handled.
    // repeat: an auto-repeat, whose stamp may be its key's press time (the
    // toolkit's own repeats on Wayland): it never sets the clock.
    int64_t timeOf(uint32_t timestamp, int64_t receivedMs, bool repeat = false);
    // The time of something without a time stamp of its own, never before the last event.
    int64_t latest(int64_t receivedMs) const;

private:
    // A desktop time and the program's time it stands for.
    std::optional<std::pair<uint32_t, int64_t>> anchor_;
    std::optional<int64_t> latest_;
};

// One key's presses and releases over time, and the one rule for chatter: a
// key pressed again less than the threshold after its own release.
class KeyTiming
{
public:
    struct Press
    {
        bool repeat = false;        // an auto-repeat of a held key, no new press
        std::optional<int64_t> gap; // ms since the key's own release
        bool chatter = false;
        // An auto-repeat of a hold given up when the window lost the keyboard
        // (one the toolkit had queued, or keeps sending): no press, no repeat.
        bool givenUp = false;
    };

    Press press(int64_t time, bool autoRepeat, int chatterMs);
    // The hold in ms, when the key was down.
    std::optional<int64_t> release(int64_t time);
    // The key's release went elsewhere (the window lost the keyboard): it is
    // up, at a time unknown, so its next press is a press with no gap, and its
    // auto-repeats until then belong to the hold given up.
    void lost()
    {
        down_ = false;
        givenUp_ = true;
        releasedAt_.reset();
    }

    bool down() const { return down_; }
    bool givenUp() const { return givenUp_; }
    int64_t pressedAt() const { return pressedAt_; }
    int presses() const { return presses_; }
    int chatters() const { return chatter_.bounces(); }
    const ChatterRecord& chatter() const { return chatter_; }
    int64_t longestHold() const { return longestHold_; }

private:
    bool down_ = false;
    bool givenUp_ = false;
    int64_t pressedAt_ = 0;
    std::optional<int64_t> releasedAt_;
    int presses_ = 0;
    // The threshold the key's press was judged by; its hold is judged by it too.
    int pressChatterMs_ = kDefaultChatterMs;
    ChatterRecord chatter_;
    int64_t longestHold_ = 0;
};

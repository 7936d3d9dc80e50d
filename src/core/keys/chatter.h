#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A key up this long or longer before its next press says nothing about chatter.
inline constexpr int64_t kChatterWindowMs = 100;

// What one key's re-presses and short presses say about its chatter, by the one
// rule of the program: a key pressed again less than the chatter threshold after
// its own release bounced; pressed again at the threshold or later, and under
// kChatterWindowMs, it was a deliberate re-press. A press held less than the
// threshold is a short press (a bounce on release lasts a few ms).
//
// The advice: the threshold that would have caught every bounce seen is the
// longest bounce plus a margin of 25 %, at least 2 ms, rounded up to a whole ms.
// When it reaches the fastest deliberate re-press seen, no threshold tells the
// key's bounces from its deliberate presses: that key needs repair.
//
// Only counts and extremes are kept: a few words per key, nothing allocated per event.
class ChatterRecord
{
public:
    // The key was pressed again gapMs after its own release.
    void rePress(int64_t gapMs, int thresholdMs);
    // A press of the key lasted heldMs.
    void hold(int64_t heldMs, int thresholdMs);

    int bounces() const { return bounces_; }
    int64_t shortestBounce() const { return shortestBounce_; }
    int64_t longestBounce() const { return longestBounce_; }
    std::optional<int64_t> fastestDeliberate() const { return fastestDeliberate_; }
    int shortPresses() const { return shortPresses_; }

private:
    int bounces_ = 0;
    int64_t shortestBounce_ = 0;
    int64_t longestBounce_ = 0;
    std::optional<int64_t> fastestDeliberate_;
    int shortPresses_ = 0;
};

// The smallest threshold, with its margin, that catches a bounce this long.
int64_t suggestedThreshold(int64_t longestBounceMs);

struct ChatterAdvice
{
    enum class Kind
    {
        NoBounce,
        Threshold, // suggestedMs catches every bounce and no deliberate re-press
        Repair,    // suggestedMs would swallow deliberate re-presses too
    };
    Kind kind = Kind::NoBounce;
    int64_t suggestedMs = 0;
};

ChatterAdvice chatterAdvice(const ChatterRecord& record);

// One key's chatter in words, e.g. "3 bounces, 3 to 15 ms; fastest deliberate
// re-press 60 ms; suggested threshold 19 ms".
std::string chatterText(const ChatterRecord& record, int thresholdMs);

struct NamedChatter
{
    std::string name;
    const ChatterRecord* record = nullptr;
};

// The advice for the whole keyboard, a line or more: the largest threshold any
// key that a threshold fixes needs, and the keys that need repair instead.
std::string keyboardChatterAdvice(const std::vector<NamedChatter>& keys);

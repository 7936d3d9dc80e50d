/*
 * Sorts one key's re-press gaps and hold lengths into bounces, deliberate re-presses and short
 * presses, and turns the longest bounce into a suggested threshold. The advice is phrased for one
 * key and for the whole keyboard. ChatterRecord only keeps counts and extremes. chatterText and
 * keyboardChatterAdvice both get their verdict from chatterAdvice, so they agree on which keys
 * need repair.
 */
#include "core/keys/chatter.h"

#include <algorithm>

namespace {

constexpr int64_t kLeastMarginMs = 2;
constexpr int64_t kMarginPercent = 25;

// The singular word is used only for exactly 1: "1 bounce", "0 bounces", "3 bounces".
std::string count(int64_t value, const char* one, const char* many)
{
    return std::to_string(value) + " " + (value == 1 ? one : many);
}

std::string ms(int64_t value)
{
    return std::to_string(value) + " ms";
}

std::string names(const std::vector<std::string>& list)
{
    std::string text;
    for (const std::string& name : list)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

void ChatterRecord::rePress(int64_t gapMs, int thresholdMs)
{
    if (gapMs < thresholdMs) {
        // The first bounce sets both extremes directly, because they start at 0 and std::min would
        // otherwise keep that 0.
        shortestBounce_ = bounces_ == 0 ? gapMs : std::min(shortestBounce_, gapMs);
        longestBounce_ = bounces_ == 0 ? gapMs : std::max(longestBounce_, gapMs);
        ++bounces_;
    } else if (gapMs < kChatterWindowMs) {
        fastestDeliberate_ = std::min(fastestDeliberate_.value_or(gapMs), gapMs);
    }
}

void ChatterRecord::hold(int64_t heldMs, int thresholdMs)
{
    shortPresses_ += heldMs < thresholdMs ? 1 : 0;
}

int64_t suggestedThreshold(int64_t longestBounceMs)
{
    // The percentage is rounded up by adding 99 before dividing. Example: a 15 ms bounce gives
    // (375 + 99) / 100 = 4, and 15 + max(2, 4) = 19. A 4 ms bounce gives 1, so the 2 ms floor
    // makes the threshold 6.
    const int64_t percent = (longestBounceMs * kMarginPercent + 99) / 100;
    return longestBounceMs + std::max(kLeastMarginMs, percent);
}

ChatterAdvice chatterAdvice(const ChatterRecord& record)
{
    if (record.bounces() == 0)
        return {};
    const int64_t suggested = suggestedThreshold(record.longestBounce());
    // Example: bounces up to 15 ms suggest 19, and a deliberate re-press at 19 ms gives 19 >= 19,
    // so the key needs Repair. A key with no deliberate re-press always gets Threshold.
    const bool overlaps = record.fastestDeliberate() && suggested >= *record.fastestDeliberate();
    return {overlaps ? ChatterAdvice::Kind::Repair : ChatterAdvice::Kind::Threshold, suggested};
}

std::string chatterText(const ChatterRecord& record, int thresholdMs)
{
    std::string text;
    if (record.bounces() == 0)
        text = "no bounce";
    else if (record.shortestBounce() == record.longestBounce())
        text = count(record.bounces(), "bounce", "bounces") + ", " + ms(record.longestBounce());
    else
        text = count(record.bounces(), "bounce", "bounces") + ", " + std::to_string(record.shortestBounce()) + " to " +
               ms(record.longestBounce());
    if (record.shortPresses() > 0)
        text += "; " + count(record.shortPresses(), "press", "presses") + " held under " + ms(thresholdMs);
    if (record.fastestDeliberate())
        text += "; fastest deliberate re-press " + ms(*record.fastestDeliberate());
    const ChatterAdvice advice = chatterAdvice(record);
    if (advice.kind == ChatterAdvice::Kind::Threshold)
        text += "; suggested threshold " + ms(advice.suggestedMs);
    else if (advice.kind == ChatterAdvice::Kind::Repair)
        text += "; needs repair, not a threshold: one that catches its bounces (" + ms(advice.suggestedMs) +
                ") would also swallow its deliberate re-presses";
    return text;
}

std::string keyboardChatterAdvice(const std::vector<NamedChatter>& keys)
{
    int64_t suggested = 0;
    std::vector<std::string> repair;
    bool bounced = false;
    for (const NamedChatter& key : keys) {
        // Each record pointer is dereferenced, so every entry must point at a record.
        const ChatterAdvice advice = chatterAdvice(*key.record);
        bounced = bounced || advice.kind != ChatterAdvice::Kind::NoBounce;
        if (advice.kind == ChatterAdvice::Kind::Threshold)
            suggested = std::max(suggested, advice.suggestedMs);
        else if (advice.kind == ChatterAdvice::Kind::Repair)
            repair.push_back(key.name);
    }
    std::string text = "Suggested chatter threshold for this keyboard: ";
    if (!bounced)
        return text + "none, no key bounced.\n";
    // suggested stays 0 when no bouncing key was given a threshold, so every key that bounced
    // needs repair.
    if (suggested == 0) {
        text += "none, no threshold fixes the keys that bounced.\n";
    } else {
        text += ms(suggested) + ", the largest any key needs.\n";
        // A threshold for the whole keyboard also holds for keys that never bounced.
        std::vector<std::string> swallowed;
        for (const NamedChatter& key : keys) {
            const auto fastest = key.record->fastestDeliberate();
            // Repair keys are skipped because they are listed below. A key with a threshold of its
            // own can still appear here, when another key's larger threshold reaches its fastest
            // deliberate re-press.
            if (fastest && *fastest <= suggested && chatterAdvice(*key.record).kind != ChatterAdvice::Kind::Repair)
                swallowed.push_back(key.name + " (" + ms(*fastest) + ")");
        }
        if (!swallowed.empty())
            text += "It would also swallow deliberate re-presses seen of " + names(swallowed) + ".\n";
    }
    if (!repair.empty())
        text += "Keys that need repair, not a threshold: " + names(repair) + ".\n";
    return text;
}

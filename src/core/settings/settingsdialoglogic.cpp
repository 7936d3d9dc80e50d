/*
 * Holds the settings dialog's plain logic: range checks on stored readings, label captions,
 * control enables and colour writes.
 */
#include "core/settings/settingsdialoglogic.h"

#include "core/settings/readings.h"

#include <cstdlib>

std::optional<int> readingWithin(std::string_view text, const ControlRange& range)
{
    const auto value = integerReading(text);
    // Rounding comes before the range test. "88.5" reads as 88 and fits kFrequencyRange, while
    // "0.4" reads as 0 and falls below kDurationRange.
    if (!value || *value < range.minimum || *value > range.maximum)
        return std::nullopt;
    return *value;
}

std::string hundredthsText(int hundredths)
{
    // The split is done in long long, and the sign is prefixed on its own, so -150 gives "-1.5"
    // and -5 gives "-0.05".
    const long long whole = std::llabs(hundredths / 100LL);
    int fraction = static_cast<int>(std::llabs(hundredths % 100LL));
    std::string text = (hundredths < 0 ? "-" : "") + std::to_string(whole);
    if (fraction == 0)
        return text;
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0)
        text += static_cast<char>('0' + fraction % 10);
    return text;
}

std::string frequencyCaption(int value)
{
    return "&Frequency: " + std::to_string(value);
}

std::string durationCaption(int value)
{
    return "&Duration: " + hundredthsText(value) + " sec";
}

std::string errorHighlightCaption(int value)
{
    // Each step is half a second.
    return "&Error Highlight Length: " + hundredthsText(value * 50) + " sec";
}

AudioModeEnables audioModeEnables(int mode)
{
    // Any mode other than 0 or 1 disables all three.
    return {mode == 0, mode == 1, mode == 0 || mode == 1};
}

std::vector<ColorWrite> colorWrites(const ColorRow& normalChecked, const ColorRow& highChecked)
{
    std::vector<ColorWrite> writes;
    for (int i = 0; i < kPaletteSize; ++i) {
        if (normalChecked[i])
            writes.push_back({false, paletteColor(i).value});
        if (highChecked[i])
            writes.push_back({true, paletteColor(i).value});
    }
    return writes;
}

#pragma once

#include "core/settings/palette.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Ranges and initial values of the settings dialog's controls.
struct ControlRange
{
    int minimum;
    int maximum;
    int initial;
};
inline constexpr ControlRange kFrequencyRange{29, 88, 88};
inline constexpr ControlRange kDurationRange{1, 100, 2};
inline constexpr ControlRange kTabRange{1, 4, 1};
inline constexpr ControlRange kWinLockRange{0, 1, 1};

// The integer reading of a stored text when it lies within the range; nothing
// otherwise, and the control keeps its initial state.
std::optional<int> readingWithin(std::string_view text, const ControlRange& range);

// Hundredths as their shortest decimal form with a point: 2 gives "0.02", 50
// gives "0.5", 100 gives "1", 150 gives "1.5".
std::string hundredthsText(int hundredths);

// The captions of the three labels that follow their scroll bars.
std::string frequencyCaption(int value);
std::string durationCaption(int value);
std::string errorHighlightCaption(int value);

// Which controls an audio mode enables: 0 PC speaker, 1 sound card, 2 off.
struct AudioModeEnables
{
    bool tone;  // the frequency and duration labels and scroll bars
    bool sound; // the sound label and list
    bool test;
};
AudioModeEnables audioModeEnables(int mode);

// The colour writes of OK in the order they happen: for each palette index, the
// normal colour first, then the highlight colour.
struct ColorWrite
{
    bool highlight;
    ColorValue value;
};
using ColorRow = std::array<bool, kPaletteSize>;
std::vector<ColorWrite> colorWrites(const ColorRow& normalChecked, const ColorRow& highChecked);

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A colour value is laid out as 0x00BBGGRR: red in the lowest byte.
using ColorValue = int32_t;

inline constexpr int kPaletteSize = 10;

struct PaletteColor
{
    std::string_view name;
    ColorValue value;
};

// The ten selectable colours; index 0 to 9.
const PaletteColor& paletteColor(int index);

// The index whose value equals `value`, if any.
std::optional<int> paletteIndexOf(ColorValue value);

// The palette name of a colour, or empty text when it has none.
std::string ColorName(ColorValue value);

inline constexpr int redOf(ColorValue v)
{
    return v & 0xFF;
}
inline constexpr int greenOf(ColorValue v)
{
    return (v >> 8) & 0xFF;
}
inline constexpr int blueOf(ColorValue v)
{
    return (v >> 16) & 0xFF;
}

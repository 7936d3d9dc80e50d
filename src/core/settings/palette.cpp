/*
 * Holds the fixed ten-colour palette and looks colours up by index or by value, with names and
 * values taken from one table. Values use the 0x00BBGGRR layout, so 255 is pure red.
 */
#include "core/settings/palette.h"

#include <array>
#include <cassert>

namespace {

constexpr std::array<PaletteColor, kPaletteSize> kPalette{{
    {"black", 0},
    {"grey", 12632256},
    {"white", 16777215},
    {"red", 255},
    {"orange", 33023},
    {"yellow", 65535},
    {"green", 65280},
    {"cyan", 16776960},
    {"blue", 16711680},
    {"magenta", 16711935},
}};

} // namespace

const PaletteColor& paletteColor(int index)
{
    assert(index >= 0 && index < kPaletteSize);
    return kPalette[static_cast<size_t>(index)];
}

std::optional<int> paletteIndexOf(ColorValue value)
{
    for (int i = 0; i < kPaletteSize; ++i) {
        // The ten values are distinct, so at most one index matches.
        if (kPalette[static_cast<size_t>(i)].value == value)
            return i;
    }
    return std::nullopt;
}

std::string ColorName(ColorValue value)
{
    const auto index = paletteIndexOf(value);
    return index ? std::string(kPalette[static_cast<size_t>(*index)].name) : std::string();
}

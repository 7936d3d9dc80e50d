/*
 * Checks the ten-entry colour palette and the setting-key table against fixed rows. Each colour's
 * index, name, packed value and channel bytes must agree in both directions, values outside the
 * palette must match no entry, and each setting key must give its stored name and its default
 * text.
 */
#include "core/settings/palette.h"
#include "core/settings/settingkeys.h"

#include <gtest/gtest.h>

namespace {

TEST(PaletteTest, IndexValueAndNameAgree)
{
    // Values pack red in the low byte, green in the next and blue in the third. For example,
    // orange 33023 is 0x0080FF, giving red 255 and green 128, and blue 16711680 is 0xFF0000.
    const struct
    {
        int index;
        const char* name;
        ColorValue value;
        int r, g, b;
    } table[] = {
        {0, "black", 0, 0, 0, 0},
        {1, "grey", 12632256, 192, 192, 192},
        {2, "white", 16777215, 255, 255, 255},
        {3, "red", 255, 255, 0, 0},
        {4, "orange", 33023, 255, 128, 0},
        {5, "yellow", 65535, 255, 255, 0},
        {6, "green", 65280, 0, 255, 0},
        {7, "cyan", 16776960, 0, 255, 255},
        {8, "blue", 16711680, 0, 0, 255},
        {9, "magenta", 16711935, 255, 0, 255},
    };
    for (const auto& row : table) {
        EXPECT_EQ(paletteColor(row.index).name, row.name);
        EXPECT_EQ(paletteColor(row.index).value, row.value);
        // Looking a value up must lead back to the same index, so no two rows may share a value.
        EXPECT_EQ(paletteIndexOf(row.value), row.index);
        EXPECT_EQ(ColorName(row.value), row.name);
        EXPECT_EQ(redOf(row.value), row.r);
        EXPECT_EQ(greenOf(row.value), row.g);
        EXPECT_EQ(blueOf(row.value), row.b);
    }
}

TEST(PaletteTest, ValuesOutsideThePaletteHaveNoName)
{
    // The set covers a stray low bit (1), all bits set (-1), a bit just above the blue byte
    // (0x01000000), red with that extra bit (0x010000FF), 256 (green 1) and the most negative
    // value.
    for (ColorValue v : {1, -1, 0x01000000, 0x010000FF, 256, INT32_MIN}) {
        EXPECT_EQ(ColorName(v), "") << v;
        EXPECT_FALSE(paletteIndexOf(v).has_value()) << v;
    }
}

TEST(SettingKeysTest, NamesAndDefaults)
{
    const struct
    {
        SettingKey key;
        const char* name;
        // Defaults are kept as text, as read from the settings. The NormalColor and HighColor
        // defaults are the palette's red (255) and green (65280).
        const char* def;
    } table[] = {
        {SettingKey::WinLock, "WinLock", "1"},           {SettingKey::PCSpeaker, "PCSpeaker", "True"},
        {SettingKey::SoundCard, "SoundCard", "False"},   {SettingKey::Frequency, "Frequency", "88"},
        {SettingKey::Duration, "Duration", "2"},         {SettingKey::Sound, "Sound", "103"},
        {SettingKey::NormalColor, "NormalColor", "255"}, {SettingKey::HighColor, "HighColor", "65280"},
        {SettingKey::TabDuration, "TabDuration", "1"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(settingName(row.key), row.name);
        EXPECT_EQ(settingDefault(row.key), row.def);
    }
}

} // namespace

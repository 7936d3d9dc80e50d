/*
 * Tests the dialog helpers: text for values in hundredths, captions for the scroll-bar labels,
 * readings parsed against each control's range, which controls each audio mode enables, and the
 * order of colour writes from two rows of palette boxes.
 */
#include "core/settings/settingsdialoglogic.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsDialogLogicTest, HundredthsInTheirShortestForm)
{
    const struct
    {
        int hundredths;
        const char* text;
    } table[] = {
        {0, "0"},          {1, "0.01"},
        {2, "0.02"},       {9, "0.09"},
        {10, "0.1"},       {55, "0.55"},
        {99, "0.99"},      {100, "1"},
        {150, "1.5"},      {200, "2"},
        {-50, "-0.5"},     {-150, "-1.5"},
        {10001, "100.01"}, {-2147483647, "-21474836.47"},
    };
    // The shortest form drops trailing zeros and a bare point: 10 gives "0.1" and 100 gives "1".
    // The last row, one above the smallest int, checks that negation does not overflow.
    for (const auto& row : table)
        EXPECT_EQ(hundredthsText(row.hundredths), row.text) << row.hundredths;
}

TEST(SettingsDialogLogicTest, LabelCaptionsFollowTheirScrollBars)
{
    EXPECT_EQ(frequencyCaption(88), "&Frequency: 88");
    EXPECT_EQ(frequencyCaption(29), "&Frequency: 29");
    // Duration is kept in hundredths of a second, so 2 reads 0.02 sec.
    EXPECT_EQ(durationCaption(2), "&Duration: 0.02 sec");
    EXPECT_EQ(durationCaption(10), "&Duration: 0.1 sec");
    EXPECT_EQ(durationCaption(100), "&Duration: 1 sec");
    // Error highlight moves in half seconds: 3 gives 1.5 sec.
    EXPECT_EQ(errorHighlightCaption(1), "&Error Highlight Length: 0.5 sec");
    EXPECT_EQ(errorHighlightCaption(2), "&Error Highlight Length: 1 sec");
    EXPECT_EQ(errorHighlightCaption(3), "&Error Highlight Length: 1.5 sec");
    EXPECT_EQ(errorHighlightCaption(4), "&Error Highlight Length: 2 sec");
}

TEST(SettingsDialogLogicTest, ReadingsOutsideTheControlsRangeAreRefused)
{
    // Both ends of a range are accepted and one past either is refused; spaces around the number
    // are allowed.
    EXPECT_EQ(readingWithin("29", kFrequencyRange), 29);
    EXPECT_EQ(readingWithin(" 88 ", kFrequencyRange), 88);
    EXPECT_EQ(readingWithin("28", kFrequencyRange), std::nullopt);
    EXPECT_EQ(readingWithin("89", kFrequencyRange), std::nullopt);
    // A fractional reading is cut to its whole part: "100.4" reads as 100.
    EXPECT_EQ(readingWithin("100.4", kDurationRange), 100);
    EXPECT_EQ(readingWithin("0", kDurationRange), std::nullopt);
    EXPECT_EQ(readingWithin("0", kWinLockRange), 0);
    EXPECT_EQ(readingWithin("2", kWinLockRange), std::nullopt);
    EXPECT_EQ(readingWithin("-1", kWinLockRange), std::nullopt);
    // Out-of-range, non-numeric and empty text all give no reading.
    EXPECT_EQ(readingWithin("70000", kTabRange), std::nullopt);
    EXPECT_EQ(readingWithin("four", kTabRange), std::nullopt);
    EXPECT_EQ(readingWithin("", kTabRange), std::nullopt);
}

TEST(SettingsDialogLogicTest, AudioModesEnableTheirControls)
{
    // Mode 0 enables tone and test, mode 1 sound and test, and mode 2 none of them.
    EXPECT_TRUE(audioModeEnables(0).tone);
    EXPECT_FALSE(audioModeEnables(0).sound);
    EXPECT_TRUE(audioModeEnables(0).test);
    EXPECT_FALSE(audioModeEnables(1).tone);
    EXPECT_TRUE(audioModeEnables(1).sound);
    EXPECT_TRUE(audioModeEnables(1).test);
    EXPECT_FALSE(audioModeEnables(2).tone);
    EXPECT_FALSE(audioModeEnables(2).sound);
    EXPECT_FALSE(audioModeEnables(2).test);
}

// A row with only the box at index set.
ColorRow only(int index)
{
    ColorRow row{};
    row[index] = true;
    return row;
}

TEST(SettingsDialogLogicTest, ColorWritesWalkThePaletteNormalFirst)
{
    // The same index in both rows gives two writes, normal first, each with the same value.
    const auto sameIndex = colorWrites(only(8), only(8));
    ASSERT_EQ(sameIndex.size(), 2u);
    EXPECT_FALSE(sameIndex[0].highlight);
    EXPECT_TRUE(sameIndex[1].highlight);
    EXPECT_EQ(sameIndex[0].value, 16711680);
    EXPECT_EQ(sameIndex[1].value, 16711680);

    // A highlight box before the normal box in the walk is written first.
    const auto highFirst = colorWrites(only(9), only(0));
    ASSERT_EQ(highFirst.size(), 2u);
    EXPECT_TRUE(highFirst[0].highlight);
    EXPECT_EQ(highFirst[0].value, 0);
    EXPECT_FALSE(highFirst[1].highlight);
    EXPECT_EQ(highFirst[1].value, 16711935);
}

} // namespace

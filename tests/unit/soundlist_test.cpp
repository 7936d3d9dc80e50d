/*
 * Checks the helpers that move between a sound-list selection, the stored sound setting and what a
 * test press plays. Built-in items are stored as ids, with item 0 as 101 and item 7 as 108. A file
 * item is its path behind a "FILE:" prefix. storedSoundChoice turns stored text back into an item
 * index or a path, while soundSettingText and soundTestFor start from the selected index and its
 * item text.
 */
#include "core/settings/soundlist.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundListTest, FileItemsAreToldByTheirExactPrefix)
{
    EXPECT_TRUE(isFileItem("FILE:/home/me/a.wav"));
    // The prefix match is case-sensitive and needs the colon, but an empty path after it still
    // counts.
    EXPECT_TRUE(isFileItem("FILE:"));
    EXPECT_FALSE(isFileItem("file:/home/me/a.wav"));
    EXPECT_FALSE(isFileItem("FILE"));
    EXPECT_FALSE(isFileItem("Browse..."));
    EXPECT_EQ(fileItem("/a b/c.wav"), "FILE:/a b/c.wav");
    EXPECT_EQ(fileItemPath("FILE:/a b/c.wav"), "/a b/c.wav");
    // Only the first prefix is the item's own: a path may look like an item.
    EXPECT_EQ(fileItemPath(fileItem("FILE:x")), "FILE:x");
}

struct StoredCase
{
    const char* stored;
    StoredSoundChoice choice;
};

class StoredSoundTest : public ::testing::TestWithParam<StoredCase>
{
};

TEST_P(StoredSoundTest, SelectsTheMatchingItemOrAFileItem)
{
    EXPECT_EQ(storedSoundChoice(GetParam().stored), GetParam().choice);
}

INSTANTIATE_TEST_SUITE_P(
    StoredSound, StoredSoundTest,
    ::testing::Values(StoredCase{"101", 0}, StoredCase{"103", 2}, StoredCase{"108", 7}, StoredCase{" 0104 ", 3},
                      StoredCase{"102.5", 1}, // rounds half to even: 102
                      StoredCase{"100", -1}, StoredCase{"109", -1}, StoredCase{"110", -1},
                      StoredCase{"-2147483648", -1}, StoredCase{"2147483647", -1},
                      StoredCase{"/home/me/My Sounds/a.wav", std::string("/home/me/My Sounds/a.wav")},
                      StoredCase{"ding.wav", std::string("ding.wav")}, StoredCase{"", std::string("")}));

TEST(SoundListTest, OkStoresTheIdOrThePath)
{
    EXPECT_EQ(soundSettingText(0, "Beep"), "101");
    EXPECT_EQ(soundSettingText(7, "Pop"), "108");
    // Index 9 holding a file item stores only its path, without the prefix.
    EXPECT_EQ(soundSettingText(9, "FILE:/x/y.wav"), "/x/y.wav");
    EXPECT_EQ(soundSettingText(-1, ""), "100");
}

TEST(SoundListTest, TestPlaysTheFileTheSoundOrNothing)
{
    // Built-in items play their id as int16_t, file items play their path, and the Browse entry
    // plays nothing.
    EXPECT_EQ(soundTestFor(2, "Click"), SoundTest(int16_t{103}));
    EXPECT_EQ(soundTestFor(9, "FILE:/x/y.wav"), SoundTest(std::string("/x/y.wav")));
    EXPECT_EQ(soundTestFor(8, "Browse..."), SoundTest(std::monostate{}));
    EXPECT_EQ(soundTestFor(-1, ""), SoundTest(int16_t{100}));
}

} // namespace

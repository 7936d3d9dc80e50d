/*
 * Checks the chatter advice built from one key's press and release times, and from several keys
 * together. Strokes go through KeyTiming with a threshold: a gap from a release to the next press
 * shorter than the threshold is a bounce, and a gap from the threshold up to under 100 ms is a
 * deliberate re-press. chatterAdvice and chatterText turn one key's record into a kind, a
 * suggested threshold and a line of text. keyboardChatterAdvice combines named records into one
 * keyboard verdict, and suggestedThreshold's margin is checked on its own.
 */
#include "core/keys/chatter.h"
#include "core/keys/keytiming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A key's presses as (press time, release time) in ms, fed through the key's timing.
struct Stroke
{
    int64_t down;
    int64_t up;
};

// Each stroke is a fresh press, not a repeat, followed by its release, in list order, so the gaps
// judged run from each release to the next stroke's press.
KeyTiming strokes(const std::vector<Stroke>& list, int thresholdMs)
{
    KeyTiming timing;
    for (const Stroke& stroke : list) {
        timing.press(stroke.down, false, thresholdMs);
        timing.release(stroke.up);
    }
    return timing;
}

struct AdviceCase
{
    const char* name;
    std::vector<Stroke> strokes;
    int threshold;
    int bounces;
    ChatterAdvice::Kind kind;
    // Given for Repair cases too: the threshold that would catch the bounces, reported though it
    // is not advised.
    int64_t suggested;
    const char* text;
};

class ChatterAdviceTest : public testing::TestWithParam<AdviceCase>
{
};

TEST_P(ChatterAdviceTest, BouncesAndDeliberateRePressesGiveTheAdvice)
{
    const AdviceCase& c = GetParam();
    const KeyTiming timing = strokes(c.strokes, c.threshold);
    const ChatterAdvice advice = chatterAdvice(timing.chatter());
    EXPECT_EQ(timing.chatters(), c.bounces);
    EXPECT_EQ(advice.kind, c.kind);
    EXPECT_EQ(advice.suggestedMs, c.suggested);
    // The text also needs the threshold, for its count of presses held under it; in the last case
    // the 975 to 977 press counts though its gap made it deliberate.
    EXPECT_EQ(chatterText(timing.chatter(), c.threshold), c.text);
}

using Kind = ChatterAdvice::Kind;

// In bounces_only the gaps 80 to 83, 470 to 478 and 960 to 975 are bounces of 3, 8 and 15 ms, all
// under 30, and suggestedThreshold(15) is 19. A key needs repair when the suggestion reaches its
// fastest deliberate re-press: 32 over 31 and 30 at 30 are Repair, while 30 under 33 is Threshold.
// A gap equal to the threshold, 30 at 30, counts as deliberate, not as a bounce.
INSTANTIATE_TEST_SUITE_P(
    Streams, ChatterAdviceTest,
    testing::Values(
        AdviceCase{"plain_typing", {{0, 80}, {300, 390}, {600, 700}}, 30, 0, Kind::NoBounce, 0, "no bounce"},
        // Released at 80, back down 3 ms later for 2 ms; then 8 and 15 ms bounces of later strokes.
        AdviceCase{"bounces_only",
                   {{0, 80}, {83, 85}, {400, 470}, {478, 480}, {900, 960}, {975, 977}},
                   30,
                   3,
                   Kind::Threshold,
                   19,
                   "3 bounces, 3 to 15 ms; 3 presses held under 30 ms; suggested threshold 19 ms"},
        AdviceCase{"one_bounce_gets_the_least_margin",
                   {{0, 80}, {84, 90}},
                   30,
                   1,
                   Kind::Threshold,
                   6,
                   "1 bounce, 4 ms; 1 press held under 30 ms; suggested threshold 6 ms"},
        AdviceCase{"bounces_and_deliberate_taps_apart",
                   {{0, 60}, {63, 65}, {125, 185}, {200, 206}, {1000, 1050}, {1110, 1170}},
                   30,
                   2,
                   Kind::Threshold,
                   19,
                   "2 bounces, 3 to 15 ms; 2 presses held under 30 ms; fastest deliberate re-press 60 ms; "
                   "suggested threshold 19 ms"},
        // Up 100 ms or more: no re-press that tells anything, however long the threshold.
        AdviceCase{"slow_re_presses_are_not_deliberate_re_presses",
                   {{0, 60}, {160, 220}},
                   30,
                   0,
                   Kind::NoBounce,
                   0,
                   "no bounce"},
        // A bounce of 25 ms needs 32 ms; the key was also pressed again on purpose after 31 ms.
        AdviceCase{"overlapping",
                   {{0, 60}, {85, 87}, {500, 560}, {591, 650}},
                   30,
                   1,
                   Kind::Repair,
                   32,
                   "1 bounce, 25 ms; 1 press held under 30 ms; fastest deliberate re-press 31 ms; needs repair, not "
                   "a threshold: one that catches its bounces (32 ms) would also swallow its deliberate re-presses"},
        AdviceCase{"suggestion_just_under_the_fastest_deliberate_re_press_is_no_overlap",
                   {{0, 60}, {84, 90}, {500, 560}, {593, 650}},
                   30,
                   1,
                   Kind::Threshold,
                   30,
                   "1 bounce, 24 ms; 1 press held under 30 ms; fastest deliberate re-press 33 ms; "
                   "suggested threshold 30 ms"},
        AdviceCase{"suggestion_at_the_fastest_deliberate_re_press_overlaps",
                   {{0, 60}, {84, 90}, {500, 560}, {590, 650}},
                   30,
                   1,
                   Kind::Repair,
                   30,
                   "1 bounce, 24 ms; 1 press held under 30 ms; fastest deliberate re-press 30 ms; needs repair, not "
                   "a threshold: one that catches its bounces (30 ms) would also swallow its deliberate re-presses"},
        // The same strokes judged by a shorter threshold: the 15 ms gap is a deliberate re-press then.
        AdviceCase{"the_threshold_tells_bounce_from_deliberate",
                   {{0, 80}, {83, 85}, {900, 960}, {975, 977}},
                   10,
                   1,
                   Kind::Threshold,
                   5,
                   "1 bounce, 3 ms; 2 presses held under 10 ms; fastest deliberate re-press 15 ms; "
                   "suggested threshold 5 ms"}),
    [](const testing::TestParamInfo<AdviceCase>& info) { return std::string(info.param.name); });

// The margin is a quarter of the bounce rounded up, at least 2, added to the bounce: 9 gives 9 + 3
// = 12, 3 gives 3 + 2 = 5, and 0 gives 2.
TEST(ChatterAdviceTest, TheMarginIsAQuarterAndAtLeast2MsRoundedUp)
{
    const std::pair<int64_t, int64_t> cases[] = {{0, 2}, {3, 5}, {8, 10}, {9, 12}, {15, 19}, {16, 20}, {40, 50}};
    for (const auto& [bounce, suggested] : cases)
        EXPECT_EQ(suggestedThreshold(bounce), suggested) << bounce;
}

// Were these counted, the release at 600 and the press at 605 would be a 5 ms gap, and 600 to 610
// a 10 ms one, both under 30.
TEST(ChatterAdviceTest, AutoRepeatsAndLostKeysAreNoRePresses)
{
    KeyTiming timing;
    timing.press(0, false, 30);
    timing.press(500, true, 30);
    timing.release(600);
    timing.press(605, true, 30); // a repeat of the hold just ended, queued: no new press
    timing.lost();
    timing.press(610, false, 30); // its release went elsewhere: no gap to judge
    EXPECT_EQ(timing.chatter().bounces(), 0);
    EXPECT_EQ(chatterText(timing.chatter(), 30), "no bounce");
}

struct KeyboardCase
{
    const char* name;
    std::vector<std::vector<Stroke>> keys; // named A, B, C, ...
    const char* text;
};

class KeyboardAdviceTest : public testing::TestWithParam<KeyboardCase>
{
};

TEST_P(KeyboardAdviceTest, TheKeyboardTakesTheLargestFixableThresholdAndNamesKeysForRepair)
{
    const KeyboardCase& c = GetParam();
    // Every timing is built before any pointer into the vector is taken, because a later push_back
    // could move the elements and leave the pointers in named dangling.
    std::vector<KeyTiming> timings;
    for (const auto& key : c.keys)
        timings.push_back(strokes(key, 30));
    std::vector<NamedChatter> named;
    for (size_t i = 0; i < timings.size(); ++i)
        named.push_back({std::string(1, static_cast<char>('A' + i)), &timings[i].chatter()});
    EXPECT_EQ(keyboardChatterAdvice(named), c.text);
}

// In the_largest_over_keys, A's 3 ms bounce needs 5 and B's 15 ms bounce needs 19, below B's 60 ms
// re-press, so the keyboard gets 19. In keys_that_need_repair, B's 25 ms bounce needs 32, which
// reaches its 31 ms re-press, so B is named and left out and A's 5 stands.
INSTANTIATE_TEST_SUITE_P(
    Keyboards, KeyboardAdviceTest,
    testing::Values(
        KeyboardCase{"nothing_bounced",
                     {{{0, 80}}, {{200, 260}}},
                     "Suggested chatter threshold for this keyboard: none, no key bounced.\n"},
        KeyboardCase{"the_largest_over_keys",
                     {{{0, 80}, {83, 85}}, {{200, 260}, {275, 277}, {400, 460}, {520, 580}}, {{1000, 1060}}},
                     "Suggested chatter threshold for this keyboard: 19 ms, the largest any key needs.\n"},
        KeyboardCase{"keys_that_need_repair_are_named_and_left_out",
                     {{{0, 80}, {83, 85}}, {{200, 260}, {285, 287}, {500, 560}, {591, 650}}},
                     "Suggested chatter threshold for this keyboard: 5 ms, the largest any key needs.\n"
                     "Keys that need repair, not a threshold: B.\n"},
        KeyboardCase{"only_keys_for_repair",
                     {{{200, 260}, {285, 287}, {500, 560}, {591, 650}}},
                     "Suggested chatter threshold for this keyboard: none, no threshold fixes the keys that bounced.\n"
                     "Keys that need repair, not a threshold: A.\n"},
        // A bounces for 28 ms and needs 35; B was pressed again on purpose 32 ms after its release.
        KeyboardCase{"a_keyboard_threshold_over_another_keys_re_press_is_said",
                     {{{0, 80}, {108, 110}}, {{200, 260}, {292, 350}}},
                     "Suggested chatter threshold for this keyboard: 35 ms, the largest any key needs.\n"
                     "It would also swallow deliberate re-presses seen of B (32 ms).\n"}),
    [](const testing::TestParamInfo<KeyboardCase>& info) { return std::string(info.param.name); });

} // namespace

/*
 * Tests KeyLog, which turns each key event into one Text or Json line and keeps tallies for a
 * closing summary. eventFor turns a step into a KeyLogEvent, and run feeds the steps in order and
 * collects the line each call returns, so a test can check a sequence line by line. The first
 * event ties the desktop's clock to the program time passed with it; later lines follow the
 * desktop's clock, never go back and follow it across its 32-bit wrap. Chatter is a press of a key
 * less than the threshold after that same key's release, and keyboardLost ends every hold.
 */
#include "core/keys/keylog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A step of a key sequence: press or release a key at a desktop time.
struct Step
{
    // Desktop time in ms, as the event would carry it; one test uses 0 for an event that has no
    // desktop time.
    uint32_t at;
    bool press;
    const char* key = "a";
    bool repeat = false;
    bool lost = false; // instead of a key: the window loses the keyboard
};

// A loss step, whose time, key and press run does not use.
constexpr Step kLost{0, false, "a", false, true};

// Fixed native codes for the few key names the tests use; any other name gets 110.
uint32_t codeOf(const std::string& key)
{
    return key == "a" ? 38 : key == "b" ? 56 : key == "Shift_L" ? 50 : 110;
}

KeyLogEvent eventFor(const Step& step)
{
    KeyLogEvent event;
    event.timestamp = step.at;
    event.press = step.press;
    event.autoRepeat = step.repeat;
    event.name = step.key;
    event.nativeCode = codeOf(step.key);
    // Only the first character picks the virtual key, so Shift_L and b both get 66.
    event.virtualKey = step.key[0] == 'a' ? 65 : 66;
    return event;
}

// Every step yields one line, possibly empty, so the result lines up index by index with the
// steps. firstReceived is passed as the program time of every call, but the tests expect later
// events to take their times from the desktop's clock.
std::vector<std::string> run(KeyLog& log, const std::vector<Step>& steps, int64_t firstReceived = 1000)
{
    std::vector<std::string> lines;
    for (const Step& step : steps)
        lines.push_back(step.lost ? log.keyboardLost(firstReceived) : log.record(eventFor(step), firstReceived));
    return lines;
}

struct ChatterCase
{
    const char* name;
    std::vector<Step> steps;
    int threshold;
    // Per line: whether it reports chatter.
    std::vector<bool> chatter;
};

class KeyLogChatterTest : public testing::TestWithParam<ChatterCase>
{
};

TEST_P(KeyLogChatterTest, FlagsOnlyARePressSoonAfterItsOwnRelease)
{
    const ChatterCase& c = GetParam();
    // Both formats must flag the same lines: Json marks chatter with a true field, Text with the
    // word CHATTER.
    for (const KeyLogFormat format : {KeyLogFormat::Text, KeyLogFormat::Json}) {
        KeyLog log(format, c.threshold);
        const auto lines = run(log, c.steps);
        ASSERT_EQ(lines.size(), c.chatter.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const bool flagged = format == KeyLogFormat::Json ? lines[i].find("\"chatter\":true") != std::string::npos
                                                              : lines[i].find("CHATTER") != std::string::npos;
            EXPECT_EQ(flagged, c.chatter[i]) << "line " << i << ": " << lines[i];
        }
    }
}

// With a threshold of 30, a release at 160 and a re-press at 189 is a gap of 29 and counts as
// chatter; a re-press at 190 is a gap of 30 and does not. A threshold of 200 turns a 150 ms double
// tap into chatter. An unflagged press of a key already held is a repeat, so it neither chatters
// nor ends the hold, and the press at 805 bounces from the release at 801.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyLogChatterTest,
    testing::Values(
        ChatterCase{"RePressAfter5msIsChatter",
                    {{100, true}, {160, false}, {165, true}, {200, false}},
                    30,
                    {false, false, true, false}},
        ChatterCase{"DoubleTapAfter150msIsNot",
                    {{100, true}, {160, false}, {310, true}, {380, false}},
                    30,
                    {false, false, false, false}},
        ChatterCase{"GapEqualToTheThresholdIsNot", {{100, true}, {160, false}, {190, true}}, 30, {false, false, false}},
        ChatterCase{"GapJustBelowTheThresholdIs", {{100, true}, {160, false}, {189, true}}, 30, {false, false, true}},
        ChatterCase{"ThresholdIsTheCallersChoice", {{100, true}, {160, false}, {310, true}}, 200, {false, false, true}},
        ChatterCase{"AutoRepeatIsNeverChatter",
                    {{100, true}, {600, true, "a", true}, {633, true, "a", true}, {700, false}},
                    30,
                    {false, false, false, false}},
        ChatterCase{"UnflaggedPressesOfAHeldKeyAreRepeatsNotChatter",
                    {{100, true}, {760, true}, {800, true}, {801, false}, {805, true}},
                    30,
                    {false, false, false, false, true}},
        ChatterCase{"AutoRepeatAsReleaseAndPressPairsIsNeverChatter",
                    {{100, true},
                     {600, false, "a", true},
                     {600, true, "a", true},
                     {633, false, "a", true},
                     {633, true, "a", true},
                     {700, false}},
                    30,
                    {false, false, false, false, false, false}},
        ChatterCase{
            "AnotherKeysReleaseDoesNotCount", {{100, true}, {160, false}, {165, true, "b"}}, 30, {false, false, false}},
        ChatterCase{"OverlappingKeysEachKeepTheirOwnRelease",
                    {{100, true}, {120, true, "b"}, {160, false}, {170, false, "b"}, {175, true}, {300, true, "b"}},
                    30,
                    {false, false, false, false, true, false}},
        ChatterCase{"FirstPressOfAKeyIsNeverChatter", {{5, true}}, 30, {false}}),
    [](const testing::TestParamInfo<ChatterCase>& info) { return std::string(info.param.name); });

struct LostCase
{
    const char* name;
    std::vector<Step> steps;
    // Per step: how its line starts after the time's padding ("" for no line).
    std::vector<const char*> lines;
};

class KeyLogLostTest : public testing::TestWithParam<LostCase>
{
};

TEST_P(KeyLogLostTest, AKeySaidLostIsNoLongerHeldAndTimesNeverGoBack)
{
    // In these cases desktop time 5000 stands at program time 1000. A repeat stamped 5000 after a
    // press at 5300 is logged at 1300, since times never go back, and the loss is logged at 1400,
    // the last time shown, even though it came with 1000. After the loss, flagged repeats give no
    // line until the key's release or an unflagged press. A keyboard whose clock runs behind
    // carries on from the last time with its own gaps, so 4000, 4100 and 4130 become 1000, 1100
    // and 1130.
    const LostCase& c = GetParam();
    KeyLog log(KeyLogFormat::Text, 30);
    const auto lines = run(log, c.steps);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string expected = c.lines[i];
        if (!expected.empty())
            expected.insert(0, 8 - expected.find(' '), ' '); // the time is 8 wide
        EXPECT_EQ(lines[i].substr(0, expected.size()), expected) << "step " << i << ": " << lines[i];
        // A step expected to give no line must return an empty string, and any other step must
        // not.
        EXPECT_EQ(lines[i].empty(), expected.empty()) << "step " << i;
    }
}

// Desktop times from 5000; the first event is taken to have come at program time 1000, and so is the loss.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyLogLostTest,
    testing::Values(
        // Wayland: the toolkit repeats a held key with its press's time, also once the loss is said.
        LostCase{"RepeatsStampedWithThePressNeitherGoBackNorFollowTheLoss",
                 {{5000, true},
                  {5300, true, "b"},
                  {5000, true, "a", true},
                  {5400, false, "b"},
                  kLost,
                  {5000, false, "a", true},
                  {5000, true, "a", true},
                  {6000, true}},
                 {"1000 ms  press", "1300 ms  press", "1300 ms  repeat", "1400 ms  release", "1400 ms  lost", "", "",
                  "2000 ms  press"}},
        LostCase{"FlaggedRepeatsAfterTheLossAreNotLoggedUntilTheKeysRelease",
                 {{5000, true}, kLost, {5600, true, "a", true}, {5700, false}, {5800, true}, {6300, true, "a", true}},
                 {"1000 ms  press", "1000 ms  lost", "", "1700 ms  release", "1800 ms  press", "2300 ms  repeat"}},
        // X11 with detectable auto-repeat: the first press the window gets is a press.
        LostCase{"AnUnflaggedPressAfterTheLossIsAPress",
                 {{5000, true}, kLost, {5600, true}, {5650, true}},
                 {"1000 ms  press", "1000 ms  lost", "1600 ms  press", "1650 ms  repeat"}},
        // A keyboard with a clock of its own, behind: its keys come at the last time, its gaps kept.
        LostCase{"AKeyboardWithAClockBehindIsTakenFromTheLastTimeOn",
                 {{5000, true}, {4000, true, "b"}, {4100, false, "b"}, {4130, true, "b"}},
                 {"1000 ms  press", "1000 ms  press", "1100 ms  release", "1130 ms  press"}}),
    [](const testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

TEST(KeyLogTest, TextLinesTellPressRepeatAndReleaseWithCodesAndHold)
{
    KeyLog log(KeyLogFormat::Text, 30);
    KeyLogEvent press = eventFor({5000, true});
    // The modifiers value appears in the Text line as mods.
    press.modifiers = 1;
    // The first event puts the desktop's clock on the program's time line.
    const std::string first = log.record(press, 250);
    EXPECT_NE(first.find("250 ms"), std::string::npos) << first;
    EXPECT_NE(first.find("press "), std::string::npos) << first;
    for (const char* part : {"keycode  38", "vk  65", "mods 1"})
        EXPECT_NE(first.find(part), std::string::npos) << part << " in " << first;
    EXPECT_EQ(first.back(), '\n');

    // Later times follow the desktop's clock, not when the window got to them.
    // A held key's repeats come flagged or not, depending on the desktop.
    for (const bool flagged : {true, false}) {
        // The time comes from desktop 5500, which is 500 after the first event's 5000, so the line
        // reads 250 + 500 = 750 however late the window got it. An unflagged press of a held key
        // also reads as a repeat.
        const std::string repeat = log.record(eventFor({5500, true, "a", flagged}), 9999);
        EXPECT_NE(repeat.find("750 ms  repeat"), std::string::npos) << repeat;
    }
    // 5620 gives 870, and the hold counts from the press at 5000, not from the repeats, so it is
    // 620 ms.
    const std::string release = log.record(eventFor({5620, false}), 9999);
    EXPECT_NE(release.find("870 ms  release"), std::string::npos) << release;
    EXPECT_NE(release.find("held 620 ms"), std::string::npos) << release;
}

TEST(KeyLogTest, JsonLinesCarryEveryFieldWithStableNames)
{
    KeyLog log(KeyLogFormat::Json, 30);
    // The first press, received at 10, puts desktop 100 at time 10; held_ms and gap_ms are null
    // where they don't apply.
    EXPECT_EQ(log.record(eventFor({100, true}), 10),
              "{\"time_ms\":10,\"event\":\"press\",\"repeat\":false,\"key\":\"a\",\"keycode\":38,\"vk\":65,"
              "\"modifiers\":0,\"held_ms\":null,\"gap_ms\":null,\"chatter\":false}\n");
    // Desktop 140 is 40 after the press, so time is 50 and held is 40, whatever the received time
    // of 99.
    EXPECT_EQ(log.record(eventFor({140, false}), 99),
              "{\"time_ms\":50,\"event\":\"release\",\"repeat\":false,\"key\":\"a\",\"keycode\":38,\"vk\":65,"
              "\"modifiers\":0,\"held_ms\":40,\"gap_ms\":null,\"chatter\":false}\n");
    // This press comes 4 ms after the key's release, under the threshold of 30, so gap_ms is 4 and
    // chatter is true.
    EXPECT_EQ(log.record(eventFor({144, true}), 99),
              "{\"time_ms\":54,\"event\":\"press\",\"repeat\":false,\"key\":\"a\",\"keycode\":38,\"vk\":65,"
              "\"modifiers\":0,\"held_ms\":null,\"gap_ms\":4,\"chatter\":true}\n");
    // A flagged repeat and then an unflagged press of the still-held key both report repeat true
    // and no gap.
    EXPECT_EQ(log.record(eventFor({400, true, "a", true}), 99),
              "{\"time_ms\":310,\"event\":\"press\",\"repeat\":true,\"key\":\"a\",\"keycode\":38,\"vk\":65,"
              "\"modifiers\":0,\"held_ms\":null,\"gap_ms\":null,\"chatter\":false}\n");
    EXPECT_EQ(log.record(eventFor({420, true}), 99),
              "{\"time_ms\":330,\"event\":\"press\",\"repeat\":true,\"key\":\"a\",\"keycode\":38,\"vk\":65,"
              "\"modifiers\":0,\"held_ms\":null,\"gap_ms\":null,\"chatter\":false}\n");
}

TEST(KeyLogTest, LosingTheKeyboardSaysWhichKeysWereHeldAndTheirNextPressIsAPress)
{
    for (const KeyLogFormat format : {KeyLogFormat::Text, KeyLogFormat::Json}) {
        KeyLog log(format, 30);
        // After these steps a has been held since program time 1000, b was held 10 ms, and the
        // flagged repeat of a is no new press.
        run(log, {{100, true}, {150, true, "b"}, {160, false, "b"}, {200, true, "a", true}}, 1000);
        // Told at 1500, the loss names the held key a with 500 ms held since 1000; in Text the
        // time is padded to 8 places.
        EXPECT_EQ(log.keyboardLost(1500),
                  format == KeyLogFormat::Json
                      ? "{\"time_ms\":1500,\"event\":\"lost\",\"repeat\":false,\"key\":\"a\","
                        "\"keycode\":38,\"vk\":65,\"modifiers\":0,\"held_ms\":500,"
                        "\"gap_ms\":null,\"chatter\":false}\n"
                      : "    1500 ms  lost     a                 keycode  38  vk  65  the window "
                        "lost the keyboard while this key was held (500 ms); its release "
                        "goes elsewhere\n");
        // Nothing is held any more; the lost hold is no hold of the summary.
        EXPECT_EQ(log.keyboardLost(1600), "");
        const std::string press = log.record(eventFor({2000, true}), 1600);
        EXPECT_NE(press.find(format == KeyLogFormat::Json ? "\"event\":\"press\",\"repeat\":false" : "press "),
                  std::string::npos)
            << press;
        EXPECT_NE(log.summary().find("Longest hold: 10 ms, b"), std::string::npos) << log.summary();
    }
}

TEST(KeyLogTest, TheDesktopClockIsFollowedOverItsWrapAround)
{
    KeyLog log(KeyLogFormat::Json, 30);
    // 0x10 lies 32 past 0xFFFFFFF0 once the 32-bit clock wraps, so the release lands at 100 + 32 =
    // 132 with 32 ms held.
    log.record(eventFor({0xFFFFFFF0u, true}), 100);
    const std::string release = log.record(eventFor({0x10u, false}), 100);
    EXPECT_NE(release.find("\"time_ms\":132"), std::string::npos) << release;
    EXPECT_NE(release.find("\"held_ms\":32"), std::string::npos) << release;
}

TEST(KeyLogTest, EventsWithoutADesktopTimeUseWhenTheyWereHandled)
{
    KeyLog log(KeyLogFormat::Json, 30);
    // With desktop time 0, both events take the time passed in, so 175 − 100 gives 75 ms held.
    log.record(eventFor({0, true}), 100);
    const std::string release = log.record(eventFor({0, false}), 175);
    EXPECT_NE(release.find("\"held_ms\":75"), std::string::npos) << release;
}

TEST(KeyLogTest, AReleaseWithoutAPressSeenHasNoHold)
{
    KeyLog log(KeyLogFormat::Json, 30);
    // The key's press was never seen, so the line has no hold and the summary still finds no
    // release.
    const std::string release = log.record(eventFor({100, false}), 100);
    EXPECT_NE(release.find("\"held_ms\":null"), std::string::npos) << release;
    EXPECT_NE(log.summary().find("No key was released"), std::string::npos) << log.summary();
}

TEST(KeyLogTest, KeyNamesAreEscapedInJson)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"quote\"", "\"quote\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"line\nbreak", "\"line\\nbreak\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x1b", "\"\\u001b\""},
        {"\xc3\xa4", "\"\xc3\xa4\""},
    };
    for (const auto& [text, json] : cases)
        EXPECT_EQ(jsonString(text), json);
}

TEST(KeyLogTest, SummaryCountsKeysChatterAndHolds)
{
    KeyLog log(KeyLogFormat::Text, 30);
    // a is pressed at 100, 155 and 203; b at 1300 and 1330 with a flagged repeat at 1310; Shift_L
    // at 2000. That makes 6 presses and 1 repeat over 3 keys. a bounces after gaps of 5 and 3, and
    // b after 10. The longest hold is a's 203 to 1200, 997 ms; the shortest is b's 1300 to 1320,
    // 20 ms, which is also b's one press held under 30 ms.
    run(log, {{100, true},
              {150, false},
              {155, true}, // chatter
              {200, false},
              {203, true}, // chatter
              {1200, false},
              {1300, true, "b"},
              {1310, true, "b", true},
              {1320, false, "b"},
              {1330, true, "b"}, // chatter
              {1400, false, "b"},
              {2000, true, "Shift_L"},
              {2500, false, "Shift_L"}});
    const std::string summary = log.summary();
    EXPECT_NE(summary.find("6 key presses (1 auto-repeat) of 3 different keys."), std::string::npos) << summary;
    // Shift_L never chattered, so no chatter line names it.
    EXPECT_EQ(summary.find("Shift_L (keycode 50):"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Longest hold: 997 ms, a (keycode 38)"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Shortest hold: 20 ms, b (keycode 56)"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Most keys held at once: 1.\n"), std::string::npos) << summary;
    // The summary ends with each key's chatter and the advice for the keyboard.
    const std::string end = "Chatter (pressed again under 30 ms after its release):\n"
                            "  a (keycode 38): 2 bounces, 3 to 5 ms; suggested threshold 7 ms\n"
                            "  b (keycode 56): 1 bounce, 10 ms; 1 press held under 30 ms; suggested threshold 13 ms\n"
                            "Suggested chatter threshold for this keyboard: 13 ms, the largest any key needs.\n";
    ASSERT_GE(summary.size(), end.size());
    EXPECT_EQ(summary.substr(summary.size() - end.size()), end);
}

TEST(KeyLogTest, SummarySaysTheMostKeysHeldAtOnceAndPutsMoreBeforeTheChatter)
{
    KeyLog log(KeyLogFormat::Text, 30);
    // a, b and Shift_L are all down at 140, so the most held is 3; b's repeat and its second
    // release change nothing.
    run(log, {{100, true},
              {120, true, "b"},
              {130, true, "b", true}, // a repeat is no key
              {140, true, "Shift_L"},
              {160, false, "b"},
              {170, false, "b"}, // released twice, counted once
              {180, true, "b"},
              kLost,
              {500, true, "c"}});
    // The text passed to summary goes after the line of most keys held and before the chatter
    // section.
    const std::string summary = log.summary("Keys of the board never pressed (1): Esc.\n");
    EXPECT_NE(summary.find("Most keys held at once: 3.\nKeys of the board never pressed (1): Esc.\nChatter ("),
              std::string::npos)
        << summary;
}

TEST(KeyLogTest, SummaryWithoutChatterSaysNone)
{
    KeyLog log(KeyLogFormat::Text, 45);
    run(log, {{100, true}, {150, false}, {300, true}, {350, false}});
    // A single key gives singular wording, and an empty chatter section ends in none with the
    // threshold of 45 quoted.
    EXPECT_NE(log.summary().find("2 key presses (0 auto-repeats) of 1 key."), std::string::npos) << log.summary();
    EXPECT_NE(log.summary().find("under 45 ms after its release): none."), std::string::npos) << log.summary();
}

TEST(KeyLogTest, ChatterThresholdAcceptsOnlyWholeNumbersFrom1To1000)
{
    // Only plain digits from 1 to 1000 pass. Signs, blanks, units, fractions, zero, values past
    // 1000 and numbers too long for an integer all give nullopt.
    const std::vector<std::pair<const char*, std::optional<int>>> cases = {
        {"1", 1},
        {"30", 30},
        {"1000", 1000},
        {"0", std::nullopt},
        {"1001", std::nullopt},
        {"-5", std::nullopt},
        {"", std::nullopt},
        {"12ms", std::nullopt},
        {"2.5", std::nullopt},
        {" 7", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"+5", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parseChatterMs(text), value) << "'" << text << "'";
}

} // namespace

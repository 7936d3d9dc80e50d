/*
 * Checks the JSON and text reports a KeyMap builds from a short scripted session. shortTest
 * replays key events through keyEvent and runs a stopped rollover test, so every test starts from
 * the same counts. The three tests compare the report's opening fields, single per-key objects and
 * the exact closing rollover and advice block, plus the null values a fresh KeyMap reports.
 */
#include "core/keymap/keymap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Physical key numbers for the keys the session presses. The JSON lists each key under "key" by
// this number.
constexpr PhysicalKey kA = 30, kS = 31, kD = 32, kG = 34, kLeftShift = 42, kMute = 113;

// Presses and releases one key 50 ms apart, which is where each key's "longest_hold_ms": 50 comes
// from. The key code passed is key + 8, so D (32) reports "key_code": 40 and Mute (113) reports
// 121.
void tap(KeyMap& map, PhysicalKey key, uint32_t at, int virtualKey)
{
    map.keyEvent({key, true, false, at, static_cast<uint32_t>(key + 8), virtualKey}, 0);
    map.keyEvent({key, false, false, at + 50, static_cast<uint32_t>(key + 8), virtualKey}, 0);
}

// A short test: D bounced once (8 ms) and was tapped again 60 ms after a release, Left Shift and a key the
// board lacks pressed once, and a rollover test stopped in its first set with S never held with A and G
// pressed unasked.
KeyMap shortTest()
{
    // D's three taps are 1000–1050, 1058–1108 and 1168–1218. The second press comes 8 ms after a
    // release and counts as a bounce under the 30 ms threshold. The third comes 60 ms after a
    // release and is the fastest deliberate re-press.
    KeyMap map;
    map.setLayout("English (US)", {});
    tap(map, kD, 1000, 68);
    tap(map, kD, 1058, 68);
    tap(map, kD, 1168, 68);
    tap(map, kLeftShift, 1500, 16);
    tap(map, kMute, 2000, 0);
    // Inside the rollover test, A and G are both down at 3010, which gives "most_held_at_once": 2.
    // S is pressed last and never released, which leaves "held_now": 1 after stop().
    map.rolloverTest().start();
    map.keyEvent({kA, true, false, 3000, 38, 65}, 0);
    map.keyEvent({kG, true, false, 3010, 42, 71}, 0);
    map.keyEvent({kG, false, false, 3020, 42, 71}, 0);
    map.keyEvent({kA, false, false, 3030, 38, 65}, 0);
    map.keyEvent({kS, true, false, 3040, 39, 83}, 0);
    map.rolloverTest().stop();
    return map;
}

TEST(KeyMapJsonTest, StartsWithTheBoardLayoutKeyboardAndCounts)
{
    // The quotes in the keyboard name must come out escaped as \" in the JSON string. rfind with
    // position 0 can only match at the start, so comparing its result with 0 checks a prefix.
    const std::string json = shortTest().jsonReport("AT \"Set 2\" keyboard");
    EXPECT_EQ(json.rfind("{\n"
                         "  \"board\": \"ANSI\",\n"
                         "  \"board_keys\": 104,\n"
                         "  \"layout\": \"English (US)\",\n"
                         "  \"keyboard\": \"AT \\\"Set 2\\\" keyboard\",\n"
                         "  \"chatter_threshold_ms\": 30,\n"
                         "  \"tried\": 5,\n"
                         "  \"held_now\": 1,\n"
                         "  \"most_held_at_once\": 2,\n"
                         "  \"keys\": [\n"
                         "    {\"key\": 1, \"name\": \"Esc\", \"on_board\": true, \"state\": \"not tried\", "
                         "\"presses\": 0},\n",
                         0),
              0u)
        << json;
    // A KeyMap with no layout set and no keyboard name given reports both fields as null rather
    // than leaving them out.
    EXPECT_NE(KeyMap().jsonReport().find("  \"layout\": null,\n  \"keyboard\": null,\n"), std::string::npos);
    // The text report names the keyboard where it is known.
    EXPECT_NE(shortTest().report("USB Keyboard").find("\nLayout: English (US)\nKeyboard: USB Keyboard\n"),
              std::string::npos);
    // Without a keyboard name, the text report has no Keyboard line at all.
    EXPECT_EQ(shortTest().report().find("Keyboard:"), std::string::npos);
}

TEST(KeyMapJsonTest, GivesEachKeyItsCodesPressesChatterAndAdvice)
{
    const std::string json = shortTest().jsonReport();
    EXPECT_NE(
        json.find("\n    {\"key\": 32, \"name\": \"D\", \"on_board\": true, \"state\": \"chatter\", \"key_code\": "
                  "40, \"virtual_key\": 68, \"side\": null, \"presses\": 3, \"longest_hold_ms\": 50, "
                  "\"bounces\": 1, \"shortest_bounce_ms\": 8, \"longest_bounce_ms\": 8, "
                  "\"fastest_deliberate_ms\": 60, \"short_presses\": 0, \"advice\": \"threshold\", "
                  "\"suggested_threshold_ms\": 10, \"chatter\": \"1 bounce, 8 ms; fastest deliberate re-press "
                  "60 ms; suggested threshold 10 ms\"},\n"),
        std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"key\": 42, \"name\": \"Left Shift\", \"on_board\": true, \"state\": \"tried\", "
                        "\"key_code\": 50, \"virtual_key\": 16, \"side\": \"left\", \"presses\": 1, "),
              std::string::npos);
    // A key the board lacks comes last, with its codes and no virtual-key code.
    EXPECT_NE(json.find("{\"key\": 113, \"name\": \"Mute\", \"on_board\": false, \"state\": \"tried\", \"key_code\": "
                        "121, \"virtual_key\": null, \"side\": null, \"presses\": 1, \"longest_hold_ms\": 50, "
                        "\"bounces\": 0, \"shortest_bounce_ms\": null, \"longest_bounce_ms\": null, "
                        "\"fastest_deliberate_ms\": null, \"short_presses\": 0, \"advice\": \"none\", "
                        "\"suggested_threshold_ms\": null, \"chatter\": \"no bounce\"}\n  ],\n"),
              std::string::npos);
    // With scan codes switched on, D's code 40 is reported under "scan_code" instead of
    // "key_code".
    KeyMap scanCodes = shortTest();
    scanCodes.setScanCodes(true);
    EXPECT_NE(scanCodes.jsonReport().find("\"scan_code\": 40, "), std::string::npos);
}

TEST(KeyMapJsonTest, EndsWithTheRolloverResultsAndTheKeyboardsAdvice)
{
    const std::string json = shortTest().jsonReport();
    const std::string tail =
        "  \"rollover\": {\n"
        "    \"running\": false,\n"
        "    \"grade\": \"Less than 8-key rollover: 8 keys: S, D, F, J, K, L, ; blocked, G phantom; no smaller set "
        "was tried\",\n"
        "    \"sets\": [\n"
        "      {\"name\": \"home row\", \"size\": 8, \"result\": \"failed\", \"asked\": [{\"key\": 30, \"name\": "
        "\"A\"}, {\"key\": 31, \"name\": \"S\"}, {\"key\": 32, \"name\": \"D\"}, {\"key\": 33, \"name\": \"F\"}, "
        "{\"key\": 36, \"name\": \"J\"}, {\"key\": 37, \"name\": \"K\"}, {\"key\": 38, \"name\": \"L\"}, {\"key\": "
        "39, \"name\": \";\"}], \"arrived\": [{\"key\": 30, \"name\": \"A\"}], \"blocked\": [{\"key\": 31, "
        "\"name\": \"S\"}, {\"key\": 32, \"name\": \"D\"}, {\"key\": 33, \"name\": \"F\"}, {\"key\": 36, \"name\": "
        "\"J\"}, {\"key\": 37, \"name\": \"K\"}, {\"key\": 38, \"name\": \"L\"}, {\"key\": 39, \"name\": \";\"}], "
        "\"phantom\": [{\"key\": 34, \"name\": \"G\"}]}\n"
        "    ]\n"
        "  },\n"
        "  \"advice\": {\"threshold_ms\": 10, \"repair\": [], \"text\": \"Suggested chatter threshold for this "
        "keyboard: 10 ms, the largest any key needs.\"}\n"
        "}\n";
    // Guards the substr below, which would throw if the report were shorter than the expected
    // tail.
    ASSERT_GE(json.size(), tail.size());
    EXPECT_EQ(json.substr(json.size() - tail.size()), tail);
    // When no rollover test was ever started, the whole rollover field is null.
    EXPECT_NE(KeyMap().jsonReport().find("\n  \"rollover\": null,\n"), std::string::npos);
}

} // namespace

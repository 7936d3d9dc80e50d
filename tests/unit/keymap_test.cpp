/*
 * Tests KeyMap, which follows each physical key of a drawn keyboard through the window's events,
 * along with the board and scan-code tables it uses. run feeds steps as KeyMapEvent values
 * received at program time 1000, and a test then reads per-key state, counts, lines or the full
 * report. Desktop times are tied to program time at the first event, and tick checks held keys
 * against kStuckMs in program time. Keys off the chosen board are kept apart as other keys;
 * setBoard moves keys between the two sets with their history, and reset clears the history but
 * keeps the board.
 */
#include "core/keymap/keymap.h"
#include "core/keymap/scancodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr PhysicalKey kA = 30;
constexpr PhysicalKey kQ = 16;
constexpr PhysicalKey kMute = 113;
constexpr PhysicalKey kLess = 86;

// A step of a key sequence: press or release a key at a desktop time.
struct Step
{
    uint32_t at;
    bool press;
    PhysicalKey key = kA;
    bool repeat = false;
    bool lost = false; // instead of a key: the window loses the keyboard
};

constexpr Step kLost{0, false, kA, false, true};

void run(KeyMap& map, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        if (step.lost)
            map.keyboardLost();
        else
            map.keyEvent({step.key, step.press, step.repeat, step.at, static_cast<uint32_t>(step.key + 8)}, 1000);
    }
}

struct StateCase
{
    const char* name;
    std::vector<Step> steps;
    int64_t tickAt; // program time of a stuck check after the steps; 0 for none
    KeyState state;
    int presses;
    int chatters;
};

class KeyMapStateTest : public testing::TestWithParam<StateCase>
{
};

TEST_P(KeyMapStateTest, FollowsPressesReleasesRepeatsAndTime)
{
    // In these cases desktop 5000 stands at program time 1000, so a tick at 1000 + kStuckMs marks
    // a still-held key Stuck, and a tick 1 ms earlier leaves it Held. A re-press 5 ms after the
    // key's release counts one chatter, while one 100 ms later is a double tap. A release without
    // a press leaves the key untried. After a loss the key is no longer held, so later repeats
    // make it neither held nor stuck, but an unflagged press counts as a second press.
    const StateCase& c = GetParam();
    KeyMap map;
    run(map, c.steps);
    // A tickAt of 0 means no stuck check is made.
    if (c.tickAt != 0)
        map.tick(c.tickAt);
    EXPECT_EQ(map.state(kA), c.state);
    EXPECT_EQ(map.presses(kA), c.presses);
    EXPECT_EQ(map.chatters(kA), c.chatters);
}

// Desktop times start at 5000; the first event is taken to have come at program time 1000.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyMapStateTest,
    testing::Values(
        StateCase{"untouched", {}, 0, KeyState::NotTried, 0, 0},
        StateCase{"held", {{5000, true}}, 0, KeyState::Held, 1, 0},
        StateCase{"pressed_and_released", {{5000, true}, {5080, false}}, 0, KeyState::Tried, 1, 0},
        StateCase{
            "auto_repeat_is_no_press",
            {{5000, true}, {5500, true, kA, true}, {5530, false, kA, true}, {5530, true, kA, true}, {5600, false}},
            0,
            KeyState::Tried,
            1,
            0},
        StateCase{
            "unflagged_repeat_of_a_held_key", {{5000, true}, {5500, true}, {5600, false}}, 0, KeyState::Tried, 1, 0},
        StateCase{"bounce_is_chatter",
                  {{5000, true}, {5060, false}, {5065, true}, {5120, false}},
                  0,
                  KeyState::Chatter,
                  2,
                  1},
        StateCase{
            "double_tap_is_not", {{5000, true}, {5060, false}, {5160, true}, {5220, false}}, 0, KeyState::Tried, 2, 0},
        StateCase{"held_past_the_stuck_time", {{5000, true}}, 1000 + kStuckMs, KeyState::Stuck, 1, 0},
        StateCase{"held_not_yet_stuck", {{5000, true}}, 1000 + kStuckMs - 1, KeyState::Held, 1, 0},
        StateCase{"released_after_sticking",
                  {{5000, true}, {5000 + kStuckMs + 10, false}},
                  1000 + kStuckMs,
                  KeyState::Tried,
                  1,
                  0},
        StateCase{"release_without_press", {{5000, false}}, 0, KeyState::NotTried, 0, 0},
        // Its release went elsewhere: not held, never stuck, and the repeats still sent are not its own.
        StateCase{"lost_while_held_and_repeated_after",
                  {{5000, true}, kLost, {5000, true, kA, true}, {5600, true, kA, true}},
                  1000 + kStuckMs,
                  KeyState::Tried,
                  1,
                  0},
        StateCase{"pressed_again_after_the_loss",
                  {{5000, true}, kLost, {5500, true, kA, true}, {5510, true}, {6000, true, kA, true}},
                  0,
                  KeyState::Held,
                  2,
                  0}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST(KeyMapTest, StuckIsShownWhileHeldAndCounted)
{
    KeyMap map;
    run(map, {{5000, true}});
    // tick returns true only on the call where a key first becomes stuck, and false on later calls
    // while it stays stuck.
    EXPECT_FALSE(map.tick(1000 + kStuckMs - 1));
    EXPECT_TRUE(map.tick(1000 + kStuckMs));
    EXPECT_FALSE(map.tick(1000 + kStuckMs + 500)) << "told once";
    // A key that is stuck still counts as tried.
    EXPECT_EQ(map.countLine(), "1 of 104 keys tried, 0 chattered, 1 stuck");
}

TEST(KeyMapTest, CountsBoardKeysAndKeepsOtherKeysApart)
{
    KeyMap map;
    // On the default ANSI board of 104 keys, a and q count as tried, and q's re-press 5 ms after
    // its release counts as a chatter. Mute and kLess are off that board, so they are listed as
    // other keys in the order pressed.
    run(map, {{1, true, kA},
              {2, false, kA},
              {3, true, kMute},
              {4, false, kMute},
              {5, true, kLess},
              {6, false, kLess},
              {10, true, kQ},
              {20, false, kQ},
              {25, true, kQ},
              {40, false, kQ}});
    EXPECT_EQ(map.countLine(), "2 of 104 keys tried, 1 chattered, 0 stuck");
    EXPECT_EQ(map.otherKeys(), (std::vector<PhysicalKey>{kMute, kLess}));
    // Switching to ISO brings kLess onto the board together with its earlier press, so it now
    // counts as tried.
    map.setBoard(Board::Iso);
    EXPECT_EQ(map.countLine(), "3 of 105 keys tried, 1 chattered, 0 stuck") << "the ISO board has the key left of Z";
    EXPECT_EQ(map.otherKeys(), std::vector<PhysicalKey>{kMute});
    // reset clears counts and other keys but keeps the ISO board, so the total stays at 105.
    map.reset();
    EXPECT_EQ(map.countLine(), "0 of 105 keys tried, 0 chattered, 0 stuck");
    EXPECT_TRUE(map.otherKeys().empty());
}

TEST(KeyMapTest, EveryKeyOfABoardPressedTriesThemAll)
{
    for (const Board board : kBoards) {
        KeyMap map;
        map.setBoard(board);
        uint32_t time = 1;
        for (const BoardKey& key : boardKeys(board))
            run(map, {{time, true, key.key}, {time + 50, false, key.key}}), time += 100;
        const std::string total = std::to_string(boardKeys(board).size());
        EXPECT_EQ(map.countLine(), total + " of " + total + " keys tried, 0 chattered, 0 stuck");
        EXPECT_TRUE(map.neverPressed().empty());
    }
}

TEST(KeyMapTest, CaptionsComeFromTheLayoutForTypingKeysOnly)
{
    KeyMap map;
    // The layout gives captions to typing keys only; a named key such as 1 keeps its own name, and
    // an unknown key falls back to Key followed by its number.
    map.setLayout("French", {{kQ, "A"}, {kA, "Q"}, {1, "Escape?"}});
    EXPECT_EQ(map.caption(kQ), "A");
    EXPECT_EQ(map.caption(kA), "Q");
    EXPECT_EQ(map.caption(1), "Esc") << "a named key keeps its name";
    EXPECT_EQ(map.keyName(42), "Left Shift");
    EXPECT_EQ(map.keyName(54), "Right Shift");
    EXPECT_EQ(map.keyName(71), "Keypad 7");
    EXPECT_EQ(map.keyName(190), "F20");
    EXPECT_EQ(map.keyName(600), "Key 600");
}

TEST(KeyMapTest, ReportsAShortTest)
{
    KeyMap map(30);
    map.setLayout("English (US)", {});
    // Threshold 30: a bounces 5 ms after its release at 1120, its holds are 120 and 55 ms, Q holds
    // 400 and Mute holds 10. Mute is off the ANSI board, so it is reported among other keys with
    // key code 113 + 8 = 121.
    run(map, {{1000, true, kA},
              {1120, false, kA},
              {1125, true, kA},
              {1180, false, kA},
              {2000, true, kQ},
              {2400, false, kQ},
              {3000, true, kMute},
              {3010, false, kMute}});
    map.setBoard(Board::Ansi);
    const std::string report = map.report();
    const std::vector<std::string> expected = {
        "Lumitap key map\nBoard: ANSI (104 keys)\nLayout: English (US)\n2 of 104 keys tried, 1 chattered, 0 stuck.\n"
        "Held now: 0 keys, most at once: 1.\n\n",
        "Keys tried (2): Q, A.\n",
        "Keys not tried (102): Esc, F1, F2, ",
        "Keys that chattered (pressed again under 30 ms after their release):\n"
        "  A: 2 presses, 1 bounce, 5 ms; suggested threshold 7 ms\n"
        "Suggested chatter threshold for this keyboard: 7 ms, the largest any key needs.\n"
        "Keys stuck now (held 5 s or longer): none.\n",
        "Longest holds:\n  Q: 400 ms\n  A: 120 ms\n  Mute: 10 ms\n",
        "Other keys pressed: Mute (key code 121, no virtual-key code).\n"};
    for (const std::string& part : expected)
        EXPECT_NE(report.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << report;
    // keyDetails joins one key's counts and codes; kLess, which is off this board and was never
    // pressed, reads as not tried.
    EXPECT_EQ(map.keyDetails(kA),
              "A: 2 presses; 1 bounce, 5 ms; suggested threshold 7 ms\nkey code 38, no virtual-key code");
    EXPECT_EQ(map.keyDetails(kLess), "<: not tried") << "the key left of Z, which the ANSI board lacks";
    EXPECT_EQ(map.neverPressedSummary().rfind("Keys of the ANSI (104 keys) board never pressed (102): Esc, F1, ", 0),
              0u);
}

struct RolloverCase
{
    const char* name;
    std::vector<Step> steps;
    int held;
    int most;
};

class KeyMapRolloverTest : public testing::TestWithParam<RolloverCase>
{
};

TEST_P(KeyMapRolloverTest, CountsKeysDownNotEvents)
{
    const RolloverCase& c = GetParam();
    KeyMap map;
    run(map, c.steps);
    EXPECT_EQ(map.heldNow(), c.held);
    EXPECT_EQ(map.mostHeld(), c.most);
    // One key takes the singular, and reset brings both counts back to 0.
    const std::string line = "Held now: " + std::to_string(c.held) + (c.held == 1 ? " key" : " keys") +
                             ", most at once: " + std::to_string(c.most);
    EXPECT_EQ(map.heldLine(), line);
    map.reset();
    EXPECT_EQ(map.heldLine(), "Held now: 0 keys, most at once: 0");
}

constexpr PhysicalKey kS = 31;
constexpr PhysicalKey kD = 32;

// Held counts keys that are down, not events. A repeat of a key already down adds nothing, whether
// flagged or not; so do a second release and a release without a press. A key whose first event is
// a repeat counts as down, and after a loss, repeats don't make a key held again.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyMapRolloverTest,
    testing::Values(
        RolloverCase{"nothing", {}, 0, 0},
        RolloverCase{"three_held", {{1, true, kA}, {2, true, kQ}, {3, true, kS}}, 3, 3},
        RolloverCase{"released_in_any_order",
                     {{1, true, kA}, {2, true, kQ}, {3, true, kS}, {4, false, kQ}, {5, true, kD}, {6, false, kA}},
                     2,
                     3},
        RolloverCase{"auto_repeats_flagged_or_not_are_no_keys",
                     {{1, true, kA},
                      {500, true, kA, true},
                      {530, false, kA, true},
                      {530, true, kA, true},
                      {560, true, kA},
                      {600, true, kQ}},
                     2,
                     2},
        RolloverCase{
            "a_release_twice_counts_once", {{1, true, kA}, {2, true, kQ}, {3, false, kA}, {4, false, kA}}, 1, 2},
        RolloverCase{"a_release_without_its_press", {{1, false, kA}}, 0, 0},
        // Held before the window had the keyboard: its first event is a repeat, and it is down.
        RolloverCase{"held_since_before", {{1, true, kA, true}, {2, true, kQ}}, 2, 2},
        RolloverCase{"a_lost_keyboard_lets_go_of_every_key",
                     {{1, true, kA}, {2, true, kQ}, kLost, {500, true, kA, true}, {530, true, kQ, true}},
                     0,
                     2},
        RolloverCase{"keys_pressed_again_after_the_loss",
                     {{1, true, kA}, {2, true, kQ}, kLost, {500, true, kA, true}, {600, false, kA}, {700, true, kS}},
                     1,
                     2}),
    [](const testing::TestParamInfo<RolloverCase>& info) { return std::string(info.param.name); });

struct LastKeyCase
{
    const char* name;
    std::vector<KeyMapEvent> events;
    bool scanCodes;
    const char* line;
};

class KeyMapLastKeyTest : public testing::TestWithParam<LastKeyCase>
{
};

TEST_P(KeyMapLastKeyTest, ShowsTheLastKeyPressedWithItsCodesAndSide)
{
    const LastKeyCase& c = GetParam();
    KeyMap map;
    map.setScanCodes(c.scanCodes);
    for (const KeyMapEvent& event : c.events)
        map.keyEvent(event, 1000);
    EXPECT_EQ(map.lastKeyLine(), c.line);
}

// The fields here are key, press, repeat, desktop time, native code and virtual-key code. With
// scan codes on, the native code shows as a hex scan code, a virtual-key code of 0 reads as none,
// and Shift and Ctrl show their side.
INSTANTIATE_TEST_SUITE_P(Keys, KeyMapLastKeyTest,
                         testing::Values(LastKeyCase{"none_yet", {}, false, "Last key: none yet"},
                                         LastKeyCase{"a_letter",
                                                     {{kA, true, false, 1, 38, 65}},
                                                     false,
                                                     "Last key: A, key code 38, virtual-key code 65"},
                                         LastKeyCase{"left_shift",
                                                     {{42, true, false, 1, 50, 16}, {42, false, false, 2, 50, 16}},
                                                     false,
                                                     "Last key: Shift (left), key code 50, virtual-key code 16"},
                                         LastKeyCase{"right_ctrl_by_its_scan_code",
                                                     {{97, true, false, 1, 0x11D, 17}},
                                                     true,
                                                     "Last key: Ctrl (right), scan code 0x11D, virtual-key code 17"},
                                         LastKeyCase{"f20_off_the_board",
                                                     {{190, true, false, 1, 198, 131}},
                                                     false,
                                                     "Last key: F20, key code 198, virtual-key code 131"},
                                         LastKeyCase{"a_vendor_key_without_a_virtual_key",
                                                     {{600, true, false, 1, 608, 0}},
                                                     false,
                                                     "Last key: Key 600, key code 608, no virtual-key code"},
                                         // Another key's auto-repeat and releases leave the last key pressed.
                                         LastKeyCase{"repeats_and_releases_are_no_new_key",
                                                     {{kA, true, false, 1, 38, 65},
                                                      {kQ, true, false, 2, 24, 81},
                                                      {kA, true, true, 500, 38, 65},
                                                      {kQ, false, false, 600, 24, 81}},
                                                     false,
                                                     "Last key: Q, key code 24, virtual-key code 81"}),
                         [](const testing::TestParamInfo<LastKeyCase>& info) { return std::string(info.param.name); });

TEST(KeyMapTest, OtherKeysAreReportedWithTheirCodes)
{
    KeyMap map;
    // F20 and kLess, both off the ANSI board, are reported with their codes in the order pressed.
    map.keyEvent({190, true, false, 1, 198, 131}, 1000);
    map.keyEvent({190, false, false, 60, 198, 131}, 1000);
    map.keyEvent({kLess, true, false, 100, 94, 226}, 1000);
    EXPECT_NE(
        map.report().find("Other keys pressed: F20 (key code 198, virtual-key code 131), < (key code 94, virtual-key "
                          "code 226).\n"),
        std::string::npos)
        << map.report();
}

TEST(BoardLayoutTest, EveryKeyHasOnePlaceAndOneIdAndNoneOverlap)
{
    const std::pair<Board, size_t> sizes[] = {{Board::Ansi, 104}, {Board::Iso, 105}, {Board::Jis, 109}};
    for (const auto& [board, size] : sizes) {
        const std::vector<BoardKey>& keys = boardKeys(board);
        EXPECT_EQ(keys.size(), size) << boardName(board);
        std::set<PhysicalKey> ids;
        for (size_t i = 0; i < keys.size(); ++i) {
            const BoardKey& a = keys[i];
            EXPECT_TRUE(ids.insert(a.key).second) << boardName(board) << ": key " << a.key << " twice";
            EXPECT_GT(a.key, 0);
            EXPECT_GE(a.x, 0);
            EXPECT_GE(a.y, 0);
            EXPECT_LE(a.x + a.width, kBoardWidth);
            EXPECT_LE(a.y + a.height, kBoardHeight);
            // A caption starting with Key is the fallback for an unnamed key, so every drawn key
            // must have a real caption.
            EXPECT_NE(usCaption(a.key).rfind("Key ", 0), 0u) << "key " << a.key << " has no caption";
            for (size_t j = i + 1; j < keys.size(); ++j) {
                const BoardKey& b = keys[j];
                // Two rectangles are apart when one ends at or before the other begins on either
                // axis, so keys whose edges touch still count as apart.
                const bool apart =
                    a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << boardName(board) << ": keys " << a.key << " and " << b.key << " overlap";
            }
        }
    }
}

TEST(BoardLayoutTest, TheLayoutPicksItsBoard)
{
    const std::pair<const char*, Board> cases[] = {{"English (US)", Board::Ansi},
                                                   {"English (US, intl., with dead keys)", Board::Ansi},
                                                   {"French", Board::Iso},
                                                   {"German", Board::Iso},
                                                   {"English (UK)", Board::Iso},
                                                   {"Japanese", Board::Jis},
                                                   {"", Board::Ansi}};
    // An empty layout name also picks ANSI.
    for (const auto& [name, board] : cases)
        EXPECT_EQ(boardForLayout(name), board) << name;
}

TEST(ScanCodeTest, EveryDrawnKeyGoesThereAndBack)
{
    // Each key drawn on any board needs a nonzero scan code that maps back to the same physical
    // key.
    for (const Board board : kBoards) {
        for (const BoardKey& key : boardKeys(board)) {
            const uint32_t scan = scanCodeFromPhysicalKey(key.key);
            EXPECT_NE(scan, 0u) << "key " << key.key;
            EXPECT_EQ(physicalKeyFromScanCode(scan), key.key) << "scan code " << scan;
        }
    }
    const std::pair<uint32_t, PhysicalKey> known[] = {
        {0x1E, kA}, {0xE01C, 96}, {0xE05B, 125}, {0x45, 69}, {kPauseScanCode, 119}, {0x7D, 124}, {0xE020, kMute}};
    for (const auto& [scan, key] : known)
        EXPECT_EQ(physicalKeyFromScanCode(scan), key) << scan;
    // A scan code that belongs to no key maps to 0.
    EXPECT_EQ(physicalKeyFromScanCode(0xE0FF), 0);
}

} // namespace

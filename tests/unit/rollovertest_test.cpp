/*
 * Drives a KeyMap's rollover test with scripted key streams and checks three things: the sets it
 * offers, what each set's result records, and how the grade, report and instructions are worded.
 * feed turns short step strings into keyEvent, keyboardLost, next and stop calls with rising
 * times. holdWhole and holdOn build the stream of a keyboard that reports all of a set's keys, or
 * only its first few. Each test starts the rollover test on a fresh map, feeds steps, then reads
 * results, grade lines or report text.
 */
#include "core/keymap/keymap.h"
#include "core/keymap/rollovertest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::map<std::string, PhysicalKey>& keyCodes()
{
    // The captions the tests use, with their key codes; at() throws std::out_of_range for a name
    // left out here, failing the test.
    static const std::map<std::string, PhysicalKey> codes = {
        {"Q", 16},    {"W", 17},     {"E", 18},       {"R", 19},  {"U", 22},  {"I", 23},     {"O", 24},
        {"P", 25},    {"A", 30},     {"S", 31},       {"D", 32},  {"F", 33},  {"G", 34},     {"J", 36},
        {"K", 37},    {"L", 38},     {";", 39},       {"V", 47},  {"N", 49},  {"Space", 57}, {"Shift", 42},
        {"Ctrl", 29}, {"Enter", 28}, {"KpEnter", 96}, {"Esc", 1}, {"Tab", 15}};
    return codes;
}

PhysicalKey code(const std::string& name)
{
    return keyCodes().at(name);
}

// A made-up event stream: "+A" presses A, "-A" releases it, "lost" is the window losing the keyboard,
// "next" and "stop" are the map's Next and Stop buttons.
void feed(KeyMap& map, const std::vector<std::string>& steps)
{
    // Each step comes 40 ms after the one before, from 1040 on, so events always arrive in rising
    // time.
    uint32_t at = 1000;
    for (const std::string& step : steps) {
        at += 40;
        if (step == "lost")
            map.keyboardLost();
        else if (step == "next")
            map.rolloverTest().next();
        else if (step == "stop")
            map.rolloverTest().stop();
        else
            map.keyEvent({code(step.substr(1)), step[0] == '+', false, at, 0u, 0}, at);
    }
}

// Every key of the set pressed in order, all let go, then Enter.
std::vector<std::string> holdWhole(const RolloverSet& set)
{
    std::vector<std::string> steps;
    // Relies on usCaption giving names keyCodes lists, since feed looks each step up there.
    for (const PhysicalKey key : set.keys)
        steps.push_back("+" + usCaption(key));
    for (const PhysicalKey key : set.keys)
        steps.push_back("-" + usCaption(key));
    // Enter ends the set and moves the test on.
    steps.insert(steps.end(), {"+Enter", "-Enter"});
    return steps;
}

// As a keyboard that reports at most `most` keys at once sends the set held whole.
std::vector<std::string> holdOn(const RolloverSet& set, size_t most)
{
    std::vector<std::string> steps;
    // A keyboard reporting 6 keys sends only the first 6 of the 8 home-row keys, so L and ; never
    // come. A set no larger than most goes whole.
    const size_t sent = std::min(most, set.keys.size());
    for (size_t i = 0; i < sent; ++i)
        steps.push_back("+" + usCaption(set.keys[i]));
    for (size_t i = 0; i < sent; ++i)
        steps.push_back("-" + usCaption(set.keys[i]));
    steps.insert(steps.end(), {"+Enter", "-Enter"});
    return steps;
}

// A case's sentence as a test name.
std::string testName(const char* sentence)
{
    std::string name;
    for (const char* c = sentence; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

std::string names(const std::vector<PhysicalKey>& keys)
{
    std::string text;
    for (const PhysicalKey key : keys)
        text += (text.empty() ? "" : " ") + usCaption(key);
    return text;
}

TEST(RolloverSetsTest, AreTheHomeRowTheGamingSetAndASweepOfTwoToTenKeysNoneHoldingAKeyThatMovesOn)
{
    const auto& sets = rolloverSets();
    ASSERT_EQ(sets.size(), 11u);
    EXPECT_EQ(names(sets[0].keys), "A S D F J K L ;");
    EXPECT_EQ(names(sets[1].keys), "W A S D Shift Space Ctrl");
    EXPECT_EQ(sets[1].keys[4], code("Shift"));
    EXPECT_EQ(sets[1].keys[6], code("Ctrl"));
    EXPECT_EQ(names(sets[2].keys), "Q W");
    EXPECT_EQ(names(sets[10].keys), "Q W E R U I O P V N");
    // From index 2 on, the index equals the key count: sets[2] holds 2 keys and sets[10] holds 10.
    for (size_t i = 2; i < sets.size(); ++i) {
        EXPECT_EQ(sets[i].keys.size(), i);
        EXPECT_EQ(rolloverSetTitle(sets[i]), "Sweep, " + std::to_string(i) + " keys");
    }
    for (const RolloverSet& set : sets) {
        // Enter, keypad Enter and Esc move the test on or end it, so a set holding one could not
        // be held whole.
        for (const char* mover : {"Enter", "KpEnter", "Esc"})
            EXPECT_EQ(std::count(set.keys.begin(), set.keys.end(), code(mover)), 0) << set.name;
    }
}

// A stream on the home row with the three key lists its result should hold, each written as
// names() prints it.
struct SetCase
{
    const char* name;
    std::vector<std::string> steps; // on the home row, the first set
    std::string arrived;
    std::string blocked;
    std::string phantom;
};

void PrintTo(const SetCase& c, std::ostream* os)
{
    *os << c.name;
}

class RolloverSetResultTest : public testing::TestWithParam<SetCase>
{
};

TEST_P(RolloverSetResultTest, SaysWhatArrivedWhatWasBlockedAndWhatCameUnasked)
{
    const SetCase& c = GetParam();
    KeyMap map;
    map.rolloverTest().start();
    feed(map, c.steps);
    // Enter closes the home row; in the last case the set is still held when it comes.
    feed(map, {"+Enter", "-Enter"});
    const RolloverTest& test = map.rolloverTest();
    // Only the first set has ended, so exactly one result exists.
    ASSERT_EQ(test.results().size(), 1u);
    const RolloverResult& result = test.results()[0];
    EXPECT_EQ(names(result.arrived), c.arrived);
    EXPECT_EQ(names(result.blocked), c.blocked);
    EXPECT_EQ(names(result.phantom), c.phantom);
    EXPECT_EQ(test.currentIndex(), 1u) << "Enter moved on to the gaming set";
}

// In the fourth stream at most A, S, D, F and ; are down together, once ; is pressed again, so
// those five arrive. In the lost stream A S D F count as up after "lost", so J K L ; form a new
// group of four rather than joining them.
INSTANTIATE_TEST_SUITE_P(
    Streams, RolloverSetResultTest,
    testing::Values(
        SetCase{"every key held together arrives whole",
                {"+A", "+S", "+D", "+F", "+J", "+K", "+L", "+;", "-A", "-S", "-D", "-F", "-J", "-K", "-L", "-;"},
                "A S D F J K L ;",
                "",
                ""},
        SetCase{"a key that never came while the others were held is blocked",
                {"+A", "+S", "+D", "+F", "+J", "+K", "+L", "-A", "-S", "-D", "-F", "-J", "-K", "-L"},
                "A S D F J K L",
                ";",
                ""},
        SetCase{"a key that came only after the others were let go is blocked too",
                {"+A", "+S", "+D", "+F", "+J", "+K", "+L", "-A", "-S", "-D", "-F", "-J", "-K", "-L", "+;", "-;"},
                "A S D F J K L",
                ";",
                ""},
        SetCase{"the most held together counts, not the order they came in",
                {"+;", "+A", "-;", "+S", "+D", "+;", "+F", "-A", "-S", "-D", "-F", "-;"},
                "A S D F ;",
                "J K L",
                ""},
        SetCase{"a key not asked for that comes while the set is held is a phantom",
                {"+A", "+S", "+D", "+F", "+J", "+K", "+L", "+;", "+G", "-G",
                 "+G", "-G", "-A", "-S", "-D", "-F", "-J", "-K", "-L", "-;"},
                "A S D F J K L ;",
                "",
                "G"},
        SetCase{"a key not asked for with none of the set held is the user's, no phantom",
                {"+G", "-G", "+A", "+S", "+D", "+F", "+J", "+K", "+L",   "+;",
                 "-A", "-S", "-D", "-F", "-J", "-K", "-L", "-;", "+Tab", "-Tab"},
                "A S D F J K L ;",
                "",
                ""},
        SetCase{"keys held when the window lost the keyboard are up: pressed again they start over",
                {"+A", "+S", "+D", "+F", "lost", "+J", "+K", "+L", "+;", "-J", "-K", "-L", "-;"},
                "A S D F",
                "J K L ;",
                ""},
        SetCase{"Enter pressed with the set still held moves on and is no phantom",
                {"+A", "+S", "+D", "+F", "+J", "+K", "+L", "+;"},
                "A S D F J K L ;",
                "",
                ""}),
    [](const testing::TestParamInfo<SetCase>& info) { return testName(info.param.name); });

// The most keys a keyboard reports for each set in turn, plus the grade and failed lines the test
// should then give.
struct GradeCase
{
    const char* name;
    // How each set is held: the most keys the keyboard reports at once; 0 skips the set.
    std::vector<size_t> most;
    std::vector<std::string> extra; // more steps after the sets
    std::string grade;
    std::vector<std::string> failed;
};

void PrintTo(const GradeCase& c, std::ostream* os)
{
    *os << c.name;
}

class RolloverGradeTest : public testing::TestWithParam<GradeCase>
{
};

TEST_P(RolloverGradeTest, GivesTheRolloverEverySetUpToItArrivedWholeAndTheFirstThatFailed)
{
    const GradeCase& c = GetParam();
    KeyMap map;
    map.rolloverTest().start();
    // Each set gets its own stream: 0 presses Next to skip it; otherwise holdOn ends it with
    // Enter, which moves to the next set.
    for (size_t i = 0; i < c.most.size(); ++i)
        feed(map, c.most[i] == 0 ? std::vector<std::string>{"next"} : holdOn(rolloverSets()[i], c.most[i]));
    feed(map, c.extra);
    // Every case ends the test, whether by passing the last set, by Esc, or by stop.
    EXPECT_FALSE(map.rolloverTest().running());
    // Lines use the map's key names, so "Ctrl" from usCaption shows as "Left Ctrl" in the expected
    // text.
    const auto name = [&](PhysicalKey key) { return map.keyName(key); };
    EXPECT_EQ(map.rolloverTest().gradeLine(name), c.grade);
    EXPECT_EQ(map.rolloverTest().failedLines(name), c.failed);
}

// At least as large as the biggest set, so holdOn sends every key of any set.
constexpr size_t kAll = 10;

// As the cases show, the grade names the largest size up to which every tried set arrived whole,
// then the smallest size that failed. With six at once, sweeps of 2 to 6 pass and the 7-key gaming
// set is the first failure, though the 8-key home row failed too. Skipped sets count neither way.
INSTANTIATE_TEST_SUITE_P(
    Keyboards, RolloverGradeTest,
    testing::Values(GradeCase{"every set whole",
                              std::vector<size_t>(11, kAll),
                              {},
                              "n-key rollover: every set tried (up to 10) arrived whole",
                              {}},
                    GradeCase{"a keyboard of six keys at once",
                              std::vector<size_t>(11, 6),
                              {},
                              "6-key rollover: every set of up to 6 arrived whole; 7 keys: Left Ctrl blocked",
                              {"Home row, 8 keys (A S D F J K L ;): L, ; blocked",
                               "Gaming set, 7 keys (W A S D Left Shift Space Left Ctrl): Left Ctrl blocked",
                               "Sweep, 7 keys (Q W E R U I O): O blocked",
                               "Sweep, 8 keys (Q W E R U I O P): O, P blocked",
                               "Sweep, 9 keys (Q W E R U I O P V): O, P, V blocked",
                               "Sweep, 10 keys (Q W E R U I O P V N): O, P, V, N blocked"}},
                    GradeCase{"stopped after the sweep of four, the first two skipped",
                              {0, 0, kAll, kAll, kAll},
                              {"+Esc", "-Esc"},
                              "At least 4-key rollover: every set tried (up to 4) arrived whole",
                              {}},
                    GradeCase{"a ghost key while three are held",
                              {0, 0, kAll},
                              {"+Q", "+W", "+E", "+G", "-Q", "-W", "-E", "-G", "stop"},
                              "2-key rollover: every set of up to 2 arrived whole; 3 keys: G phantom",
                              {"Sweep, 3 keys (Q W E): G phantom"}},
                    GradeCase{"two keys never together",
                              {0, 0, 1},
                              {"stop"},
                              "Less than 2-key rollover: 2 keys: W blocked",
                              {"Sweep, 2 keys (Q W): W blocked"}},
                    GradeCase{"only a large set tried, and failed",
                              {6},
                              {"stop"},
                              "Less than 8-key rollover: 8 keys: L, ; blocked; no smaller set was tried",
                              {"Home row, 8 keys (A S D F J K L ;): L, ; blocked"}},
                    GradeCase{"sets between the last whole and the first failed skipped",
                              {0, 0, kAll, kAll, kAll, 0, 0, 6},
                              {"stop"},
                              "4-key rollover: every set of up to 4 arrived whole; 7 keys: O blocked",
                              {"Sweep, 7 keys (Q W E R U I O): O blocked"}},
                    GradeCase{"every set skipped", std::vector<size_t>(11, 0), {}, "No set was tried", {}}),
    [](const testing::TestParamInfo<GradeCase>& info) { return testName(info.param.name); });

TEST(RolloverTestTest, FollowsTheSetUnderWayAndItsHeldKeysForTheMap)
{
    KeyMap map;
    RolloverTest& test = map.rolloverTest();
    // No set is under way before start.
    EXPECT_EQ(test.currentSet(), nullptr);
    // A key held as the test starts counts for its first set.
    feed(map, {"+A"});
    test.start();
    EXPECT_TRUE(test.asked(code("A")));
    EXPECT_FALSE(test.asked(code("G")));
    feed(map, {"+S"});
    const auto name = [&](PhysicalKey key) { return map.keyName(key); };
    EXPECT_EQ(test.instructions(name),
              "Set 1 of 11, Home row, 8 keys: hold A S D F J K L ; together, let go, then press Enter or click Next "
              "(Esc ends the test).\nHeld: 2 of 8, most together: 2");
    feed(map, {"-A", "+G"});
    // A was let go, so one key of the set is held, but the most held together stays at 2, from A
    // and S.
    EXPECT_EQ(test.heldOfSet(), 1);
    EXPECT_EQ(test.mostOfSet(), 2);
    // G is not in the set, so the instructions name it apart.
    EXPECT_NE(test.instructions(name).find("; not asked for: G"), std::string::npos);
    // A key's own press and release change what the map shows; its repeats do not.
    EXPECT_FALSE(map.keyEvent({code("S"), true, true, 5000, 0u, 0}, 5000));
    // Keypad Enter moves on just as Enter does, so the gaming set becomes current.
    feed(map, {"-S", "-G", "+KpEnter", "-KpEnter"});
    EXPECT_EQ(test.currentSet(), &rolloverSets()[1]);
    test.next();
    // Next adds the gaming set as a second result, marked untried.
    EXPECT_EQ(test.results().size(), 2u);
    EXPECT_FALSE(test.results()[1].tried) << "a set moved past untried is skipped";
    // Reset of the map forgets the test.
    map.reset();
    EXPECT_FALSE(test.running());
    EXPECT_TRUE(test.results().empty());
}

TEST(RolloverTestTest, ItsResultEndsTheReportAndTheKeyLogSummary)
{
    KeyMap map;
    // Before any test runs, the report has no rollover section and the summary is empty.
    EXPECT_EQ(map.report().find("Rollover test"), std::string::npos);
    EXPECT_EQ(map.rolloverSummary(), "");
    map.rolloverTest().start();
    feed(map, holdWhole(rolloverSets()[0]));
    feed(map, holdOn(rolloverSets()[1], 6));
    // Esc ends the test after two sets, the second held as a six-key keyboard would hold it.
    feed(map, {"+Esc", "-Esc"});
    const std::string report = map.report();
    // The home row arrived whole, but it is larger than the set that failed.
    EXPECT_NE(report.find("\nRollover test: Less than 7-key rollover: 7 keys: Left Ctrl blocked; no smaller set was "
                          "tried.\n  Home row, 8 keys (A S D F J K L ;): arrived whole\n  Gaming set, 7 keys (W A S "
                          "D Left Shift Space Left Ctrl): Left Ctrl blocked\n"),
              std::string::npos)
        << report;
    // The summary lists only the failed set, where the report lists every tried one.
    EXPECT_EQ(map.rolloverSummary(), "Rollover test: Less than 7-key rollover: 7 keys: Left Ctrl blocked; no smaller "
                                     "set was tried.\n  failed: Gaming set, 7 keys (W A S D Left Shift Space Left "
                                     "Ctrl): Left Ctrl blocked\n");
    // The never-pressed summary carries the rollover summary inside it.
    EXPECT_NE(map.neverPressedSummary().find(map.rolloverSummary()), std::string::npos);
}

} // namespace

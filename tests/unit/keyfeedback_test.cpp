#include "core/keys/keyfeedback.h"
#include "core/programwide.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Records what the handlers ask of the window, in order, as short words.
class RecordingWindow : public KeyFeedbackWindow
{
public:
    std::map<SettingKey, std::string> stored;
    bool card = false;
    bool pc = true;
    std::vector<std::string> log;

    // A key missing from the map reads as settingDefault, so an empty map means every setting is
    // at its default.
    std::string settingText(SettingKey key) override
    {
        const auto it = stored.find(key);
        return it != stored.end() ? it->second : std::string(settingDefault(key));
    }
    void setBackColor(ColorValue color) override { log.push_back("color " + std::to_string(color)); }
    bool soundCardChecked() override { return card; }
    bool pcSpeakerChecked() override { return pc; }
    void BeginPlaySound(int16_t id) override { log.push_back("sound " + std::to_string(id)); }
    void playWaveFile(const std::string& path) override { log.push_back("file '" + path + "'"); }
    void PlaySpk(int16_t note) override { log.push_back("PlaySpk " + std::to_string(note)); }
    void NtSpk(int16_t note) override { log.push_back("NtSpk " + std::to_string(note)); }
    void enableTimer() override { log.push_back("timer on"); }
    void disableTimer() override { log.push_back("timer off"); }
    void injectKey(uint8_t virtualKey, bool up) override
    {
        log.push_back("inject " + std::to_string(virtualKey) + (up ? " up" : " down"));
    }
};

struct PressCase
{
    const char* name;
    bool card;
    bool pc;
    int16_t platform;
    std::map<SettingKey, std::string> stored;
    std::vector<std::string> expected; // after the highlight colour
};

class PressAudioTest : public testing::TestWithParam<PressCase>
{
};

TEST_P(PressAudioTest, PressSoundsTheChosenOutput)
{
    const PressCase& c = GetParam();
    RecordingWindow window;
    window.card = c.card;
    window.pc = c.pc;
    window.stored = c.stored;
    // Platform is program-wide state whose value changes what KeyFeedback calls, so each case sets
    // it rather than inheriting it from the case before.
    Platform = c.platform;
    KeyFeedback keys(window);

    keys.KeyDown(65, 0);

    // A press logs the highlight colour before any audio, so each case lists only what follows it.
    std::vector<std::string> expected{"color 65280"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(window.log, expected);
}

// Sound absent plays sound 103 and a 16-bit number plays that sound. 70000 plays nothing, while a
// digit string too long for 32 bits, like any other text including an empty one, is played as a
// file path. The expected notes fit Duration × 100 + Frequency: 100 and 29 give 10029, and a
// Duration of 400 puts the note past 32767, so nothing sounds.
INSTANTIATE_TEST_SUITE_P(
    Table, PressAudioTest,
    testing::Values(
        PressCase{"SoundAbsentPlaysClick", true, false, 3, {}, {"sound 103"}},
        PressCase{"SoundNumberPlaysThatSound", true, false, 3, {{SettingKey::Sound, "105"}}, {"sound 105"}},
        PressCase{
            "SoundPathPlaysTheFile", true, false, 3, {{SettingKey::Sound, "/tmp/a b.wav"}}, {"file '/tmp/a b.wav'"}},
        PressCase{"SoundBeyond16BitsPlaysNothing", true, false, 3, {{SettingKey::Sound, "70000"}}, {}},
        PressCase{
            "SoundBeyond32BitsIsAPath", true, false, 3, {{SettingKey::Sound, "99999999999"}}, {"file '99999999999'"}},
        PressCase{"SoundEmptyPlaysTheEmptyPath", true, false, 3, {{SettingKey::Sound, ""}}, {"file ''"}},
        PressCase{"DefaultNoteToTheBeepOnPlatform3", false, true, 3, {}, {"NtSpk 288"}},
        PressCase{"DefaultNoteToTheBeepOnPlatform2", false, true, 2, {}, {"NtSpk 288"}},
        PressCase{"DefaultNoteToTheToneControlOnPlatform1", false, true, 1, {}, {"PlaySpk 288"}},
        PressCase{"NoteFromFrequencyAndDuration",
                  false,
                  true,
                  3,
                  {{SettingKey::Frequency, "29"}, {SettingKey::Duration, "100"}},
                  {"NtSpk 10029"}},
        PressCase{
            "UnreadableFrequencyReadsAsItsDefault", false, true, 3, {{SettingKey::Frequency, "high"}}, {"NtSpk 288"}},
        PressCase{"NoteBeyond16BitsSoundsNothing", false, true, 3, {{SettingKey::Duration, "400"}}, {}},
        PressCase{"HugeDurationSoundsNothing", false, true, 3, {{SettingKey::Duration, "2147483647"}}, {}},
        PressCase{"BothItemsSoundBothInOrder", true, true, 3, {}, {"sound 103", "NtSpk 288"}},
        PressCase{"NoAudioItemSoundsNothing", false, false, 3, {}, {}}),
    [](const testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST(KeyFeedbackTest, UnreadableColoursReadAsTheirDefaults)
{
    RecordingWindow window;
    window.pc = false;
    // Both colours are unreadable text, yet the press and the release still set the default
    // highlight and normal colours.
    window.stored = {{SettingKey::HighColor, "green"}, {SettingKey::NormalColor, ""}};
    KeyFeedback keys(window);
    keys.KeyDown(65, 0);
    keys.KeyUp(65, 0);
    EXPECT_EQ(window.log, (std::vector<std::string>{"color 65280", "color 255"}));
}

TEST(KeyFeedbackTest, ErrorKeyPressSavesKeyAndShiftAndStartsTheTimer)
{
    RecordingWindow window;
    window.pc = false;
    KeyFeedback keys(window);
    // Key 9 with shift 1 is handled as an error key: the press saves both values, sets KeyIsDown
    // to -1 and switches the timer on.
    keys.KeyDown(9, 1);
    EXPECT_EQ(keys.PendingKeyCode, 9);
    EXPECT_EQ(keys.PendingShift, 1);
    EXPECT_EQ(keys.KeyIsDown, -1);
    EXPECT_EQ(window.log.back(), "timer on");

    keys.KeyUp(9, 1);
    // The tick that follows the release sets TimerFired to -1, and both KeyIsDown and KeyUpBusy
    // read 0 afterwards.
    keys.tmrWait_Timer();
    EXPECT_EQ(keys.TimerFired, -1);
    EXPECT_EQ(keys.KeyIsDown, 0);
    EXPECT_EQ(keys.KeyUpBusy, 0);
    // The tick only disables the timer: the display had already ended.
    EXPECT_EQ(window.log, (std::vector<std::string>{"color 65280", "timer on", "color 255", "timer off"}));

    // The next accepted press clears TimerFired again, error key or not.
    keys.KeyDown(65, 0);
    EXPECT_EQ(keys.TimerFired, 0);
    EXPECT_EQ(keys.PendingKeyCode, 9);
}

// A press or release that arrives while the release handling runs, as from
// inside a platform call, is dropped.
TEST(KeyFeedbackTest, EventsDuringTheReleaseHandlingAreDropped)
{
    struct ReentrantWindow : RecordingWindow
    {
        KeyFeedback* keys = nullptr;
        // This runs inside KeyUp's echo of the key, where KeyUpBusy is -1, and the nested press
        // and release must leave no colour in the log.
        void injectKey(uint8_t virtualKey, bool up) override
        {
            RecordingWindow::injectKey(virtualKey, up);
            EXPECT_EQ(keys->KeyUpBusy, -1);
            keys->KeyDown(65, 0);
            keys->KeyUp(65, 0);
        }
    } window;
    window.pc = false;
    KeyFeedback keys(window);
    window.keys = &keys;
    // The release of key 18 sets the normal colour first and then echoes the key as an injected
    // down and up.
    keys.KeyDown(18, 4);
    keys.KeyUp(18, 0);
    EXPECT_EQ(window.log, (std::vector<std::string>{"color 65280", "color 255", "inject 18 down", "inject 18 up"}));
    EXPECT_EQ(keys.KeyIsDown, 0);
    EXPECT_EQ(keys.KeyUpBusy, 0);
}

// Losing the keyboard ends a key's display as a release would: normal colour,
// flags clear, the error-key timer stopped, no Alt or F10 echo; a release
// that still comes later finds nothing shown, and the next press is shown.
TEST(KeyFeedbackTest, LosingTheKeyboardEndsTheDisplay)
{
    struct LostCase
    {
        const char* name;
        int16_t key; // 0: nothing pressed before
        std::vector<std::string> expected;
    };
    // Each log is the press's own entries followed by what LostFocus does: switch the timer off,
    // then set the normal colour. With nothing shown it logs nothing, and the late KeyUp adds
    // nothing in any case.
    const LostCase cases[] = {
        {"a letter", 65, {"color 65280", "timer off", "color 255"}},
        {"Alt, not echoed", vk::Menu, {"color 65280", "timer off", "color 255"}},
        {"F10, not echoed", vk::F10, {"color 65280", "timer off", "color 255"}},
        {"Tab, its timer stopped", vk::Tab, {"color 65280", "timer on", "timer off", "color 255"}},
        {"Pause before its tick", vk::Pause, {"color 65280", "timer on", "timer off", "color 255"}},
        {"nothing shown", 0, {}},
    };
    for (const LostCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWindow window;
        window.pc = false;
        KeyFeedback keys(window);
        if (c.key)
            keys.KeyDown(c.key, 0);
        keys.LostFocus();
        EXPECT_EQ(keys.KeyIsDown, 0);
        EXPECT_EQ(keys.KeyUpBusy, 0);
        keys.KeyUp(c.key, 0); // the real release, should it come after all
        EXPECT_EQ(window.log, c.expected);
        // A press after the loss must highlight again, which proves that the loss left no flag
        // set.
        keys.KeyDown(66, 0);
        EXPECT_EQ(window.log.back(), "color 65280");
    }
}

TEST(ErrorKeyIntervalTest, HalfSecondsWithAFloor)
{
    // 500 ms per unit with a 500 ms floor: 1 gives 500 and 4 gives 2000, zero and negatives give
    // 500, and the largest int32 gives itself.
    const std::pair<int32_t, int32_t> table[] = {
        {1, 500}, {2, 1000}, {4, 2000}, {0, 500}, {-3, 500}, {2147483647, 2147483647},
    };
    for (const auto& [tabDuration, ms] : table)
        EXPECT_EQ(errorKeyInterval(tabDuration), ms) << tabDuration;
}

} // namespace

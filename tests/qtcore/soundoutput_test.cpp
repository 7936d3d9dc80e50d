/*
 * Drives SoundOutput and PCTone against a FakeAudioDevice that records each call, then compares
 * the recorded notes, images, stops and file paths with what each request should produce. Every
 * test builds its own device and output, so no recorded call carries over between cases. Tones run
 * as a parameter table, played resources are compared byte for byte with the loaded resource, and
 * PCTone is driven through its dispatch ids with argument lists.
 */
#include "fakes/fakeaudiodevice.h"
#include "main_window/soundoutput.h"
#include "platform/qt/resources.h"

#include <gtest/gtest.h>

using Kind = FakeAudioDevice::Kind;
using Note = FakeAudioDevice::Note;

namespace {

// One note value and the notes the device must record for it; an empty list means the value sounds
// nothing at all.
struct ToneRow
{
    int16_t note;
    std::vector<Note> heard;
};

class SoundOutputToneTest : public testing::TestWithParam<ToneRow>
{
};

// Both tone procedures sound the same tone, one through the beep, one through the tone control.
TEST_P(SoundOutputToneTest, NtSpkAndPlaySpk)
{
    // A fresh device and output on each pass keep NtSpk's recording from counting toward
    // PlaySpk's.
    for (const bool control : {false, true}) {
        FakeAudioDevice device;
        SoundOutput out(device);
        control ? out.PlaySpk(GetParam().note) : out.NtSpk(GetParam().note);
        EXPECT_EQ(device.notes(), GetParam().heard) << (control ? "PlaySpk " : "NtSpk ") << GetParam().note;
        // Matching the call count to the note count shows that no other kind of call, such as a
        // stop, came along with the tone.
        EXPECT_EQ(device.calls.size(), GetParam().heard.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Notes, SoundOutputToneTest,
                         testing::Values(ToneRow{288, {{1308, 39}}}, ToneRow{10088, {{1308, 1019}}},
                                         ToneRow{129, {{49, 23}}}, ToneRow{235, {{62, 34}}}, ToneRow{245, {{110, 34}}},
                                         ToneRow{255, {{199, 36}}}, ToneRow{189, {}}, ToneRow{100, {}}, ToneRow{28, {}},
                                         ToneRow{-12, {}}, ToneRow{32688, {}}),
                         [](const testing::TestParamInfo<ToneRow>& info) {
                             // Parameter names may not hold a minus sign, so -12 is named
                             // Note12Negative.
                             return "Note" + std::to_string(info.param.note < 0 ? -info.param.note : info.param.note) +
                                    (info.param.note < 0 ? "Negative" : "");
                         });

TEST(SoundOutputTest, BeginPlaySoundHandsOverTheWholeResource)
{
    // Each image stays as it was handed over when the next load replaces the window's own.
    FakeAudioDevice device;
    SoundOutput out(device);
    out.BeginPlaySound(999);
    out.BeginPlaySound(103);
    const auto images = device.images();
    ASSERT_EQ(images.size(), 2u);
    // The comparison is against the full loaded resource, so it includes the bytes after the RIFF
    // form that resource 103 carries.
    EXPECT_EQ(*images[0], *platform::loadResource("SOUNDS", 999));
    EXPECT_EQ(*images[1], *platform::loadResource("SOUNDS", 103));
}

TEST(SoundOutputTest, AnUnknownIdPlaysNothing)
{
    // Not even the sound loaded before: asking for a missing sound must not sound a different one.
    FakeAudioDevice device;
    SoundOutput out(device);
    // Resource 100 does not exist, so nothing is recorded; after 103 has played, asking for 100
    // and then -1 still adds no call.
    out.BeginPlaySound(100);
    EXPECT_TRUE(device.calls.empty());
    out.BeginPlaySound(103);
    out.BeginPlaySound(100);
    out.BeginPlaySound(-1);
    EXPECT_EQ(device.kinds(), std::vector<Kind>{Kind::PlayMemory});
}

TEST(SoundOutputTest, StopAndFiles)
{
    FakeAudioDevice device;
    SoundOutput out(device);
    out.StopSound();
    out.playWaveFile(QStringLiteral("/home/ü/dog bark.wav"));
    out.playWaveFile(QString());
    EXPECT_EQ(device.stops(), 1);
    // The non-ASCII path reaches the device as UTF-8 bytes, and the null QString arrives as an
    // empty path instead of being skipped.
    EXPECT_EQ(device.files(), (std::vector<std::string>{"/home/\xc3\xbc/dog bark.wav", ""}));
}

TEST(PCToneTest, DispatchIds)
{
    FakeAudioDevice device;
    PCTone tone(device);
    // The arguments are a float and an int32_t; the float is recorded as a whole number, so 261.6
    // becomes 262.
    tone.invoke(PCTone::kDispPlayTone, {1308.0f, int32_t{39}});
    tone.invoke(PCTone::kDispPlayTone, {261.6f, int32_t{1019}});
    EXPECT_EQ(device.notes(), (std::vector<Note>{{1308, 39}, {262, 1019}}));
    device.clear();
    // Wrong kinds, counts or values of arguments, and unknown ids, sound nothing.
    tone.invoke(PCTone::kDispPlayTone, {int32_t{1308}, int32_t{39}});
    tone.invoke(PCTone::kDispPlayTone, {1308.0f});
    tone.invoke(PCTone::kDispPlayTone, {1308.0f, int32_t{-5}});
    tone.invoke(PCTone::kDispPlayTone, {-3.0f, int32_t{39}});
    tone.invoke(PCTone::kDispPlayTone, {1e30f, int32_t{39}});
    tone.invoke(PCTone::kDispPlayTone, {std::numeric_limits<float>::quiet_NaN(), int32_t{39}});
    tone.invoke(7, {1308.0f, int32_t{39}});
    EXPECT_TRUE(device.calls.empty());
    // Closing takes no arguments and is recorded as exactly one stop.
    tone.invoke(PCTone::kDispClose);
    EXPECT_EQ(device.kinds(), std::vector<Kind>{Kind::Stop});
}

} // namespace

/*
 * Checks each embedded sound resource against a table: the chunk order walkRiffWave finds, the
 * bytes that follow the RIFF form, the data chunk size, the decoded PCM format, the length in
 * milliseconds and that the samples are not silent. A second test confirms that no other ids, and
 * no other resource type, load.
 */
#include "core/sound/riffimage.h"
#include "platform/qt/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One resource's expected shape; chunks lists the chunk ids joined by commas, in the form
// chunkOrder builds.
struct SoundRow
{
    int id;
    int rate;
    int bits;
    size_t dataBytes;
    const char* chunks;
    std::vector<uint8_t> trailing; // the bytes after the form, exactly
    int ms;                        // length as listed, rounded
};

std::string chunkOrder(const RiffForm& form)
{
    std::string s;
    for (const auto& c : form.chunks)
        s += std::string(s.empty() ? "" : ",") + std::string(c.id());
    return s;
}

class EmbeddedSoundTest : public testing::TestWithParam<SoundRow>
{
};

TEST_P(EmbeddedSoundTest, MatchesTheTable)
{
    const SoundRow& row = GetParam();
    const auto image = platform::loadResource("SOUNDS", row.id);
    ASSERT_TRUE(image) << row.id;
    const auto form = walkRiffWave(*image);
    ASSERT_TRUE(form);
    EXPECT_EQ(chunkOrder(*form), row.chunks);

    // Everything after the form's own length is trailing, and nothing of the form is missing.
    const uint32_t formLength = (*image)[4] | (*image)[5] << 8 | (*image)[6] << 16 | (*image)[7] << 24;
    ASSERT_EQ(form->end, formLength + 8u);
    EXPECT_EQ(std::vector<uint8_t>(image->begin() + static_cast<long>(form->end), image->end()), row.trailing);

    const auto* data = form->find("data");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size, row.dataBytes);
    EXPECT_FALSE(data->truncated);

    const auto pcm = readPcmWave(*image);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->format.channels, 1);
    EXPECT_EQ(pcm->format.rate, row.rate);
    EXPECT_EQ(pcm->format.sample, row.bits == 8 ? SampleFormat::U8 : SampleFormat::S16);
    const size_t frames = pcm->samples.size() / static_cast<size_t>(pcm->format.frameBytes());
    // In 16-bit rows each frame is 2 bytes, so resource 999's 3724 data bytes give 1862 frames.
    EXPECT_EQ(frames * static_cast<size_t>(row.bits / 8), row.dataBytes);
    // Integer division truncates: 1862 frames at 22050 give 84, and 2528 frames at 8000 give 316.
    EXPECT_EQ(static_cast<int>(frames * 1000 / static_cast<size_t>(row.rate)), row.ms);

    // Not silence: each sound reaches at least a quarter of full scale.
    int loudest = 0;
    for (size_t i = 0; i < frames; ++i) {
        // An 8-bit sample is unsigned around 128, so subtracting 128 and multiplying by 256 puts
        // it on the 16-bit scale, where 0 becomes -32768; 16-bit samples are read as little-endian
        // signed byte pairs.
        const int v = row.bits == 8 ? (pcm->samples[i] - 128) * 256
                                    : static_cast<int16_t>(pcm->samples[2 * i] | pcm->samples[2 * i + 1] << 8);
        loudest = std::max(loudest, std::abs(v));
    }
    EXPECT_GT(loudest, 8192);
}

const std::vector<uint8_t> kTwoZeros{0, 0};

INSTANTIATE_TEST_SUITE_P(
    Sounds, EmbeddedSoundTest,
    testing::Values(SoundRow{101, 8000, 8, 2528, "fmt ,data", {}, 316},
                    SoundRow{102, 22050, 8, 24938, "fmt ,fact,data", kTwoZeros, 1130},
                    // 46 bytes of metadata after the form, left out of its length.
                    SoundRow{103, 11025, 8, 378, "fmt ,data",
                             [] {
                                 // The length 46 is passed explicitly because the text holds zero
                                 // bytes that would otherwise end the string early.
                                 std::string s("LIST\x26\0\0\0INFOICMT\x1a\0\0\0Click from Lumitap sounds\0", 46);
                                 return std::vector<uint8_t>(s.begin(), s.end());
                             }(),
                             34},
                    SoundRow{104, 22050, 8, 3704, "fmt ,data", {}, 167},
                    SoundRow{105, 22050, 8, 11530, "fmt ,fact,data", kTwoZeros, 522},
                    SoundRow{106, 44100, 8, 10640, "fmt ,data", {}, 241},
                    // The odd data chunk's pad byte, outside the form, and two more.
                    SoundRow{107, 22050, 8, 13301, "fmt ,data", {0, 0, 0}, 603},
                    SoundRow{108, 11025, 8, 466, "fmt ,data", kTwoZeros, 42},
                    SoundRow{999, 22050, 16, 3724, "fmt ,data,fact,DISP,DISP,LIST", {}, 84}),
    [](const testing::TestParamInfo<SoundRow>& info) { return "Id" + std::to_string(info.param.id); });

TEST(EmbeddedSoundIdsTest, OnlyTheNineExist)
{
    // Ids just outside 101 to 108 and 999, plus zero and a negative id, all load nothing.
    for (int id : {0, 100, 109, 998, 1000, -101})
        EXPECT_FALSE(platform::loadResource("SOUNDS", id)) << id;
    EXPECT_FALSE(platform::loadResource("ICONS", 101));
}

} // namespace

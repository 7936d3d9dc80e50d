/*
 * Builds minimal RIFF WAVE files from table rows and checks which of them platform::decodeWaveFile
 * accepts. For accepted files it also checks the channels, the rate and a non-empty buffer of
 * whole frames. A second test feeds byte strings that are not complete RIFF WAVE data and expects
 * nothing back.
 */
#include "platform/audio/wavefile.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low bytes of v, least significant first, which is the little-endian order RIFF uses;
// bytes 2 writes a 16-bit field.
void put(Bytes& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct WaveRow
{
    const char* description;
    uint16_t tag; // 1 PCM, 3 float, 6 A-law
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    uint32_t dataBytes;                  // present in the file
    std::optional<uint32_t> dataClaimed; // the data chunk's stated length, when it lies
    bool plays;
};

void PrintTo(const WaveRow& row, std::ostream* os)
{
    *os << row.description;
}

// Writes a 12-byte RIFF header, a 16-byte fmt chunk behind its 8-byte header and a data chunk
// header, 44 bytes before the samples. Byte rate and block align come from the row, so Pcm16Plays
// gets 96000 and 2.
Bytes waveFile(const WaveRow& row)
{
    Bytes b{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    put(b, 16, 4);
    put(b, row.tag, 2);
    put(b, row.channels, 2);
    put(b, row.rate, 4);
    put(b, row.rate * row.channels * row.bits / 8, 4);
    put(b, static_cast<uint32_t>(row.channels * row.bits / 8), 2);
    put(b, row.bits, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    // A claimed length replaces only the stated size; the number of sample bytes written stays
    // dataBytes, which is how the cut-short and oversized chunks are made.
    put(b, row.dataClaimed.value_or(row.dataBytes), 4);
    for (uint32_t i = 0; i < row.dataBytes; ++i)
        b.push_back(static_cast<uint8_t>(i * 37));
    // The form length is patched in last, once the file size is known: the 1004 bytes of
    // Pcm16Plays give 996.
    const uint32_t form = static_cast<uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i)
        b[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(form >> (8 * i));
    return b;
}

class WaveFileTest : public testing::TestWithParam<WaveRow>
{
};

TEST_P(WaveFileTest, DecodesOnlyWholePlayableWaves)
{
    const WaveRow& row = GetParam();
    const auto wave = platform::decodeWaveFile(waveFile(row));
    ASSERT_EQ(wave.has_value(), row.plays);
    if (!wave)
        return;
    EXPECT_EQ(wave->format.channels, row.channels);
    EXPECT_EQ(wave->format.rate, static_cast<int>(row.rate));
    EXPECT_FALSE(wave->samples.empty());
    // Whatever sample format the decoder outputs, the buffer must hold whole frames.
    EXPECT_EQ(wave->samples.size() % static_cast<size_t>(wave->format.frameBytes()), 0u);
}

// The rows pin the edges: 8 channels at 768000 Hz decode while 9 channels or 768001 Hz do not, and
// a data chunk claiming more than the 400 bytes present is refused, whether it claims 4000 or far
// more.
INSTANTIATE_TEST_SUITE_P(
    Table, WaveFileTest,
    testing::Values(WaveRow{"Pcm16Plays", 1, 1, 48000, 16, 960, {}, true},
                    WaveRow{"StereoFloatPlays", 3, 2, 44100, 32, 800, {}, true},
                    WaveRow{"ALawIsDecoded", 6, 1, 8000, 8, 400, {}, true},
                    WaveRow{"EightChannelsAt768kHzPlay", 1, 8, 768000, 16, 1600, {}, true},
                    // Found by fuzzing: SDL reserved the claimed 4 GB before reading the 400 bytes.
                    WaveRow{"ADataChunkClaimingGigabytesIsRefused", 6, 1, 8000, 8, 400, 0xFF000190u, false},
                    WaveRow{"ADataChunkCutShortIsRefused", 1, 1, 8000, 16, 400, 4000, false},
                    WaveRow{"ARateAbove768kHzIsRefused", 1, 1, 768001, 16, 400, {}, false},
                    WaveRow{"ARateOfTwoGigahertzIsRefused", 1, 1, 2000000000, 16, 400, {}, false},
                    WaveRow{"NineChannelsAreRefused", 1, 9, 8000, 16, 720, {}, false},
                    WaveRow{"NoSamplesIsRefused", 1, 1, 8000, 16, 0, {}, false}),
    [](const auto& info) { return std::string(info.param.description); });

TEST(WaveFileTest, BytesThatAreNoRiffWaveAreRefused)
{
    using namespace std::string_literals;
    // Covers an empty input, an id alone, a form that ends right after WAVE, and a form whose
    // length claims far more bytes than follow.
    const std::string texts[] = {""s, "RIFF"s, "RIFF\x04\0\0\0WAVE"s, "RIFF\xff\xff\xff\xffWAVEdata"s, "no wave"s};
    for (const std::string& text : texts)
        EXPECT_FALSE(platform::decodeWaveFile(Bytes(text.begin(), text.end()))) << text;
}

} // namespace

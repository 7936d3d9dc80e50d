/*
 * Builds WAVE images byte by byte and checks two things: how walkRiffWave lists their chunks, and
 * how readPcmWave picks a format and samples from them. Small helpers write little-endian fields
 * and frame chunks and forms, so each test can state its image as a list of chunks. The walk tests
 * check chunk order, body offsets, truncation marks, and that nothing past the image or the form's
 * stated length is read. The parameterized cases pair images with whether they play, and if so
 * with the format and sample byte count expected.
 */
#include "core/sound/riffimage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends v low byte first, the order RIFF lengths are stored in, so 5 goes in as 05 00 00 00.
void put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put16(Bytes& b, uint16_t v)
{
    // Low byte then high byte, matching put32's order.
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// A chunk as written by a careful writer: stated length, body, pad byte when odd.
Bytes chunk(const char* id, const Bytes& body, bool pad = true)
{
    // Exactly four bytes are copied from id, so every caller passes a four-character code.
    Bytes b(id, id + 4);
    put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    // An odd body gets one zero byte that the stated length leaves out. The 3-byte LIST body below
    // takes 8 + 3 + 1 = 12 bytes; pad false leaves a chunk odd-sized.
    if (pad && body.size() % 2)
        b.push_back(0);
    return b;
}

Bytes fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    // Fields go in PCM fmt order, 16 bytes in all: tag, channels, rate, byte rate, block align,
    // bits.
    Bytes b;
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    // Byte rate is rate times bytes per frame; 11025 Hz mono 8-bit gives 11025.
    put32(b, rate * channels * bits / 8);
    // Block align is the size of one frame: 2 channels of 16 bits give 4.
    put16(b, static_cast<uint16_t>(channels * bits / 8));
    put16(b, bits);
    return b;
}

// RIFF header whose form length is the chunks' total unless given.
Bytes form(const std::vector<Bytes>& chunks, long formLength = -1)
{
    Bytes body{'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b{'R', 'I', 'F', 'F'};
    // By default the length counts the WAVE type and every chunk, but not the 8-byte RIFF header
    // itself; a given formLength lets a test state one too short or far too long.
    put32(b, formLength < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(formLength));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

std::string ids(const RiffForm& f)
{
    std::string s;
    for (const auto& c : f.chunks)
        s += std::string(c.id()) + (c.truncated ? "~" : "") + "|";
    return s;
}

// 8-byte header plus 16-byte body makes 24 bytes, so a data chunk after it has its body at 12 + 24
// + 8 = 44.
const Bytes kFmt8 = chunk("fmt ", fmtBody(1, 1, 11025, 8));
const Bytes kSamples{1, 2, 3, 4, 5};

TEST(RiffWalkTest, FollowsChunkLengthsAndPadBytes)
{
    // The odd LIST body makes the walk skip a pad byte to find data; the empty zero chunk tries a
    // length of 0 at the very end.
    const Bytes image = form({kFmt8, chunk("LIST", {'a', 'b', 'c'}), chunk("data", kSamples), chunk("zero", {})});
    const auto f = walkRiffWave(image);
    ASSERT_TRUE(f);
    EXPECT_EQ(ids(*f), "fmt |LIST|data|zero|");
    EXPECT_EQ(f->end, image.size());
    const auto* data = f->find("data");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size, 5u);
    // offset is the body's first byte, past the chunk's 8-byte header, so it holds the first
    // sample, 1.
    EXPECT_EQ(image[data->offset], 1);
    EXPECT_EQ(f->find("zero")->size, 0u);
    EXPECT_EQ(f->find("none"), nullptr);
}

TEST(RiffWalkTest, BytesAfterTheFormAreNeverLookedAt)
{
    // A whole second data chunk after the form, and a form whose last pad byte it does not count.
    Bytes image = form({kFmt8, chunk("data", kSamples)});
    const Bytes extra = chunk("data", Bytes(64, 0xEE));
    image.insert(image.end(), extra.begin(), extra.end());
    auto f = walkRiffWave(image);
    ASSERT_TRUE(f);
    EXPECT_EQ(ids(*f), "fmt |data|");
    // end stops at the form's stated length, so the second data chunk after it is never visited.
    EXPECT_EQ(f->end, image.size() - extra.size());

    Bytes unpadded = form({kFmt8, chunk("data", kSamples)});
    // One short of the true length: 50 bytes give 41 instead of 42, so the data chunk's pad byte
    // falls outside the form. Two stray zero bytes then trail the image.
    const uint32_t length = static_cast<uint32_t>(unpadded.size() - 8 - 1);
    std::memcpy(&unpadded[4], &length, 4); // little-endian host, as the program's target
    unpadded.insert(unpadded.end(), {0, 0});
    const auto pcm = readPcmWave(unpadded);
    ASSERT_TRUE(pcm);
    // All five sample bytes still come out, since they lie inside the form.
    EXPECT_EQ(pcm->samples.size(), 5u);
}

TEST(RiffWalkTest, NeverReadsPastTheImage)
{
    const Bytes whole = form({kFmt8, chunk("data", Bytes(100, 0x80))});
    // Every truncation of a valid image, and a form length far beyond it.
    for (size_t n = 0; n < whole.size(); ++n) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(n));
        const auto f = walkRiffWave(cut);
        // Under 12 bytes there is no whole RIFF header and WAVE type, so the walk fails; from 12
        // on it succeeds with whatever fits.
        if (n < 12) {
            EXPECT_FALSE(f) << n;
            continue;
        }
        ASSERT_TRUE(f) << n;
        EXPECT_LE(f->end, cut.size());
        for (const auto& c : f->chunks)
            EXPECT_LE(c.offset + c.size, cut.size()) << n;
        const auto pcm = readPcmWave(cut);
        if (pcm) {
            EXPECT_LE(pcm->samples.data() + pcm->samples.size(), cut.data() + cut.size());
            // A cut at n leaves n - 44 sample bytes of the mono 8-bit data; n = 50 gives 6.
            EXPECT_EQ(pcm->samples.size(), n - 44) << "a cut data chunk plays what is there";
        }
    }
    // A form length of 0xFFFFFFFF reaches far past the bytes, yet the walk lists only the two
    // chunks there.
    const auto huge = walkRiffWave(form({kFmt8, chunk("data", kSamples)}, 0xFFFFFFFF));
    ASSERT_TRUE(huge);
    EXPECT_EQ(ids(*huge), "fmt |data|");
}

TEST(RiffWalkTest, ChunkLengthsPastTheEndAreCut)
{
    Bytes lying = chunk("data", kSamples);
    lying[4] = 0xFF; // claims 0xFF000005 bytes
    lying[7] = 0xFF;
    const auto f = walkRiffWave(form({kFmt8, lying, chunk("next", {1, 2})}));
    ASSERT_TRUE(f);
    // The data chunk is kept but marked cut, and the walk ends with it, so next is never listed.
    EXPECT_EQ(ids(*f), "fmt |data~|");
    // A chunk header cut in half at the form's end is no chunk.
    Bytes half = form({kFmt8});
    half.insert(half.end(), {'d', 'a', 't'});
    // Only the low length byte changes: 39 bytes less the 8-byte header give 31, which takes in
    // the three stray bytes.
    half[4] = static_cast<uint8_t>(half.size() - 8);
    EXPECT_EQ(ids(*walkRiffWave(half)), "fmt |");
}

TEST(RiffWalkTest, NotAWaveForm)
{
    Bytes avi = form({kFmt8});
    // Byte 8 is the form type, so this is a RIFF form that is not WAVE.
    std::memcpy(&avi[8], "AVI ", 4);
    Bytes rifx = form({kFmt8});
    // Turns the RIFF id into RIFX, which the walk refuses.
    rifx[3] = 'X';
    for (const Bytes& b : {Bytes{}, Bytes{'R', 'I', 'F', 'F'}, avi, rifx})
        EXPECT_FALSE(walkRiffWave(b));
    // A form too short for even its own type holds no chunks.
    const auto tiny = walkRiffWave(form({kFmt8}, 0));
    ASSERT_TRUE(tiny);
    EXPECT_TRUE(tiny->chunks.empty());
}

// One image and what readPcmWave should make of it; unplayable cases keep the defaults, which are
// never compared.
struct PcmCase
{
    const char* name;
    Bytes image;
    bool playable;
    SampleFormat sample = SampleFormat::U8;
    int channels = 1;
    int rate = 11025;
    // Sample bytes expected, counting whole frames only.
    size_t bytes = 0;
};

class ReadPcmWaveTest : public testing::TestWithParam<PcmCase>
{
};

TEST_P(ReadPcmWaveTest, FormatAndSamples)
{
    const PcmCase& c = GetParam();
    const auto pcm = readPcmWave(c.image);
    // Playability must match first; the ASSERT stops the test before a missing result is
    // dereferenced.
    ASSERT_EQ(pcm.has_value(), c.playable);
    if (!pcm)
        return;
    EXPECT_EQ(pcm->format.sample, c.sample);
    EXPECT_EQ(pcm->format.channels, c.channels);
    EXPECT_EQ(pcm->format.rate, c.rate);
    EXPECT_EQ(pcm->samples.size(), c.bytes);
}

Bytes fmtWithExtra()
{
    // An 18-byte fmt body, two bytes longer than the plain layout, so the reader must not require
    // exactly 16.
    Bytes b = fmtBody(1, 2, 44100, 16);
    b.insert(b.end(), {0, 0});
    return b;
}

// Byte counts are whole frames: 10 bytes of 16-bit stereo, 4 per frame, keep 8, and 3 bytes
// against 4 make no frame. The last case's form length of 4 + 8 + 10 cuts the fmt body at 10 of
// its 16 bytes.
INSTANTIATE_TEST_SUITE_P(
    Images, ReadPcmWaveTest,
    testing::Values(
        PcmCase{"Eight_bit_mono", form({kFmt8, chunk("data", kSamples)}), true, SampleFormat::U8, 1, 11025, 5},
        PcmCase{"Sixteen_bit_stereo_with_an_extended_fmt_keeps_whole_frames",
                form({chunk("fmt ", fmtWithExtra()), chunk("data", Bytes(10, 0))}), true, SampleFormat::S16, 2, 44100,
                8},
        PcmCase{"Float", form({chunk("fmt ", fmtBody(3, 1, 48000, 32)), chunk("data", Bytes(8, 0))}), true,
                SampleFormat::F32, 1, 48000, 8},
        PcmCase{"Data_before_fmt", form({chunk("data", kSamples), kFmt8}), true, SampleFormat::U8, 1, 11025, 5},
        PcmCase{"First_of_two_data_chunks", form({kFmt8, chunk("data", {9}), chunk("data", kSamples)}), true,
                SampleFormat::U8, 1, 11025, 1},
        PcmCase{"No_data_chunk", form({kFmt8, chunk("LIST", kSamples)}), false},
        PcmCase{"No_fmt_chunk", form({chunk("data", kSamples)}), false},
        PcmCase{"Empty_data_chunk", form({kFmt8, chunk("data", {})}), false},
        PcmCase{"Less_than_one_frame", form({chunk("fmt ", fmtBody(1, 2, 8000, 16)), chunk("data", {1, 2, 3})}), false},
        PcmCase{"Short_fmt_chunk", form({chunk("fmt ", {1, 0, 1, 0}), chunk("data", kSamples)}), false},
        PcmCase{"Compressed", form({chunk("fmt ", fmtBody(2, 1, 8000, 4)), chunk("data", kSamples)}), false},
        PcmCase{"Twelve_bits", form({chunk("fmt ", fmtBody(1, 1, 8000, 12)), chunk("data", kSamples)}), false},
        PcmCase{"No_channels", form({chunk("fmt ", fmtBody(1, 0, 8000, 8)), chunk("data", kSamples)}), false},
        PcmCase{"Rate_zero", form({chunk("fmt ", fmtBody(1, 1, 0, 8)), chunk("data", kSamples)}), false},
        PcmCase{"Fmt_cut_by_the_form_end", form({kFmt8}, 4 + 8 + 10), false}),
    [](const testing::TestParamInfo<PcmCase>& info) { return std::string(info.param.name); });

} // namespace

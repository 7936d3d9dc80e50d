/*
 * Parses a RIFF WAVE image held in memory. walkRiffWave lists chunk offsets and sizes, clipped to
 * the bytes present. readPcmWave takes the fmt and data chunks from that list and checks the
 * format against the supported kinds and limits. It returns a view into the original bytes, so the
 * image must outlive the view.
 */
#include "core/sound/riffimage.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kHeaderBytes = 12;     // "RIFF", form length, "WAVE"
constexpr size_t kChunkHeaderBytes = 8; // id, body length
constexpr size_t kPcmFormatBytes = 16;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;

uint16_t u16(std::span<const uint8_t> b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

uint32_t u32(std::span<const uint8_t> b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

bool startsWith(std::span<const uint8_t> b, size_t at, const char* id)
{
    return std::memcmp(b.data() + at, id, 4) == 0;
}

std::optional<SampleFormat> sampleFormat(uint16_t tag, uint16_t bits)
{
    if (tag == kFormatPcm && bits == 8)
        return SampleFormat::U8;
    if (tag == kFormatPcm && bits == 16)
        return SampleFormat::S16;
    if (tag == kFormatPcm && bits == 32)
        return SampleFormat::S32;
    if (tag == kFormatFloat && bits == 32)
        return SampleFormat::F32;
    return std::nullopt;
}

} // namespace

const RiffChunk* RiffForm::find(std::string_view id) const
{
    const auto it = std::find_if(chunks.begin(), chunks.end(), [id](const RiffChunk& c) { return c.id() == id; });
    return it == chunks.end() ? nullptr : &*it;
}

std::optional<RiffForm> walkRiffWave(std::span<const uint8_t> image)
{
    if (image.size() < kHeaderBytes || !startsWith(image, 0, "RIFF") || !startsWith(image, 8, "WAVE"))
        return std::nullopt;
    // The form length counts from after itself; sizes are 64-bit, so no sum below overflows.
    const uint64_t claimed = uint64_t{8} + u32(image, 4);
    // The walk ends at the claimed form end or the image end, whichever is sooner, so no chunk
    // reaches past the bytes held.
    RiffForm form{static_cast<size_t>(std::min<uint64_t>(claimed, image.size())), {}};
    size_t at = kHeaderBytes;
    // The first test covers a claimed length under 12: the end then lies before the first chunk,
    // and the subtraction would wrap.
    while (at <= form.end && form.end - at >= kChunkHeaderBytes) {
        RiffChunk chunk{};
        std::memcpy(chunk.fourcc, image.data() + at, 4);
        const uint64_t size = u32(image, at + 4);
        chunk.offset = at + kChunkHeaderBytes;
        const uint64_t room = form.end - chunk.offset;
        chunk.truncated = size > room;
        // A body that overruns the end is clipped and marked truncated. next is still computed
        // from the claimed size, so the walk stops after it.
        chunk.size = static_cast<size_t>(std::min(size, room));
        form.chunks.push_back(chunk);
        // Odd bodies are followed by a pad byte that their length does not count.
        const uint64_t next = chunk.offset + size + (size & 1);
        if (next >= form.end)
            break;
        at = static_cast<size_t>(next);
    }
    return form;
}

int PcmFormat::frameBytes() const
{
    return channels * (sample == SampleFormat::U8 ? 1 : sample == SampleFormat::S16 ? 2 : 4);
}

std::optional<PcmView> readPcmWave(std::span<const uint8_t> image)
{
    const auto form = walkRiffWave(image);
    if (!form)
        return std::nullopt;
    const RiffChunk* fmt = form->find("fmt ");
    const RiffChunk* data = form->find("data");
    // Because sizes are clipped, the 16 format bytes read below lie inside the image.
    if (!fmt || !data || fmt->size < kPcmFormatBytes)
        return std::nullopt;
    const uint16_t tag = u16(image, fmt->offset);
    const uint16_t channels = u16(image, fmt->offset + 2);
    const uint32_t rate = u32(image, fmt->offset + 4);
    // Byte rate and block align are not read. The frame size comes from the sample kind and the
    // channel count instead.
    const uint16_t bits = u16(image, fmt->offset + 14);
    const auto sample = sampleFormat(tag, bits);
    if (!sample || channels < 1 || channels > kMaxWaveChannels || rate < 1 ||
        rate > static_cast<uint32_t>(kMaxWaveRate))
        return std::nullopt;
    PcmFormat format{*sample, channels, static_cast<int>(rate)};
    // A trailing partial frame is dropped: 1001 bytes of stereo 16-bit audio, at 4 bytes a frame,
    // give 250 frames, or 1000 bytes.
    const size_t frames = data->size / static_cast<size_t>(format.frameBytes());
    if (frames == 0)
        return std::nullopt;
    return PcmView{format, image.subspan(data->offset, frames * static_cast<size_t>(format.frameBytes()))};
}

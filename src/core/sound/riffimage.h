#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// One chunk of a RIFF form: its four-letter id and its body, which lies
// wholly inside the form.
struct RiffChunk
{
    std::string_view id() const { return {fourcc, 4}; }

    char fourcc[4];
    size_t offset; // of the body, from the start of the image
    size_t size;   // of the body, cut short where the form ends first
    bool truncated = false;
};

// The chunks of a RIFF WAVE image, bounded by the form's own length: bytes
// after the form are never looked at, and a form that claims more than the
// image holds ends where the image ends.
struct RiffForm
{
    size_t end; // one past the form's last byte within the image
    std::vector<RiffChunk> chunks;

    const RiffChunk* find(std::string_view id) const;
};

// Walks a RIFF WAVE image; nothing when it does not start as one.
std::optional<RiffForm> walkRiffWave(std::span<const uint8_t> image);

// The widest formats played: more channels or a higher rate than any sound
// card offers only ask the converter for huge buffers.
inline constexpr int kMaxWaveChannels = 8;
inline constexpr int kMaxWaveRate = 768000;

enum class SampleFormat
{
    U8,
    S16,
    S32,
    F32
}; // little-endian

struct PcmFormat
{
    SampleFormat sample;
    int channels;
    int rate;

    int frameBytes() const;
};

// Samples ready to play; the span points into the image it was read from.
struct PcmView
{
    PcmFormat format;
    std::span<const uint8_t> samples; // whole frames only
};

// The format from "fmt " and the samples from "data" of an uncompressed PCM
// or float WAVE image; nothing when the image cannot be played that way.
std::optional<PcmView> readPcmWave(std::span<const uint8_t> image);

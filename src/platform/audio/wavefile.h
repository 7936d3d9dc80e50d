#pragma once

#include "core/sound/riffimage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform {

struct DecodedWave
{
    PcmFormat format;
    std::span<const uint8_t> samples;      // whole frames, within buffer
    std::shared_ptr<const uint8_t> buffer; // as SDL decoded it: a large file is not held twice
};

// Decodes the bytes of a wave file in any encoding SDL reads (PCM, float,
// A-law, mu-law, IMA and MS ADPCM); nothing when they are not a playable wave,
// when their "data" chunk is missing or cut short, or when their format is
// wider than kMaxWaveChannels and kMaxWaveRate.
std::optional<DecodedWave> decodeWaveFile(std::span<const uint8_t> bytes);

} // namespace platform

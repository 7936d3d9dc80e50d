#pragma once

namespace platform {

// The one format the program hands its audio device: 48000 Hz, mono, signed
// 16-bit samples in native (little-endian) order. SDL converts it to whatever
// the system's output needs, so a capture from SDL's disk driver is always raw
// samples of this format. tests/e2e/audio_analysis.py reads captures with the same values.
constexpr int kDeviceRate = 48000;
constexpr int kDeviceChannels = 1;
constexpr int kDeviceSampleBytes = 2;

} // namespace platform

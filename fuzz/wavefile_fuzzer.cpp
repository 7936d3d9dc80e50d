// The decoding of a user's wave file, through SDL's WAV loader as the program
// runs it: anything it hands on must be whole frames in a format the sound
// path plays (the same limits the embedded images are held to).
#include "platform/audio/wavefile.h"

#include "check.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto wave = platform::decodeWaveFile(std::span<const uint8_t>(data, size));
    if (!wave)
        return 0;
    const int frame = wave->format.frameBytes();
    FUZZ_CHECK(wave->format.channels >= 1 && wave->format.channels <= kMaxWaveChannels);
    FUZZ_CHECK(wave->format.rate >= 1 && wave->format.rate <= kMaxWaveRate);
    FUZZ_CHECK(!wave->samples.empty() && wave->samples.size() % static_cast<size_t>(frame) == 0);
    return 0;
}

// The RIFF walker and PCM reader on arbitrary images: every chunk and every
// sample span they report must lie inside the form, inside the image.
#include "core/sound/riffimage.h"

#include "check.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> image(data, size);
    if (const auto form = walkRiffWave(image)) {
        FUZZ_CHECK(form->end <= size);
        for (const auto& chunk : form->chunks) {
            FUZZ_CHECK(chunk.offset <= form->end && chunk.size <= form->end - chunk.offset);
            FUZZ_CHECK(chunk.offset >= 20); // after the 12-byte header and the chunk's own 8
        }
    }
    if (const auto pcm = readPcmWave(image)) {
        const int frame = pcm->format.frameBytes();
        FUZZ_CHECK(frame > 0 && pcm->format.channels >= 1 && pcm->format.rate >= 1);
        FUZZ_CHECK(!pcm->samples.empty() && pcm->samples.size() % static_cast<size_t>(frame) == 0);
        FUZZ_CHECK(pcm->samples.data() >= data && pcm->samples.data() + pcm->samples.size() <= data + size);
    }
    return 0;
}

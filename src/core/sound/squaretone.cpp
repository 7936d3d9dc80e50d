/*
 * Renders a faded square wave into an int32 mix one chunk per call, keeping phase and position
 * between calls so that chunks join without a seam.
 */
#include "core/sound/squaretone.h"

#include <algorithm>
#include <cmath>

SquareTone::SquareTone(double hz, uint32_t ms, int rate)
    : step_(hz / rate), length_(static_cast<size_t>(uint64_t{ms} * static_cast<uint64_t>(rate) / 1000)),
      fade_(std::min(static_cast<size_t>(kFadeMs * rate / 1000), length_ / 2))
{
}

size_t SquareTone::mixInto(int32_t* mix, size_t count)
{
    const size_t n = std::min(count, length_ - position_);
    for (size_t i = 0; i < n; ++i, ++position_) {
        double gain = 1.0;
        // The fade-out ends at gain 0 on the last sample: with a fade of 144, the final sample
        // gets 0/144.
        if (position_ < fade_)
            gain = static_cast<double>(position_) / static_cast<double>(fade_);
        else if (length_ - position_ <= fade_)
            gain = static_cast<double>(length_ - position_ - 1) / static_cast<double>(fade_);
        mix[i] += static_cast<int32_t>(std::lround((phase_ < 0.5 ? kAmplitude : -kAmplitude) * gain));
        phase_ += step_;
        phase_ -= std::floor(phase_);
    }
    return n;
}

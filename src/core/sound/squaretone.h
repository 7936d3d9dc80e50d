#pragma once

#include <cstddef>
#include <cstdint>

// A square wave like a PC speaker's, faded in and out over a few milliseconds
// so that its ends do not click. Rendered piece by piece into a mix.
class SquareTone
{
public:
    static constexpr int kAmplitude = 9000; // of 32767: loud, with room for a sound on top
    static constexpr double kFadeMs = 3.0;

    SquareTone() = default;
    SquareTone(double hz, uint32_t ms, int rate);

    // Adds the next samples to mix; returns how many it added (fewer at the end).
    size_t mixInto(int32_t* mix, size_t count);

    bool done() const { return position_ >= length_; }
    size_t length() const { return length_; }

private:
    double step_ = 0;  // cycles per sample
    double phase_ = 0; // within the cycle, 0 to 1
    size_t length_ = 0;
    size_t fade_ = 0;
    size_t position_ = 0;
};

#pragma once

#include <cstdint>
#include <optional>

// Hertz of a frequency index 29 to 88, or -1 for any other index.
int NoteFrequency(int16_t index);

struct Tone
{
    int hz;
    int ms;
};

// A note value (frequency index + 100 x duration setting) as a tone; nothing
// for an index outside the table or a note whose duration sum overflows 16 bits.
std::optional<Tone> toneForNote(int16_t note);

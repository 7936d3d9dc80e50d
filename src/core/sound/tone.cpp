#include "core/sound/tone.h"

#include <array>

namespace {

constexpr int kFirstIndex = 29;
constexpr std::array<int, 60> kHertz{
    49,                                                    // 29
    52,  54,  56,  57,  59,   62,   65,   69,   73,   77,  // 30..39
    82,  87,  93,  98,  104,  110,  117,  124,  131,  139, // 40..49
    147, 156, 166, 177, 188,  199,  210,  222,  238,  250, // 50..59
    262, 275, 291, 309, 327,  347,  369,  392,  417,  436, // 60..69
    465, 495, 525, 557, 590,  624,  659,  696,  735,  778, // 70..79
    828, 880, 933, 987, 1043, 1101, 1160, 1229, 1308,      // 80..88
};

} // namespace

int NoteFrequency(int16_t index)
{
    const int i = index - kFirstIndex;
    if (i < 0 || i >= static_cast<int>(kHertz.size()))
        return -1;
    return kHertz[static_cast<size_t>(i)];
}

std::optional<Tone> toneForNote(int16_t note)
{
    // The remainder carries the sign of the note, so negative notes find no frequency.
    const int hz = NoteFrequency(static_cast<int16_t>(note % 100));
    if (hz == -1)
        return std::nullopt;
    // (note + 100) / 100 * 10 ms, the sum in 16 bits: past its range there is no tone.
    const int sum = note + 100;
    if (sum > INT16_MAX)
        return std::nullopt;
    // Tenths of the sum, rounded half to even.
    int ms = sum / 10;
    const int rest = sum % 10;
    if (rest > 5 || (rest == 5 && ms % 2 == 1))
        ++ms;
    return Tone{hz, ms};
}

#include "core/sound/defaultsound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Builds the two notes one after the other, each restarting at time zero, as rounded samples at
// the given rate. At 44100 Hz the first note has 130 × 44100 / 1000 = 5733 samples.
std::vector<int16_t> makeDefaultSound(int rate)
{
    struct Note
    {
        double hz, ms;
    };
    constexpr Note kNotes[] = {{988.0, 130.0}, {784.0, 190.0}};
    constexpr double kLevel = 0.35 * 32767;
    constexpr double kAttackMs = 4.0;
    constexpr double kReleaseMs = 12.0;

    std::vector<int16_t> out;
    for (const Note& note : kNotes) {
        const auto n = static_cast<size_t>(note.ms * rate / 1000);
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double ms = t * 1000;
            // Quick attack, a gentle decay like a struck bar, and a short release into silence.
            const double envelope = std::min({1.0, ms / kAttackMs, (note.ms - ms) / kReleaseMs}) * std::exp(-ms / 400);
            const double wave =
                std::sin(2 * std::numbers::pi * note.hz * t) + 0.2 * std::sin(4 * std::numbers::pi * note.hz * t);
            // The second harmonic adds at most 0.2 to the wave, so dividing by 1.2 keeps the peak
            // at kLevel, inside int16.
            out.push_back(static_cast<int16_t>(std::lround(kLevel * envelope * wave / 1.2)));
        }
    }
    return out;
}

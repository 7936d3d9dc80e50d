/*
 * Checks the square-wave tone generator and the built-in default sound by rendering them into
 * sample vectors and measuring length, pitch and fade. render drains a tone in fixed-size pieces.
 * signChanges counts polarity flips, which gives two per cycle of the wave.
 */
#include "core/sound/defaultsound.h"
#include "core/sound/squaretone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The tone is taken by value, so the caller's copy is left as it was.
std::vector<int32_t> render(SquareTone tone, size_t piece)
{
    std::vector<int32_t> out;
    std::vector<int32_t> mix(piece);
    while (!tone.done()) {
        // Each piece is zeroed first because mixInto adds onto the buffer, and only the n samples
        // it reports are kept.
        std::fill(mix.begin(), mix.end(), 0);
        const size_t n = tone.mixInto(mix.data(), piece);
        out.insert(out.end(), mix.begin(), mix.begin() + static_cast<long>(n));
    }
    return out;
}

int signChanges(const std::vector<int32_t>& s)
{
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i)
        n += (s[i] > 0) != (s[i - 1] > 0) && s[i] != 0 && s[i - 1] != 0;
    return n;
}

TEST(SquareToneTest, LengthAndFrequency)
{
    const struct
    {
        double hz;
        uint32_t ms;
    } cases[] = {{1308, 39}, {1308, 1019}, {49, 23}, {440, 1}};
    for (const auto& c : cases) {
        const auto s = render(SquareTone(c.hz, c.ms, 48000), 480);
        // At 48000 Hz a millisecond is 48 samples, so 39 ms must give exactly 1872.
        ASSERT_EQ(s.size(), c.ms * 48u) << c.hz << " Hz " << c.ms << " ms";
        // Two sign changes per cycle.
        EXPECT_NEAR(signChanges(s), 2 * c.hz * c.ms / 1000, 2) << c.hz << " Hz " << c.ms << " ms";
    }
}

TEST(SquareToneTest, FadesInAndOutWithoutClicks)
{
    // The wave starts and ends at silence and its loudness rises and falls over the fade, never in a jump.
    const auto s = render(SquareTone(1308, 39, 48000), 7);
    const size_t fade = static_cast<size_t>(SquareTone::kFadeMs * 48);
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s.back(), 0);
    for (size_t i = 0; i < fade; ++i) {
        // The bound grows linearly: sample i may reach at most kAmplitude times (i+1)/fade,
        // counted from either end.
        const int envelope = static_cast<int>(SquareTone::kAmplitude * (i + 1) / fade);
        EXPECT_LE(std::abs(s[i]), envelope) << i;
        EXPECT_LE(std::abs(s[s.size() - 1 - i]), envelope) << i;
    }
    EXPECT_EQ(std::abs(s[s.size() / 2]), SquareTone::kAmplitude);
}

TEST(SquareToneTest, MixesOntoWhatIsThere)
{
    SquareTone tone(1000, 10, 48000);
    std::vector<int32_t> mix(1000, 5);
    // 10 ms at 48000 Hz is 480 samples, and that is the count returned even though there is room
    // for 1000.
    EXPECT_EQ(tone.mixInto(mix.data(), mix.size()), 480u);
    EXPECT_TRUE(tone.done());
    EXPECT_EQ(mix[480], 5) << "nothing beyond the tone";
    // A default-constructed tone has nothing to mix and returns 0.
    EXPECT_EQ(SquareTone().mixInto(mix.data(), 10), 0u);
}

TEST(DefaultSoundTest, TwoFallingNotes)
{
    const auto s = makeDefaultSound(48000);
    ASSERT_EQ(s.size(), (130u + 190u) * 48);
    // Estimates pitch as sign flips over two, divided by the window length in seconds. The windows
    // keep 10 ms clear of each note's edges within the 130 ms and 190 ms notes.
    auto crossings = [&](size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; ++i)
            n += (s[i] >= 0) != (s[i - 1] >= 0);
        return n / 2.0 / ((to - from) / 48000.0);
    };
    EXPECT_NEAR(crossings(10 * 48, 120 * 48), 988, 15);
    EXPECT_NEAR(crossings(140 * 48, 300 * 48), 784, 15);
    EXPECT_EQ(s.front(), 0);
    EXPECT_LT(std::abs(s.back()), 200);
}

} // namespace

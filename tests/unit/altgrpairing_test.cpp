/*
 * Checks, message by message, which Left Ctrl messages AltGrPairing::madeUp marks as made up. Each
 * case lists key messages in queue order, each with the answer expected for it. The test passes
 * the message after each one as its look-ahead, and the last message gets none. One AltGrPairing
 * serves a whole case, so earlier messages can change later answers and the order of steps
 * matters.
 */
#include "core/keys/altgrpairing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Key = AltGrPairing::Key;
using Message = AltGrPairing::Message;

// Builders for the three keys the cases use; the flag is true for a press and false for a release,
// and the time is in milliseconds.
Message ctrl(bool press, uint32_t time)
{
    return {Key::LeftCtrl, press, time};
}
Message altGr(bool press, uint32_t time)
{
    return {Key::RightAlt, press, time};
}
Message other(bool press, uint32_t time)
{
    return {Key::Other, press, time};
}

constexpr bool kDown = true, kUp = false;

struct Step
{
    Message message;
    bool madeUp; // expected
};

struct PairingCase
{
    const char* what;
    std::vector<Step> steps; // the key messages in the order the queue has them
};

class AltGrPairingTest : public testing::TestWithParam<PairingCase>
{
};

// Each message is taken with the one after it in the queue as the next, as the window's thread finds them.
TEST_P(AltGrPairingTest, DropsOnlyTheMadeUpCtrl)
{
    const PairingCase& c = GetParam();
    // Kept across all of a case's messages: in the second case a Ctrl release is made up only
    // because of the Right Alt release before it, and in the sixth the same time match is kept
    // because no made-up press came first.
    AltGrPairing pairing;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        // The last step gets std::nullopt, which the final case expects to be judged kept.
        const std::optional<Message> next =
            i + 1 < c.steps.size() ? std::optional(c.steps[i + 1].message) : std::nullopt;
        EXPECT_EQ(pairing.madeUp(c.steps[i].message, next), c.steps[i].madeUp) << c.what << ", message " << i;
    }
}

// By these cases, a Ctrl is made up when the next message is a Right Alt of the same time and the
// same direction. A Ctrl whose next message differs in key, time or direction is kept, and so is a
// Ctrl with no next message. Right Alt and other keys are never marked.
INSTANTIATE_TEST_SUITE_P(
    Pairs, AltGrPairingTest,
    testing::Values(
        PairingCase{"AltGr tapped: the Ctrl before each Right Alt message, with its time, is made up",
                    {{ctrl(kDown, 1000), true},
                     {altGr(kDown, 1000), false},
                     {ctrl(kUp, 1090), true},
                     {altGr(kUp, 1090), false}}},
        PairingCase{"AltGr's made-up release after the Right Alt's",
                    {{ctrl(kDown, 1000), true},
                     {altGr(kDown, 1000), false},
                     {altGr(kUp, 1090), false},
                     {ctrl(kUp, 1090), true}}},
        PairingCase{"AltGr held: its repeats come as pairs too",
                    {{ctrl(kDown, 1000), true},
                     {altGr(kDown, 1000), false},
                     {ctrl(kDown, 1500), true},
                     {altGr(kDown, 1500), false},
                     {ctrl(kUp, 1600), true},
                     {altGr(kUp, 1600), false}}},
        PairingCase{"a real Ctrl pressed before AltGr is kept, and its release after AltGr's",
                    {{ctrl(kDown, 900), false},
                     {ctrl(kDown, 1000), true},
                     {altGr(kDown, 1000), false},
                     {ctrl(kUp, 1090), true},
                     {altGr(kUp, 1090), false},
                     {ctrl(kUp, 1200), false}}},
        PairingCase{"a real Ctrl pressed after AltGr, and let go before it, is kept",
                    {{ctrl(kDown, 1000), true},
                     {altGr(kDown, 1000), false},
                     {ctrl(kDown, 1040), false},
                     {ctrl(kUp, 1070), false},
                     {ctrl(kUp, 1090), true},
                     {altGr(kUp, 1090), false}}},
        PairingCase{"a real Ctrl let go in AltGr's release millisecond, without a made-up press, is kept",
                    {{ctrl(kDown, 900), false},
                     {altGr(kDown, 950), false},
                     {ctrl(kUp, 1090), false},
                     {altGr(kUp, 1090), false}}},
        PairingCase{"a lone Ctrl whose time matches nothing is kept",
                    {{ctrl(kDown, 1000), false}, {ctrl(kUp, 1080), false}}},
        PairingCase{"a Ctrl followed by Right Alt at another time, or by another key at its time, is kept",
                    {{ctrl(kDown, 1000), false},
                     {altGr(kDown, 1001), false},
                     {ctrl(kUp, 1100), false},
                     {other(kUp, 1100), false},
                     {altGr(kUp, 1200), false}}},
        PairingCase{"a Ctrl with the time of a Right Alt release that follows it is a press, not the release's pair",
                    {{altGr(kDown, 900), false},
                     {ctrl(kDown, 1000), false},
                     {altGr(kUp, 1000), false},
                     {ctrl(kUp, 1100), false}}},
        PairingCase{"the last message in the queue, a Ctrl with no message after it yet, is kept",
                    {{other(kDown, 1000), false}, {ctrl(kDown, 1000), false}}}));

} // namespace

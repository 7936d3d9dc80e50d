#include "core/keys/altgrpairing.h"

bool AltGrPairing::madeUp(const Message& message, const std::optional<Message>& next)
{
    const std::optional<Message> previous = previous_;
    previous_ = message;
    if (message.key != Key::LeftCtrl)
        return false;
    // Windows sends the made-up Ctrl just before the Right Alt; the release may come on either side of it.
    const bool paired = (next && pairs(message, *next)) || (!message.press && previous && pairs(message, *previous));
    if (message.press) {
        if (paired)
            madeUpDown_ = true;
        return paired;
    }
    // Only a release that ends a made-up press is made up: a real Ctrl let go in the same millisecond as AltGr,
    // with no made-up press before it, is kept.
    if (paired && madeUpDown_) {
        madeUpDown_ = false;
        return true;
    }
    return false;
}

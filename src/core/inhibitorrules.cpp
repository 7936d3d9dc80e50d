/*
 * Tracks which surface holds an inhibitor. update returns the release or request a change needs,
 * and inactive reports whether one is still held; both clear active_.
 */
#include "core/inhibitorrules.h"

namespace platform {

InhibitorRules::Step InhibitorRules::update(bool wanted, Surface surface)
{
    const Surface target = wanted ? surface : nullptr;
    if (target == held_)
        return Step::None;
    const bool had = held_ != nullptr;
    held_ = target;
    active_ = false;
    if (!target)
        return Step::Release;
    return had ? Step::ReleaseThenAsk : Step::Ask;
}

bool InhibitorRules::inactive()
{
    active_ = false;
    return held_ != nullptr;
}

} // namespace platform

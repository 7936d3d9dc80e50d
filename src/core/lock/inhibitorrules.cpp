/*
 * Tracks the one inhibitor held through held_: update() decides the release and ask steps, the
 * answer callbacks set active_ and answered_, and unanswered() reports a silent request once.
 */
#include "core/lock/inhibitorrules.h"

namespace platform {

InhibitorRules::Step InhibitorRules::update(bool wanted, Surface surface, Clock::time_point now)
{
    // A request still awaiting its answer survives the window losing its activity, so the
    // compositor's question does not cancel it.
    if (!wanted && surface == held_ && awaitingAnswer(now))
        return Step::None;
    const Surface target = wanted ? surface : nullptr;
    if (target == held_)
        return Step::None;
    const bool had = held_ != nullptr;
    held_ = target;
    active_ = false;
    answered_ = false;
    toldUnanswered_ = false;
    askedAt_ = now;
    if (!target)
        return Step::Release;
    return had ? Step::ReleaseThenAsk : Step::Ask;
}

bool InhibitorRules::inactive()
{
    active_ = false;
    answered_ = true;
    return held_ != nullptr;
}

bool InhibitorRules::unanswered(Clock::time_point now)
{
    if (!held_ || answered_ || toldUnanswered_ || now - askedAt_ < kAnswerWait)
        return false;
    toldUnanswered_ = true;
    return true;
}

} // namespace platform

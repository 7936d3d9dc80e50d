/*
 * Times an unbroken run of failures from its first until reset().
 */
#include "core/lock/grabfailurewatch.h"

namespace platform {

bool GrabFailureWatch::failed(Clock::time_point now)
{
    if (!since_)
        since_ = now;
    return now - *since_ >= kForGood;
}

} // namespace platform

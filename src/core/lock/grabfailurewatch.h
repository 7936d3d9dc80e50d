#pragma once

#include <chrono>
#include <optional>

namespace platform {

// Tells a keyboard grab that fails for a moment (a window manager busy with a
// drag, another program's menu open) from one that fails for good, so the
// user hears of the second only.
class GrabFailureWatch
{
public:
    using Clock = std::chrono::steady_clock;

    // Longer than any drag or menu a user keeps open while trying keys.
    static constexpr std::chrono::milliseconds kForGood{3000};

    // One failed attempt. True at the first failure that comes kForGood or
    // more after the first of an unbroken run of failures.
    bool failed(Clock::time_point now);
    // The grab held, or is no longer wanted: the next failure starts a new run.
    void reset() { since_.reset(); }

private:
    std::optional<Clock::time_point> since_;
};

} // namespace platform

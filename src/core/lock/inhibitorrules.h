#pragma once

#include <chrono>

namespace platform {

// When the Wayland shortcut lock asks the compositor for a shortcuts
// inhibitor on the main window's surface, and when it lets it go. The
// compositor takes a second inhibitor for the same surface as a protocol
// error, and the toolkit replaces the window's surface each time the window
// is shown again, so the inhibitor follows the surface.
class InhibitorRules
{
public:
    // Identity of a surface only; never read through.
    using Surface = const void*;
    using Clock = std::chrono::steady_clock;

    // Compositors that grant answer at once; one that asks the user first
    // (GNOME), or never grants (sway told so for the window), is silent.
    static constexpr std::chrono::seconds kAnswerWait{5};

    enum class Step
    {
        None,
        Ask,            // ask for an inhibitor on the surface given
        Release,        // destroy the one held
        ReleaseThenAsk, // destroy the one held, then ask on the surface given
    };

    // After every change of the lock, the window's activity or visibility.
    // wanted: the lock is on and the window active and shown; surface: the
    // window's surface now, null while it has none or is hidden.
    //
    // A compositor that asks the user first (GNOME) puts its question in a
    // window of its own, which takes the keyboard from ours right after the
    // request: that is not the user leaving, so an unanswered request on the
    // window's surface stays until it is answered or kAnswerWait is over. (An
    // inhibitor acts only while its surface has the keyboard: keeping it
    // traps no one.)
    Step update(bool wanted, Surface surface, Clock::time_point now);

    // The compositor's answers about the inhibitor held. inactive() returns
    // true when the lock is wanted but does not hold: the compositor, or the
    // user through it, declined. (Losing the focus sends no answer.)
    void active()
    {
        active_ = true;
        answered_ = true;
    }
    bool inactive();
    // True once per inhibitor, when it has been held kAnswerWait without
    // any answer: the lock does not hold, and may never.
    bool unanswered(Clock::time_point now);

    bool holding() const { return held_ != nullptr; }
    // An inhibitor is held without an answer, and kAnswerWait is not over.
    bool awaitingAnswer(Clock::time_point now) const { return held_ && !answered_ && now - askedAt_ < kAnswerWait; }
    bool isActive() const { return held_ != nullptr && active_; }

private:
    Surface held_ = nullptr;
    bool active_ = false;
    bool answered_ = false;
    bool toldUnanswered_ = false;
    Clock::time_point askedAt_{};
};

} // namespace platform

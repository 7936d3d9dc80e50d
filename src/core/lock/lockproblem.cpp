/*
 * Turns each lock problem into its message and makes sure each message reaches standard error at
 * most once per run. sayOnce() asks LockNotice::firstTime(), which marks the problem as said in a
 * flag array indexed by the enum's value, and prints and flushes only when it was not said before.
 */
#include "core/lock/lockproblem.h"

#include <cstdio>

namespace platform {

std::string lockProblemText(LockProblem problem)
{
    switch (problem) {
    case LockProblem::NoInhibitProtocol:
        return "Lumitap: the shortcut lock cannot hold here: this Wayland compositor does not let programs take its "
               "shortcuts (keyboard shortcuts inhibit), so they stay active.";
    case LockProblem::Declined:
        // GNOME 43 says this only after Super+Escape, its key to take the shortcuts back: a new request is
        // granted then, without asking, and Lumitap makes one when its window is activated again.
        return "Lumitap: the shortcut lock does not hold: the compositor declined to pass its shortcuts to Lumitap "
               "(on GNOME, Super+Escape does that); switch to another window and back for Lumitap to ask again "
               "(on GNOME after Deny, restart Lumitap instead, or allow it in Settings, Apps, Lumitap; on sway, "
               "see 'shortcuts_inhibitor').";
    case LockProblem::NotGranted:
        return "Lumitap: the shortcut lock does not hold yet: the compositor has not let Lumitap take its shortcuts "
               "(on GNOME, answer Allow if it is asking; after Deny, restart Lumitap to be asked again, or allow it "
               "in Settings, Apps, Lumitap; on sway, see 'shortcuts_inhibitor').";
    case LockProblem::ThroughXWayland:
        return "Lumitap: the shortcut lock cannot hold through XWayland: the compositor keeps its shortcuts; run "
               "Lumitap natively on Wayland (without QT_QPA_PLATFORM=xcb) to lock them.";
    case LockProblem::KeyboardTaken:
        return "Lumitap: the shortcut lock does not hold: another program keeps the keyboard grabbed; Lumitap takes "
               "it as soon as that program lets go.";
    case LockProblem::HookRefused:
        return "Lumitap: the shortcut lock cannot hold: Windows refused its keyboard hook, so the Windows key and "
               "the system's shortcuts stay active.";
    }
    // Reached only for a value outside the enumeration; the result is then an empty string.
    return {};
}

bool LockNotice::firstTime(LockProblem problem)
{
    // The array holds one flag for each of the six enumerators, and at() throws std::out_of_range
    // for any value past them instead of reading outside the array.
    bool& said = said_.at(static_cast<std::size_t>(problem));
    const bool first = !said;
    // Set even when already set, so the first call for a problem returns true and every later call
    // returns false.
    said = true;
    return first;
}

void sayOnce(LockNotice& notice, LockProblem problem)
{
    if (notice.firstTime(problem)) {
        std::fprintf(stderr, "%s\n", lockProblemText(problem).c_str());
        // Flushed so the line appears at once even if standard error is buffered.
        std::fflush(stderr);
    }
}

} // namespace platform

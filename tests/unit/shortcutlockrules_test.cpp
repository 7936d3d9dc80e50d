/*
 * Tests three lock helpers. InhibitorRules decides when to ask for and release the window's
 * shortcut inhibitor as the wish and surface change and the compositor answers. GrabFailureWatch
 * reports a run of grab failures once it lasts kForGood. LockNotice and lockProblemText show each
 * problem once, in a line of its own. The inhibitor cases feed changes in order and check each
 * step returned, along with how many inhibitors are held.
 */
#include "core/lock/grabfailurewatch.h"
#include "core/lock/inhibitorrules.h"
#include "core/lock/lockproblem.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using platform::GrabFailureWatch;
using platform::InhibitorRules;
using platform::LockNotice;
using platform::LockProblem;
using Step = InhibitorRules::Step;

namespace {

// Two surfaces of the window: the toolkit makes a new one at each show.
const char surfaces[2] = {};
// A and B are two different non-null pointers into one array, enough to tell the surfaces apart
// from each other and from nullptr.
const InhibitorRules::Surface A = &surfaces[0];
const InhibitorRules::Surface B = &surfaces[1];

// None leaves the compositor's last answer as it was before the change.
enum class Answer
{
    None,
    Active,
    Inactive
};

struct Change
{
    bool wanted;
    InhibitorRules::Surface surface;
    // The step update should return for this change.
    Step expected;
    int atMs = 0;                 // since the first change
    Answer before = Answer::None; // the compositor's answer just before this change
};

struct InhibitorCase
{
    const char* name;
    std::vector<Change> changes;
};

class InhibitorRulesTest : public testing::TestWithParam<InhibitorCase>
{
};

TEST_P(InhibitorRulesTest, AsksAndReleasesAtTheRightChanges)
{
    InhibitorRules rules;
    int asked = 0;
    for (const Change& change : GetParam().changes) {
        // The answer is given before update, as if it had come in between two changes.
        if (change.before == Answer::Active)
            rules.active();
        else if (change.before == Answer::Inactive)
            rules.inactive();
        // Read before update, so the check below can tell an inhibitor kept through a None step
        // from one dropped.
        const bool wasHeld = rules.holding();
        const Step step = rules.update(change.wanted, change.surface,
                                       InhibitorRules::Clock::time_point(std::chrono::milliseconds(change.atMs)));
        EXPECT_EQ(step, change.expected) << "at change " << asked;
        ++asked;
        // Never more than one inhibitor for the window: held while wanted on a surface, or kept.
        EXPECT_EQ(rules.holding(), change.wanted ? change.surface != nullptr : wasHeld && step == Step::None);
    }
}

// The unanswered cases keep the request at 20 ms, while the keyboard is elsewhere, and expect its
// release by 5000 ms once the answer wait is over.
INSTANTIATE_TEST_SUITE_P(
    Changes, InhibitorRulesTest,
    testing::Values(
        InhibitorCase{"AsksOnceHoweverOftenTheWindowIsActivated",
                      {{true, A, Step::Ask}, {true, A, Step::None}, {true, A, Step::None}}},
        InhibitorCase{"LetsGoWhenDeactivatedAndAsksAgainWhenActive",
                      {{true, A, Step::Ask},
                       {false, A, Step::Release, 100, Answer::Active},
                       {false, A, Step::None, 200},
                       {true, A, Step::Ask, 300}}},
        InhibitorCase{"LetsADeclinedRequestGoWhenDeactivated",
                      {{true, A, Step::Ask}, {false, A, Step::Release, 100, Answer::Inactive}}},
        // GNOME's question takes the keyboard about 20 ms after the request.
        InhibitorCase{"KeepsAnUnansweredRequestWhileAnotherWindowHasTheKeyboard",
                      {{true, A, Step::Ask}, {false, A, Step::None, 20}, {true, A, Step::None, 3000, Answer::Active}}},
        InhibitorCase{"LetsAnUnansweredRequestGoOnceTheAnswerWaitIsOver",
                      {{true, A, Step::Ask}, {false, A, Step::None, 20}, {false, A, Step::Release, 5000}}},
        // Hidden, or the lock turned off: the window has no surface for the lock.
        InhibitorCase{"LetsAnUnansweredRequestGoWhenHiddenOrTurnedOff",
                      {{true, A, Step::Ask}, {false, nullptr, Step::Release, 20}}},
        InhibitorCase{"AsksOnTheNewSurfaceAfterHideAndShow",
                      {{true, A, Step::Ask}, {false, nullptr, Step::Release}, {true, B, Step::Ask}}},
        InhibitorCase{"FollowsASurfaceReplacedWhileWanted", {{true, A, Step::Ask}, {true, B, Step::ReleaseThenAsk}}},
        InhibitorCase{"WaitsForASurface", {{true, nullptr, Step::None}, {true, A, Step::Ask}}},
        InhibitorCase{"NeverAsksWhileNotWanted", {{false, A, Step::None}, {false, B, Step::None}}},
        InhibitorCase{"LetsGoWhenTheSurfaceGoes", {{true, A, Step::Ask}, {true, nullptr, Step::Release}}}),
    [](const testing::TestParamInfo<InhibitorCase>& info) { return std::string(info.param.name); });

TEST(InhibitorRules, InactiveIsADeclineOnlyWhileAnInhibitorIsHeld)
{
    InhibitorRules rules;
    // With no inhibitor held, inactive declines nothing and returns false.
    EXPECT_FALSE(rules.inactive()) << "nothing asked for, nothing declined";
    rules.update(true, A, {});
    EXPECT_FALSE(rules.isActive());
    rules.active();
    EXPECT_TRUE(rules.isActive());
    // An answered inhibitor made inactive counts as declined and is no longer active.
    EXPECT_TRUE(rules.inactive());
    EXPECT_FALSE(rules.isActive());
    rules.active();
    rules.update(false, A, {});
    EXPECT_FALSE(rules.isActive()) << "a released inhibitor is not active";
    // After the release, inactive is no decline.
    EXPECT_FALSE(rules.inactive());
    rules.update(true, B, {});
    EXPECT_FALSE(rules.isActive()) << "a new inhibitor waits for its own answer";
}

TEST(InhibitorRules, AnInhibitorLeftWithoutAnswerIsToldOnceAndEachNewOneWaitsAfresh)
{
    using namespace std::chrono_literals;
    // Only differences from t0 matter to the rules, so the clock's epoch serves as the start.
    const InhibitorRules::Clock::time_point t0{};
    const auto wait = InhibitorRules::kAnswerWait;
    InhibitorRules rules;
    EXPECT_FALSE(rules.unanswered(t0 + 1h)) << "nothing asked for";
    rules.update(true, A, t0);
    EXPECT_FALSE(rules.unanswered(t0 + wait - 1ms));
    // Unanswered turns true exactly kAnswerWait after the ask, and only once.
    EXPECT_TRUE(rules.unanswered(t0 + wait));
    EXPECT_FALSE(rules.unanswered(t0 + wait + 1s)) << "told once";

    // Asked again after a deactivation: its own wait, from its own asking.
    rules.update(false, A, t0 + 10s);
    EXPECT_FALSE(rules.unanswered(t0 + 1h)) << "nothing held";
    rules.update(true, A, t0 + 20s);
    EXPECT_FALSE(rules.unanswered(t0 + 20s + wait - 1ms));
    // The new wait runs from this ask at 20 s, not from the first.
    EXPECT_TRUE(rules.unanswered(t0 + 20s + wait));

    // Any answer, yes or no, is an answer.
    rules.update(true, B, t0 + 30s);
    rules.active();
    EXPECT_FALSE(rules.unanswered(t0 + 1h));
    rules.update(true, A, t0 + 40s);
    rules.inactive();
    EXPECT_FALSE(rules.unanswered(t0 + 1h));
}

TEST(GrabFailureWatch, ReportsOnlyAnUnbrokenRunOfFailuresOfTheFullLength)
{
    using namespace std::chrono_literals;
    const GrabFailureWatch::Clock::time_point t0{};
    GrabFailureWatch watch;
    // Failures every 100 ms for just under the limit, as the retries make them.
    for (auto t = 0ms; t < GrabFailureWatch::kForGood; t += 100ms)
        EXPECT_FALSE(watch.failed(t0 + t));
    // The failure exactly kForGood after the run began is the one reported.
    EXPECT_TRUE(watch.failed(t0 + GrabFailureWatch::kForGood));

    // A success in between starts a new run.
    watch.reset();
    EXPECT_FALSE(watch.failed(t0 + 10s));
    // Still 1 ms short of kForGood from the new run's start at 10 s.
    EXPECT_FALSE(watch.failed(t0 + 10s + GrabFailureWatch::kForGood - 1ms));
    watch.reset();
    // After another reset, a time past the old limit starts a fresh run, so nothing is reported.
    EXPECT_FALSE(watch.failed(t0 + 10s + GrabFailureWatch::kForGood + 1ms));
}

TEST(LockNotice, SaysEachProblemOnceInItsOwnWords)
{
    const LockProblem all[] = {LockProblem::NoInhibitProtocol, LockProblem::Declined,      LockProblem::NotGranted,
                               LockProblem::ThroughXWayland,   LockProblem::KeyboardTaken, LockProblem::HookRefused};
    LockNotice notice;
    std::set<std::string> texts;
    for (LockProblem problem : all) {
        // firstTime is true only on a problem's first showing.
        EXPECT_TRUE(notice.firstTime(problem));
        EXPECT_FALSE(notice.firstTime(problem));
        const std::string text = platform::lockProblemText(problem);
        EXPECT_EQ(text.find('\n'), std::string::npos) << "one line: " << text;
        EXPECT_NE(text.find("shortcut lock"), std::string::npos) << text;
        texts.insert(text);
    }
    // Six different texts, one for each problem.
    EXPECT_EQ(texts.size(), std::size(all));
    // GNOME asks once per start and reports a Deny as silence: both say what works then.
    for (LockProblem problem : {LockProblem::Declined, LockProblem::NotGranted}) {
        const std::string text = platform::lockProblemText(problem);
        for (const char* part : {"GNOME", "restart", "Settings"})
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    }
    // GNOME declines only after Super+Escape; going back to the window gets the lock again.
    EXPECT_NE(platform::lockProblemText(LockProblem::Declined).find("switch to another window and back"),
              std::string::npos);
    // The XWayland text names the QT_QPA_PLATFORM environment variable.
    EXPECT_NE(platform::lockProblemText(LockProblem::ThroughXWayland).find("QT_QPA_PLATFORM"), std::string::npos);
}

} // namespace

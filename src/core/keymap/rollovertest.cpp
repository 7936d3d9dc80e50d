/*
 * Runs the guided rollover test: a fixed list of key sets, from the home row and a gaming set to
 * sweeps of two to ten keys, asked for one at a time. press and release track every key that is
 * down in down_, running or not, so the map must feed them all; while the test runs, a press of a
 * set key keeps the largest group of that set held together, and other keys pressed while set keys
 * are held are kept as phantoms. next and stop turn the current set into a RolloverResult, and
 * gradeLine, setLine, failedLines and instructions turn results into text through a KeyNamer.
 */
#include "core/keymap/rollovertest.h"

#include <algorithm>

namespace {

constexpr PhysicalKey kQ = 16, kW = 17, kE = 18, kR = 19, kU = 22, kI = 23, kO = 24, kP = 25;
constexpr PhysicalKey kA = 30, kS = 31, kD = 32, kF = 33, kJ = 36, kK = 37, kL = 38, kSemicolon = 39;
constexpr PhysicalKey kLeftCtrl = 29, kLeftShift = 42, kSpace = 57, kV = 47, kN = 49;
// The first sweep's size; gradeLine also uses it to tell whether a smaller set could have been
// asked for.
constexpr size_t kSmallestSweep = 2;

bool contains(const std::vector<PhysicalKey>& keys, PhysicalKey key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The set's keys, in the set's order, that are (in true) or are not (in false) in keys. Set {A, S,
// D} with keys {D, A} gives {A, D} for in and {S} for out.
std::vector<PhysicalKey> inSetOrder(const RolloverSet& set, const std::vector<PhysicalKey>& keys, bool in)
{
    std::vector<PhysicalKey> out;
    std::copy_if(set.keys.begin(), set.keys.end(), std::back_inserter(out),
                 [&](PhysicalKey key) { return contains(keys, key) == in; });
    return out;
}

std::string commaList(const std::vector<PhysicalKey>& keys, const KeyNamer& name)
{
    std::string text;
    for (const PhysicalKey key : keys)
        text += (text.empty() ? "" : ", ") + name(key);
    return text;
}

// "O blocked, G phantom".
std::string faults(const RolloverResult& result, const KeyNamer& name)
{
    // Blocked keys come first, then phantoms; empty when the result has neither.
    std::string text;
    if (!result.blocked.empty())
        text = commaList(result.blocked, name) + " blocked";
    if (!result.phantom.empty())
        text += (text.empty() ? "" : ", ") + commaList(result.phantom, name) + " phantom";
    return text;
}

} // namespace

const std::vector<RolloverSet>& rolloverSets()
{
    // Built once on first use and never changed, so the set pointers kept in results stay valid.
    static const std::vector<RolloverSet> sets = [] {
        std::vector<RolloverSet> all{{"home row", {kA, kS, kD, kF, kJ, kK, kL, kSemicolon}},
                                     {"gaming set", {kW, kA, kS, kD, kLeftShift, kSpace, kLeftCtrl}}};
        const std::vector<PhysicalKey> sweep{kQ, kW, kE, kR, kU, kI, kO, kP, kV, kN};
        // Each sweep is a prefix of the sweep keys, sizes 2 through 10: nine sweeps after the two
        // named sets.
        for (size_t count = kSmallestSweep; count <= sweep.size(); ++count)
            all.push_back({"sweep", std::vector<PhysicalKey>(sweep.begin(), sweep.begin() + count)});
        return all;
    }();
    return sets;
}

std::string rolloverSetTitle(const RolloverSet& set)
{
    std::string title = set.name;
    if (!title.empty())
        title[0] = static_cast<char>(title[0] - ('a' <= title[0] && title[0] <= 'z' ? 'a' - 'A' : 0));
    return title + ", " + std::to_string(set.keys.size()) + " keys";
}

std::string rolloverKeyList(const std::vector<PhysicalKey>& keys, const KeyNamer& name)
{
    std::string text;
    for (const PhysicalKey key : keys)
        text += (text.empty() ? "" : " ") + name(key);
    return text;
}

// Starts at the first set with no results; down_ is left alone.
void RolloverTest::start()
{
    results_.clear();
    running_ = true;
    current_ = 0;
    tried_ = false;
    best_.clear();
    phantom_.clear();
    // Keys held when the test starts are held for it too: the map saw their presses.
}

void RolloverTest::stop()
{
    if (!running_)
        return;
    // The current set is recorded only if one of its keys, or a phantom, was pressed.
    if (tried_)
        record();
    running_ = false;
    // A test that ended before any set was tried keeps no result.
}

void RolloverTest::next()
{
    if (!running_)
        return;
    // Unlike stop, the current set is recorded even untried, as skipped; after the last set the
    // test stops.
    record();
    tried_ = false;
    best_.clear();
    phantom_.clear();
    if (++current_ >= rolloverSets().size())
        running_ = false;
}

void RolloverTest::clear()
{
    running_ = false;
    current_ = 0;
    tried_ = false;
    best_.clear();
    phantom_.clear();
    results_.clear();
}

void RolloverTest::record()
{
    const RolloverSet& set = rolloverSets()[current_];
    RolloverResult result;
    result.set = &set;
    result.tried = tried_;
    // Blocked keys are worked out only for a tried set, so a skipped set reports none.
    result.arrived = inSetOrder(set, best_, true);
    if (tried_)
        result.blocked = inSetOrder(set, best_, false);
    result.phantom = phantom_;
    results_.push_back(std::move(result));
}

const RolloverSet* RolloverTest::currentSet() const
{
    return running_ ? &rolloverSets()[current_] : nullptr;
}

bool RolloverTest::asked(PhysicalKey key) const
{
    const RolloverSet* set = currentSet();
    return set && contains(set->keys, key);
}

int RolloverTest::heldOfSet() const
{
    const RolloverSet* set = currentSet();
    // 0 when the test is not running.
    return set ? static_cast<int>(inSetOrder(*set, down_, true).size()) : 0;
}

// A key already down (a repeat, or a press without its release) changes nothing and returns false.
// The next and stop keys are checked before set membership. True means what the test shows has
// changed.
bool RolloverTest::press(PhysicalKey key)
{
    // Kept whether or not the test runs: keys held as it starts count for its first set.
    const bool known = contains(down_, key);
    if (!known)
        down_.push_back(key);
    if (!running_ || known)
        return false;
    if (std::find(std::begin(kRolloverNextKeys), std::end(kRolloverNextKeys), key) != std::end(kRolloverNextKeys)) {
        next();
        return true;
    }
    if (key == kRolloverStopKey) {
        stop();
        return true;
    }
    const RolloverSet& set = rolloverSets()[current_];
    if (contains(set.keys, key)) {
        tried_ = true;
        const std::vector<PhysicalKey> held = inSetOrder(set, down_, true);
        // best_ is replaced only by a strictly larger group: holding A, S, D and later only A, S
        // keeps the three.
        if (held.size() > best_.size())
            best_ = held;
        return true;
    }
    // A key of no set pressed while none of the set is held is the user's, not the keyboard's.
    if (heldOfSet() == 0 || contains(phantom_, key))
        return false;
    tried_ = true;
    phantom_.push_back(key);
    return true;
}

bool RolloverTest::release(PhysicalKey key)
{
    const auto found = std::find(down_.begin(), down_.end(), key);
    if (found == down_.end())
        return false;
    down_.erase(found);
    // True only while running and for a key of the current set; a release of a key not in down_ is
    // ignored.
    return running_ && asked(key);
}

bool RolloverTest::lost()
{
    down_.clear();
    // Results and the current set are kept; only what is held is forgotten.
    return running_;
}

// The failure shown is the smallest tried set that did not arrive whole, the earliest among equal
// sizes. Example: sweeps of 2 to 6 whole and 7 failed give "6-key rollover: every set of up to 6
// arrived whole; 7 keys: …". With no failure, reaching the largest set, 10 keys, reads "n-key
// rollover".
std::string RolloverTest::gradeLine(const KeyNamer& name) const
{
    const RolloverResult* firstFailed = nullptr;
    size_t largestTried = 0;
    for (const RolloverResult& result : results_) {
        if (!result.tried)
            continue;
        const size_t size = result.set->keys.size();
        largestTried = std::max(largestTried, size);
        if (!result.whole() && (!firstFailed || size < firstFailed->set->keys.size()))
            firstFailed = &result;
    }
    if (largestTried == 0)
        return "No set was tried";
    if (!firstFailed) {
        const size_t largest = rolloverSets().back().keys.size();
        const std::string upTo = std::to_string(largestTried);
        return (largestTried >= largest ? std::string("n") : "At least " + upTo) +
               "-key rollover: every set tried (up to " + upTo + ") arrived whole";
    }
    const size_t failed = firstFailed->set->keys.size();
    // The rollover shown is the largest set tried that arrived whole: sizes between it and the failed one
    // may not have been tried.
    size_t whole = 0;
    for (const RolloverResult& result : results_) {
        if (result.whole() && result.set->keys.size() < failed)
            whole = std::max(whole, result.set->keys.size());
    }
    const std::string what = std::to_string(failed) + " keys: " + faults(*firstFailed, name);
    if (whole == 0)
        return "Less than " + std::to_string(failed) + "-key rollover: " + what +
               (failed > kSmallestSweep ? "; no smaller set was tried" : "");
    const std::string upTo = std::to_string(whole);
    return upTo + "-key rollover: every set of up to " + upTo + " arrived whole; " + what;
}

std::string RolloverTest::setLine(const RolloverResult& result, const KeyNamer& name) const
{
    // A tried set that was not whole shows its blocked and phantom keys instead of a verdict.
    return rolloverSetTitle(*result.set) + " (" + rolloverKeyList(result.set->keys, name) + "): " +
           (!result.tried    ? "skipped"
            : result.whole() ? "arrived whole"
                             : faults(result, name));
}

std::vector<std::string> RolloverTest::failedLines(const KeyNamer& name) const
{
    std::vector<std::string> lines;
    for (const RolloverResult& result : results_) {
        // Skipped sets are not failures and are left out.
        if (result.tried && !result.whole())
            lines.push_back(setLine(result, name));
    }
    return lines;
}

std::string RolloverTest::instructions(const KeyNamer& name) const
{
    const RolloverSet* set = currentSet();
    if (!set)
        return {};
    // The set number counts from 1 for the user, while current_ counts from 0.
    std::string text =
        "Set " + std::to_string(current_ + 1) + " of " + std::to_string(rolloverSets().size()) + ", " +
        rolloverSetTitle(*set) + ": hold " + rolloverKeyList(set->keys, name) +
        " together, let go, then press Enter or click Next (Esc ends the test).\nHeld: " + std::to_string(heldOfSet()) +
        " of " + std::to_string(set->keys.size()) + ", most together: " + std::to_string(mostOfSet());
    if (!phantom_.empty())
        text += "; not asked for: " + commaList(phantom_, name);
    return text;
}

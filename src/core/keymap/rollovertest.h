#pragma once

#include "core/keymap/boardlayout.h"

#include <functional>
#include <string>
#include <vector>

// One set of keys the rollover test asks the user to hold together.
struct RolloverSet
{
    std::string name; // "home row", "gaming set", "sweep"
    std::vector<PhysicalKey> keys;
};

// The sets in the order they are asked for: the home row (A S D F J K L ;), a
// gaming set (W A S D, Left Shift, Space, Left Ctrl), and a sweep of growing
// sets of 2 to 10 keys across the letter block: Q W E R for the left hand's
// fingers, U I O P for the right's, then V and N for the thumbs. The sweep
// keeps to the top and bottom rows, where the other two sets keep to the home
// row, so a keyboard's matrix is tried across three rows.
const std::vector<RolloverSet>& rolloverSets();

// Keys that move the test on to the next set, and the one that ends it: none
// of them belongs to any set, so a key held for a set never moves on.
inline constexpr PhysicalKey kRolloverNextKeys[] = {28, 96}; // Enter, Keypad Enter
inline constexpr PhysicalKey kRolloverStopKey = 1;           // Esc

// What one set gave. Arrived: the keys of the set down together at the moment
// most of them were down. Blocked: the keys of the set never down while that
// many others were held, the ones a keyboard that cannot report them all drops.
// Phantom: keys not in the set that arrived while a key of the set was held
// (ghosting, or a key the keyboard made up).
struct RolloverResult
{
    const RolloverSet* set = nullptr;
    bool tried = false; // a key of the set, or a phantom, arrived
    std::vector<PhysicalKey> arrived;
    std::vector<PhysicalKey> blocked;
    std::vector<PhysicalKey> phantom;

    bool whole() const { return tried && blocked.empty() && phantom.empty(); }
};

using KeyNamer = std::function<std::string(PhysicalKey)>;

// The guided rollover test, fed with the key map's presses and releases of
// physical keys (no auto-repeats). Per event it looks at a few keys only.
class RolloverTest
{
public:
    // Starts over with the first set.
    void start();
    // Ends the test: the set under way counts if it was tried.
    void stop();
    // Records the set under way and asks for the next, or ends after the last.
    void next();
    // Forgets the test and its results.
    void clear();

    // Each returns true when what the test shows changed.
    bool press(PhysicalKey key);
    bool release(PhysicalKey key);
    // The window lost the keyboard: every key is up for the test.
    bool lost();

    bool running() const { return running_; }
    // Whether the test has been run (and results are kept).
    bool done() const { return !running_ && !results_.empty(); }
    // The set under way and its place (0-based) among rolloverSets(); null when not running.
    const RolloverSet* currentSet() const;
    size_t currentIndex() const { return current_; }
    // Whether the key is one of the set under way.
    bool asked(PhysicalKey key) const;
    // Keys of the set under way down now, and the most of them down at once.
    int heldOfSet() const;
    int mostOfSet() const { return static_cast<int>(best_.size()); }
    // Phantom keys of the set under way so far.
    const std::vector<PhysicalKey>& phantomSoFar() const { return phantom_; }

    const std::vector<RolloverResult>& results() const { return results_; }

    // "6-key rollover: every set of up to 6 arrived whole; 7 keys: Y blocked", or
    // "n-key rollover: every set tried (up to 10) arrived whole".
    std::string gradeLine(const KeyNamer& name) const;
    // One line per set tried: "Sweep, 7 keys (Q W E R U I O): O blocked".
    std::string setLine(const RolloverResult& result, const KeyNamer& name) const;
    // The sets that failed, one line each; empty when none did.
    std::vector<std::string> failedLines(const KeyNamer& name) const;
    // "Hold A S D F J K L ; together" and where the test stands.
    std::string instructions(const KeyNamer& name) const;

private:
    void record();

    bool running_ = false;
    size_t current_ = 0;
    bool tried_ = false;
    std::vector<PhysicalKey> down_;
    std::vector<PhysicalKey> best_;
    std::vector<PhysicalKey> phantom_;
    std::vector<RolloverResult> results_;
};

// A set's title: "Home row (8 keys)", "Sweep, 7 keys".
std::string rolloverSetTitle(const RolloverSet& set);
// The keys' names joined by spaces: "Q W E R".
std::string rolloverKeyList(const std::vector<PhysicalKey>& keys, const KeyNamer& name);

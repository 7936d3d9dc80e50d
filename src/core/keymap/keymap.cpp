/*
 * Keeps a record per physical key (press timing, stuck flag, the system's last codes for it) and
 * turns it into the map's states, counts and texts. keyEvent is the only way keys enter keys_: it
 * adds each new key to order_ (first-event order), updates its KeyTiming, and on every up/down
 * change also moves the rollover_ counter and the guided rolloverTest_, so all three see the same
 * presses. keyboardLost, tick and reset adjust that shared state from outside the event stream.
 * The text methods read keys_, order_ and the board's key list, naming keys through caption and
 * keyName, so a layout set with setLayout changes every text.
 */
#include "core/keymap/keymap.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Keys whose captions repeat elsewhere on the board.
const std::map<PhysicalKey, const char*>& sides()
{
    // Keys listed here get the "Left " or "Right " prefix in keyName; side() looks only at the
    // first letter. The trailing space lets the prefix be joined straight onto the caption.
    static const std::map<PhysicalKey, const char*> names = {{29, "Left "},  {97, "Right "}, {42, "Left "},
                                                             {54, "Right "}, {56, "Left "},  {100, "Right "},
                                                             {125, "Left "}, {126, "Right "}};
    return names;
}

// Keys in these codes get the "Keypad " prefix in keyName, unless sides() lists them, which
// keyName checks first.
bool onKeypad(PhysicalKey key)
{
    return key == 55 || (key >= 71 && key <= 83) || key == 96 || key == 98;
}

// The report's "Longest holds" section lists at most this many keys.
constexpr size_t kLongestHolds = 5;

// plural(1, "press", "presses") gives "1 press", plural(3, ...) gives "3 presses"; zero takes the
// plural form: "0 keys".
std::string plural(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

// Replaces the whole caption map; captions from an earlier layout are dropped, not merged.
void KeyMap::setLayout(std::string layoutName, std::map<PhysicalKey, std::string> captions)
{
    layoutName_ = std::move(layoutName);
    captions_ = std::move(captions);
}

std::string KeyMap::caption(PhysicalKey key) const
{
    // A layout caption is used only for a key that typesCharacter, so a layout can rename letters
    // and punctuation but never keys like Enter; everything else falls back to the US caption.
    if (const auto found = captions_.find(key); found != captions_.end() && typesCharacter(key))
        return found->second;
    return usCaption(key);
}

std::string KeyMap::side(PhysicalKey key)
{
    const auto found = sides().find(key);
    // Maps "Left " to "left" and "Right " to "right"; keys outside sides() give an empty string.
    return found == sides().end() ? std::string() : found->second[0] == 'L' ? "left" : "right";
}

std::string KeyMap::keyName(PhysicalKey key) const
{
    if (const auto side = sides().find(key); side != sides().end())
        return side->second + caption(key);
    return onKeypad(key) ? "Keypad " + caption(key) : caption(key);
}

// Key 0 and the release half of an auto-repeat are ignored, as are repeats of keys given up by
// keyboardLost. A release of a key never seen still creates an entry, with no presses. Only a
// non-repeat press clears the stuck flag and becomes the last key, but every press, repeats too,
// refreshes the stored codes. The result compares the key's state before and after, so a repeat
// that changes nothing returns false.
bool KeyMap::keyEvent(const KeyMapEvent& event, int64_t receivedMs)
{
    // The release half of a repeat is no release of the key.
    if (event.key == 0 || (!event.press && event.autoRepeat))
        return false;
    if (givenUp(event))
        return false;
    // Converts the event onto the map's time line; the desktop timestamp wraps and may be 0, so
    // the received time goes along.
    const int64_t time = clock_.timeOf(event.timestamp, receivedMs, event.autoRepeat);
    auto [where, added] = keys_.try_emplace(event.key);
    if (added)
        order_.push_back(event.key);
    Key& key = where->second;
    const KeyState before = state(event.key);
    const bool wasDown = key.timing.down();
    if (event.press) {
        // chatterMs_ is passed on each press so the timing can judge a press that follows the
        // key's release too soon.
        if (!key.timing.press(time, event.autoRepeat, chatterMs_).repeat) {
            key.stuck = false;
            lastKey_ = event.key;
        }
        key.nativeCode = event.nativeCode;
        key.virtualKey = event.virtualKey;
    } else {
        key.timing.release(time);
        key.stuck = false;
    }
    bool testChanged = false;
    // Only a real up/down change feeds rollover_ and the test: an auto-repeat of a held key leaves
    // down() as it was and is not counted twice.
    if (key.timing.down() != wasDown) {
        wasDown ? rollover_.up() : rollover_.down();
        testChanged = wasDown ? rolloverTest_.release(event.key) : rolloverTest_.press(event.key);
    }
    return added || testChanged || state(event.key) != before;
}

// Every held key is marked lost and unstuck, and the rollover counter and test forget what was
// down. True when any key was held or the test reported a change.
bool KeyMap::keyboardLost()
{
    bool changed = false;
    for (auto& [id, key] : keys_) {
        if (key.timing.down()) {
            key.timing.lost();
            key.stuck = false;
            changed = true;
        }
    }
    rollover_.lost();
    return rolloverTest_.lost() || changed;
}

bool KeyMap::givenUp(const KeyMapEvent& event) const
{
    // Only auto-repeats are checked: a fresh press of a given-up key is always taken, which ends
    // the giving up.
    const Key* key = event.autoRepeat ? find(event.key) : nullptr;
    return key && key->timing.givenUp();
}

// nowMs must be on the same time line as the press times. Example: a key pressed at 1000 ms gives
// 6000 − 1000 = 5000 ≥ kStuckMs at a tick of 6000, so it becomes stuck; later ticks skip it
// because the flag is already set, so each hold reports true once.
bool KeyMap::tick(int64_t nowMs)
{
    bool changed = false;
    for (auto& [id, key] : keys_) {
        if (key.timing.down() && !key.stuck && nowMs - key.timing.pressedAt() >= kStuckMs) {
            key.stuck = true;
            changed = true;
        }
    }
    return changed;
}

// Board, layout, chatter time, code style and the event clock are kept; clearing the rollover test
// also stops a running one.
void KeyMap::reset()
{
    keys_.clear();
    order_.clear();
    rollover_.reset();
    rolloverTest_.clear();
    lastKey_ = 0;
}

const KeyMap::Key* KeyMap::find(PhysicalKey key) const
{
    const auto found = keys_.find(key);
    return found == keys_.end() ? nullptr : &found->second;
}

// Held and Stuck win over Chatter, and Chatter over Tried, so a key that chattered shows Held
// while it is down.
KeyState KeyMap::state(PhysicalKey id) const
{
    const Key* key = find(id);
    if (!key)
        return KeyState::NotTried;
    if (key->timing.down())
        return key->stuck ? KeyState::Stuck : KeyState::Held;
    if (key->timing.chatters() > 0)
        return KeyState::Chatter;
    // A key with an entry but no presses (only a release was seen) reads as NotTried.
    return key->timing.presses() > 0 ? KeyState::Tried : KeyState::NotTried;
}

int KeyMap::presses(PhysicalKey id) const
{
    const Key* key = find(id);
    return key ? key->timing.presses() : 0;
}

int KeyMap::chatters(PhysicalKey id) const
{
    const Key* key = find(id);
    return key ? key->timing.chatters() : 0;
}

// A linear scan of the board's key list on each call.
bool KeyMap::onBoard(PhysicalKey id) const
{
    const auto& keys = boardKeys(board_);
    return std::any_of(keys.begin(), keys.end(), [id](const BoardKey& key) { return key.key == id; });
}

// Follows order_, so other keys come in the order of their first event.
std::vector<PhysicalKey> KeyMap::otherKeys() const
{
    std::vector<PhysicalKey> others;
    std::copy_if(order_.begin(), order_.end(), std::back_inserter(others),
                 [this](PhysicalKey id) { return !onBoard(id); });
    return others;
}

// Board keys with an entry but zero presses count as never pressed.
std::vector<PhysicalKey> KeyMap::neverPressed() const
{
    std::vector<PhysicalKey> keys;
    for (const BoardKey& key : boardKeys(board_)) {
        if (presses(key.key) == 0)
            keys.push_back(key.key);
    }
    return keys;
}

// tried is the board total less neverPressed, e.g. 104 − 17 = 87; chattered and stuck count every
// key in keys_, off-board keys included.
std::string KeyMap::countLine() const
{
    const size_t total = boardKeys(board_).size();
    const size_t tried = total - neverPressed().size();
    size_t chattered = 0;
    size_t stuck = 0;
    for (const auto& [id, key] : keys_) {
        chattered += key.timing.chatters() > 0 ? 1 : 0;
        stuck += state(id) == KeyState::Stuck ? 1 : 0;
    }
    return std::to_string(tried) + " of " + std::to_string(total) + " keys tried, " + std::to_string(chattered) +
           " chattered, " + std::to_string(stuck) + " stuck";
}

std::string KeyMap::heldLine() const
{
    return "Held now: " + plural(static_cast<size_t>(rollover_.held()), "key", "keys") +
           ", most at once: " + std::to_string(rollover_.most());
}

// The system's codes of a key: "key code 50, virtual-key code 16".
std::string KeyMap::codes(const Key& key) const
{
    // 32 bytes hold either prefix with the longest 32-bit value, 8 hex or 10 decimal digits.
    char code[32];
    // Scan codes print as hex of at least two digits, e.g. 0x1C gives "scan code 0x1C"; other
    // codes print in decimal.
    if (scanCodes_)
        std::snprintf(code, sizeof code, "scan code 0x%02X", static_cast<unsigned>(key.nativeCode));
    else
        std::snprintf(code, sizeof code, "key code %u", static_cast<unsigned>(key.nativeCode));
    // A virtual-key code of 0 or less reads as "no virtual-key code".
    return code + (key.virtualKey > 0 ? ", virtual-key code " + std::to_string(key.virtualKey)
                                      : std::string(", no virtual-key code"));
}

std::string KeyMap::lastKeyLine() const
{
    // lastKey_ is 0 until the first non-repeat press; keyEvent never stores key 0, so find gives
    // null here until then.
    const Key* key = find(lastKey_);
    if (!key)
        return "Last key: none yet";
    // Unlike keyName, the side goes in parentheses after the caption: "Shift (left)".
    const std::string where = side(lastKey_);
    return "Last key: " + caption(lastKey_) + (where.empty() ? "" : " (" + where + ")") + ", " + codes(*key);
}

std::string KeyMap::keyDetails(PhysicalKey id) const
{
    const Key* key = find(id);
    // No entry and an entry without presses read the same: "not tried".
    if (!key || key->timing.presses() == 0)
        return keyName(id) + ": not tried";
    return keyName(id) + ": " + plural(static_cast<size_t>(key->timing.presses()), "press", "presses") + "; " +
           chatterText(key->timing.chatter(), chatterMs_) + "\n" + codes(*key);
}

std::string KeyMap::nameList(const std::vector<PhysicalKey>& keys) const
{
    // An empty list reads "none"; otherwise keyNames joined by ", ".
    if (keys.empty())
        return "none";
    std::string text;
    for (const PhysicalKey key : keys)
        text += (text.empty() ? "" : ", ") + keyName(key);
    return text;
}

// Tried and untried lists follow board order and cover board keys only; the chatter, stuck,
// longest-hold and other-key sections walk order_, so they include keys off the drawn board. The
// rollover section appears only once the test has run or while it runs.
std::string KeyMap::report(const std::string& keyboard) const
{
    std::vector<PhysicalKey> tried;
    for (const BoardKey& key : boardKeys(board_)) {
        if (presses(key.key) > 0)
            tried.push_back(key.key);
    }
    const std::vector<PhysicalKey> untried = neverPressed();
    std::string text = "Lumitap key map\n";
    text += "Board: " + boardName(board_) + "\n";
    text += "Layout: " + (layoutName_.empty() ? std::string("US captions") : layoutName_) + "\n";
    if (!keyboard.empty())
        text += "Keyboard: " + keyboard + "\n";
    text += countLine() + ".\n";
    text += heldLine() + ".\n\n";
    text += "Keys tried (" + std::to_string(tried.size()) + "): " + nameList(tried) + ".\n";
    text += "Keys not tried (" + std::to_string(untried.size()) + "): " + nameList(untried) + ".\n";

    text += "Keys that chattered (pressed again under " + std::to_string(chatterMs_) + " ms after their release):";
    std::string lines;
    std::vector<NamedChatter> chatter;
    std::vector<PhysicalKey> stuck;
    std::vector<std::pair<int64_t, PhysicalKey>> holds;
    for (const PhysicalKey id : order_) {
        const Key& key = keys_.at(id);
        // Every key goes to the board-wide advice, chattering or not; the pointer refers into
        // keys_, which this const call leaves unchanged.
        chatter.push_back({keyName(id), &key.timing.chatter()});
        if (key.timing.chatters() > 0)
            lines += "\n  " + keyName(id) + ": " +
                     plural(static_cast<size_t>(key.timing.presses()), "press", "presses") + ", " +
                     chatterText(key.timing.chatter(), chatterMs_);
        if (state(id) == KeyState::Stuck)
            stuck.push_back(id);
        if (key.timing.longestHold() > 0)
            holds.emplace_back(key.timing.longestHold(), id);
    }
    text += lines.empty() ? " none.\n" : lines + "\n";
    text += keyboardChatterAdvice(chatter);
    // kStuckMs / 1000 gives the whole seconds shown, 5 for 5000 ms.
    text += "Keys stuck now (held " + std::to_string(kStuckMs / 1000) + " s or longer): " + nameList(stuck) + ".\n";

    // Longest first; stable_sort keeps keys with equal holds in first-pressed order before the
    // list is cut to kLongestHolds.
    std::stable_sort(holds.begin(), holds.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    holds.resize(std::min(holds.size(), kLongestHolds));
    text += "Longest holds:";
    for (const auto& [ms, id] : holds)
        text += "\n  " + keyName(id) + ": " + std::to_string(ms) + " ms";
    text += holds.empty() ? " none.\n" : "\n";
    std::string others;
    for (const PhysicalKey id : otherKeys())
        others += (others.empty() ? "" : ", ") + keyName(id) + " (" + codes(keys_.at(id)) + ")";
    text += "Other keys pressed: " + (others.empty() ? std::string("none") : others) + ".\n";
    if (rolloverTest_.done() || rolloverTest_.running()) {
        text += "\nRollover test: " + rolloverTest_.gradeLine(namer()) + ".\n";
        for (const RolloverResult& result : rolloverTest_.results())
            text += "  " + rolloverTest_.setLine(result, namer()) + "\n";
    }
    return text;
}

KeyNamer KeyMap::namer() const
{
    // The returned function holds this, so it must not outlive the KeyMap.
    return [this](PhysicalKey key) { return keyName(key); };
}

std::string KeyMap::rolloverSummary() const
{
    // Empty while the test runs as well as before it was ever run.
    if (!rolloverTest_.done())
        return {};
    std::string text = "Rollover test: " + rolloverTest_.gradeLine(namer()) + ".\n";
    for (const std::string& line : rolloverTest_.failedLines(namer()))
        text += "  failed: " + line + "\n";
    return text;
}

std::string KeyMap::rolloverStatus() const
{
    // While running the instructions for the current set win; once done, the grade and one
    // "Failed:" line per failed set follow.
    if (rolloverTest_.running())
        return rolloverTest_.instructions(namer());
    if (!rolloverTest_.done())
        return {};
    std::string text = rolloverTest_.gradeLine(namer());
    for (const std::string& line : rolloverTest_.failedLines(namer()))
        text += "\nFailed: " + line;
    return text;
}

std::string KeyMap::neverPressedSummary() const
{
    const std::vector<PhysicalKey> keys = neverPressed();
    // The rollover summary adds nothing when the test has not finished.
    return "Keys of the " + boardName(board_) + " board never pressed (" + std::to_string(keys.size()) +
           "): " + nameList(keys) + ".\n" + rolloverSummary();
}

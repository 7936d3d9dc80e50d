#pragma once

#include "core/keymap/boardlayout.h"
#include "core/keymap/rollovertest.h"
#include "core/keys/keytiming.h"
#include "core/keys/rollover.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the key map shows of one key.
enum class KeyState
{
    NotTried,
    Tried,   // pressed and released
    Held,    // down now
    Stuck,   // down now, for kStuckMs or longer
    Chatter, // pressed again too soon after its own release, at least once
};

// A key held this long is taken to be stuck. Longer than any deliberate hold
// of a test, short enough to be seen while the user still looks.
inline constexpr int64_t kStuckMs = 5000;

// One key press or release as the main window got it.
struct KeyMapEvent
{
    PhysicalKey key = 0;
    bool press = true;
    bool autoRepeat = false;
    // The desktop's time of the event in ms; it wraps around. 0 when the event has none.
    uint32_t timestamp = 0;
    // The key as the system named it: its key code (X11, Wayland) or scan code with the
    // extended bit (Windows), and the Windows virtual-key code the handlers get (0 for none).
    uint32_t nativeCode = 0;
    int virtualKey = 0;
};

// Which keys of a keyboard have been tried, and how each behaved: the key
// map's logic, fed with the same key events as the main window.
class KeyMap
{
public:
    explicit KeyMap(int chatterMs = kDefaultChatterMs) : chatterMs_(chatterMs) {}

    void setChatterMs(int chatterMs) { chatterMs_ = chatterMs; }
    // Whether the system's key codes are scan codes (Windows), shown in hexadecimal.
    void setScanCodes(bool scanCodes) { scanCodes_ = scanCodes; }
    Board board() const { return board_; }
    void setBoard(Board board) { board_ = board; }
    // Captions from the user's layout by key; keys not given keep their US caption.
    void setLayout(std::string layoutName, std::map<PhysicalKey, std::string> captions);
    const std::string& layoutName() const { return layoutName_; }
    std::string caption(PhysicalKey key) const;
    // The caption with the side or block where captions repeat ("Left Shift", "Keypad 7").
    std::string keyName(PhysicalKey key) const;
    // "left" or "right" for keys that come in pairs, else empty.
    static std::string side(PhysicalKey key);

    // receivedMs: ms since the program started, when the event was handled.
    // True when what the map shows has changed.
    bool keyEvent(const KeyMapEvent& event, int64_t receivedMs);
    // The window lost the keyboard: keys held then are up, their releases going
    // elsewhere, and their auto-repeats until they are pressed again are none of
    // the window's. True when what the map shows has changed.
    bool keyboardLost();
    // Whether an event is an auto-repeat of a key given up when the window lost the keyboard.
    bool givenUp(const KeyMapEvent& event) const;
    // Marks keys held for the stuck time by nowMs (same time line); true when one became stuck.
    bool tick(int64_t nowMs);
    // Forgets every key.
    void reset();

    KeyState state(PhysicalKey key) const;
    int presses(PhysicalKey key) const;
    int chatters(PhysicalKey key) const;
    // Keys held now and the most held at once since the start or the last reset.
    int heldNow() const { return rollover_.held(); }
    int mostHeld() const { return rollover_.most(); }
    // The guided rollover test, fed with the map's presses and releases.
    RolloverTest& rolloverTest() { return rolloverTest_; }
    const RolloverTest& rolloverTest() const { return rolloverTest_; }
    // The rollover test's grade and the sets that failed, a line each, or empty when it has not been run.
    std::string rolloverSummary() const;
    // What the map says of the rollover test: the set to hold while it runs, its grade and failed sets once
    // run, else empty.
    std::string rolloverStatus() const;
    // Keys pressed that the drawn board lacks, in the order first pressed.
    std::vector<PhysicalKey> otherKeys() const;
    // Keys of the drawn board never pressed, in board order.
    std::vector<PhysicalKey> neverPressed() const;

    // "87 of 104 keys tried, 2 chattered, 0 stuck".
    std::string countLine() const;
    // "Held now: 3 keys, most at once: 6".
    std::string heldLine() const;
    // The last key pressed with the system's codes for it:
    // "Last key: Shift (left), key code 50, virtual-key code 16".
    std::string lastKeyLine() const;
    // One key's presses, bounces and the chatter advice, for its hover text.
    std::string keyDetails(PhysicalKey key) const;
    // The whole map as text, for a file; keyboard: the device's name where the desktop tells it.
    std::string report(const std::string& keyboard = {}) const;
    // The whole map as one JSON object, for scripts; keyboard: the device's name where the desktop tells it.
    std::string jsonReport(const std::string& keyboard = {}) const;
    // The lines for the end of the key log: the drawn board's keys never pressed, and the rollover test's result.
    std::string neverPressedSummary() const;

private:
    struct Key
    {
        KeyTiming timing;
        bool stuck = false;
        uint32_t nativeCode = 0;
        int virtualKey = 0;
    };
    const Key* find(PhysicalKey key) const;
    bool onBoard(PhysicalKey key) const;
    std::string nameList(const std::vector<PhysicalKey>& keys) const;
    KeyNamer namer() const;
    std::string codes(const Key& key) const;
    std::string jsonKey(PhysicalKey id) const;
    std::string jsonRollover() const;

    int chatterMs_;
    bool scanCodes_ = false;
    Board board_ = Board::Ansi;
    std::string layoutName_;
    std::map<PhysicalKey, std::string> captions_;
    EventClock clock_;
    std::map<PhysicalKey, Key> keys_;
    std::vector<PhysicalKey> order_;
    Rollover rollover_;
    RolloverTest rolloverTest_;
    PhysicalKey lastKey_ = 0;
};

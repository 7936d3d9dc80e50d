#pragma once

#include "core/keys/keytiming.h"
#include "core/keys/rollover.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// One key press or release as the main window got it.
struct KeyLogEvent
{
    // The desktop's time of the event in ms; it wraps around. 0 when the event has none.
    uint32_t timestamp = 0;
    bool press = true;
    bool autoRepeat = false;
    std::string name;        // the key's name as the desktop reports it
    uint32_t nativeCode = 0; // the X keycode or the Wayland key
    int virtualKey = 0;      // the Windows key code the handlers get
    int modifiers = 0;       // Shift 1, Ctrl 2, Alt 4
};

enum class KeyLogFormat
{
    Text,
    Json
};

// The chatter threshold from its command-line text: a whole number from 1 to 1000.
std::optional<int> parseChatterMs(std::string_view text);

// Turns key events into log lines and keeps what the summary reports: chatter
// (a key pressed again less than the threshold after its own release), holds,
// auto-repeats told apart from first presses.
class KeyLog
{
public:
    KeyLog(KeyLogFormat format, int chatterMs);

    // The line for an event, newline included; empty for an event that is not
    // logged (the release half of an auto-repeat, where the desktop sends one;
    // an auto-repeat of a key said to be lost, until it is pressed or released
    // again). Times never go back, also where a repeat carries its press's time.
    // receivedMs: ms since the program started, when the event was handled.
    std::string record(const KeyLogEvent& event, int64_t receivedMs);

    // The window lost the keyboard: a line for each key held then, whose
    // release goes elsewhere; the next press of such a key is a press again,
    // and its auto-repeats until then are not logged.
    std::string keyboardLost(int64_t receivedMs);

    // What was seen, for the end of the run: counts, holds, the most keys held at
    // once, then more, then each key's chatter and the advice for the keyboard.
    std::string summary(std::string_view more = {}) const;

    int chatterMs() const { return chatterMs_; }

private:
    struct KeyState
    {
        std::string name;
        uint32_t nativeCode = 0;
        int virtualKey = 0;
        KeyTiming timing;
    };
    struct Hold
    {
        int64_t ms = 0;
        std::string key;
    };

    KeyState& stateOf(const KeyLogEvent& event);
    std::string line(const KeyLogEvent& event, bool repeat, int64_t time, std::optional<int64_t> held,
                     std::optional<int64_t> gap, bool chatter) const;
    void noteHold(int64_t ms, const std::string& key);

    KeyLogFormat format_;
    int chatterMs_;
    EventClock clock_;
    // Keyed by native code, or by key code for events without one.
    std::map<std::pair<uint32_t, int>, KeyState> keys_;
    long presses_ = 0;
    long repeats_ = 0;
    std::optional<Hold> longest_;
    std::optional<Hold> shortest_;
    Rollover rollover_;
};

// A key's name as a JSON string, quotes included.
std::string jsonString(std::string_view text);

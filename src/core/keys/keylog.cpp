/*
 * Turns the key events it is fed into log lines, as text or JSON, and keeps what the closing
 * summary needs. record takes one event at a time and returns its line, which may be empty.
 * keyboardLost closes every key still held when the window loses the keyboard. summary reports
 * press counts, hold extremes, the most keys held at once, and chatter with advice. Per-key state
 * sits in keys_ and carries each key's timing and chatter, while rollover_ and the counters are
 * shared by all keys.
 */
#include "core/keys/keylog.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace {

std::string formatted(const char* format, auto... values)
{
    // The first call only measures. A negative result (a format error) or empty output gives an
    // empty string. The buffer gets one extra byte for snprintf's terminating nul, which pop_back
    // then removes.
    const int length = std::snprintf(nullptr, 0, format, values...);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, values...);
    text.pop_back();
    return text;
}

std::string jsonNumberOrNull(std::optional<int64_t> value)
{
    return value ? std::to_string(*value) : std::string("null");
}

// A key as the summary names it: its name, and its code where names repeat (left and right keys).
std::string keyLabel(const std::string& name, uint32_t nativeCode)
{
    return formatted("%s (keycode %u)", name.empty() ? "?" : name.c_str(), nativeCode);
}

} // namespace

std::optional<int> parseChatterMs(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be a decimal number from 1 to kMaxChatterMs. "12ms" fails because
    // parsing stops before the end. A leading + or space fails because from_chars accepts neither,
    // and a leading - parses but fails the range.
    if (text.empty() || error != std::errc() || stop != end || value < 1 || value > kMaxChatterMs)
        return std::nullopt;
    return value;
}

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += formatted("\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            else
                out += c; // UTF-8 passes as it is
        }
    }
    return out + "\"";
}

KeyLog::KeyLog(KeyLogFormat format, int chatterMs) : format_(format), chatterMs_(chatterMs) {}

KeyLog::KeyState& KeyLog::stateOf(const KeyLogEvent& event)
{
    // A key with a native code is told apart by that code alone, and a key without one by its
    // virtual key. Name and codes are overwritten on every event, so the latest event decides the
    // key's label.
    const auto id = event.nativeCode != 0 ? std::pair(event.nativeCode, 0) : std::pair(0u, event.virtualKey);
    KeyState& state = keys_[id];
    state.name = event.name;
    state.nativeCode = event.nativeCode;
    state.virtualKey = event.virtualKey;
    return state;
}

std::string KeyLog::record(const KeyLogEvent& event, int64_t receivedMs)
{
    // The release half of a repeat is no release of the key: its press line tells the repeat.
    if (!event.press && event.autoRepeat)
        return {};
    const int64_t time = clock_.timeOf(event.timestamp, receivedMs, event.autoRepeat);
    KeyState& key = stateOf(event);
    // This is read before the timing changes, so rollover_ follows only real changes. A release of
    // a key that is not down never lowers the count, and a repeat never raises it.
    const bool wasDown = key.timing.down();
    if (!event.press) {
        const std::optional<int64_t> held = key.timing.release(time);
        if (wasDown)
            rollover_.up();
        // Only a release that ends a timed press yields a hold for the summary's extremes. Any
        // other release is still logged, with no hold.
        if (held)
            noteHold(*held, keyLabel(key.name, key.nativeCode));
        return line(event, false, time, held, std::nullopt, false);
    }
    const KeyTiming::Press press = key.timing.press(time, event.autoRepeat, chatterMs_);
    // Said as lost already: the key is not held any more as far as the log goes.
    if (press.givenUp)
        return {};
    if (!wasDown)
        rollover_.down();
    // Repeats and first presses are counted separately for the summary's first line.
    ++(press.repeat ? repeats_ : presses_);
    return line(event, press.repeat, time, std::nullopt, press.gap, press.chatter);
}

std::string KeyLog::keyboardLost(int64_t receivedMs)
{
    const auto time = static_cast<long long>(clock_.latest(receivedMs));
    std::string lines;
    for (auto& [id, key] : keys_) {
        if (!key.timing.down())
            continue;
        // How long it was held is unknown: it stays out of the summary's holds.
        const auto held = time - static_cast<long long>(key.timing.pressedAt());
        // The key leaves held state in its timing, and rollover_ drops one held key for each key
        // closed here.
        key.timing.lost();
        rollover_.lost();
        // The JSON form keeps the same fields as other events, with modifiers 0 and gap_ms null.
        if (format_ == KeyLogFormat::Json) {
            lines += formatted("{\"time_ms\":%lld,\"event\":\"lost\",\"repeat\":false,\"key\":", time) +
                     jsonString(key.name) +
                     formatted(",\"keycode\":%u,\"vk\":%d,\"modifiers\":0,\"held_ms\":%lld,\"gap_ms\":null,"
                               "\"chatter\":false}\n",
                               key.nativeCode, key.virtualKey, held);
        } else {
            lines += formatted("%8lld ms  %-7s  %-16s  keycode %3u  vk %3d  the window lost the keyboard while this "
                               "key was held (%lld ms); its release goes elsewhere\n",
                               time, "lost", key.name.c_str(), key.nativeCode, key.virtualKey, held);
        }
    }
    return lines;
}

void KeyLog::noteHold(int64_t ms, const std::string& key)
{
    // The comparisons are strict, so on equal holds the key seen first keeps the record. The first
    // hold sets both extremes.
    if (!longest_ || ms > longest_->ms)
        longest_ = Hold{ms, key};
    if (!shortest_ || ms < shortest_->ms)
        shortest_ = Hold{ms, key};
}

std::string KeyLog::line(const KeyLogEvent& event, bool repeat, int64_t time, std::optional<int64_t> held,
                         std::optional<int64_t> gap, bool chatter) const
{
    // The text form shows one of three kinds. JSON reports only press or release as the event and
    // gives repeat as a separate field.
    const char* kind = !event.press ? "release" : repeat ? "repeat" : "press";
    if (format_ == KeyLogFormat::Json) {
        return formatted("{\"time_ms\":%lld,\"event\":\"%s\",\"repeat\":%s,\"key\":", static_cast<long long>(time),
                         event.press ? "press" : "release", repeat ? "true" : "false") +
               jsonString(event.name) +
               formatted(",\"keycode\":%u,\"vk\":%d,\"modifiers\":%d,", event.nativeCode, event.virtualKey,
                         event.modifiers) +
               "\"held_ms\":" + jsonNumberOrNull(held) + ",\"gap_ms\":" + jsonNumberOrNull(gap) +
               ",\"chatter\":" + (chatter ? "true" : "false") + "}\n";
    }
    std::string text = formatted("%8lld ms  %-7s  %-16s  keycode %3u  vk %3d  mods %d", static_cast<long long>(time),
                                 kind, event.name.c_str(), event.nativeCode, event.virtualKey, event.modifiers);
    if (held)
        text += formatted("  held %lld ms", static_cast<long long>(*held));
    if (chatter)
        text += formatted("  CHATTER: %lld ms after its release", static_cast<long long>(*gap));
    return text + "\n";
}

std::string KeyLog::summary(std::string_view more) const
{
    std::vector<NamedChatter> keys;
    std::string chattered;
    size_t pressed = 0;
    for (const auto& [id, key] : keys_) {
        pressed += key.timing.presses() > 0 ? 1 : 0;
        // Every key with state goes to the keyboard advice, even one that was never pressed. These
        // pointers point into keys_ and are used before this method returns.
        keys.push_back({keyLabel(key.name, key.nativeCode), &key.timing.chatter()});
        if (key.timing.chatters() > 0)
            chattered += "  " + keys.back().name + ": " + chatterText(key.timing.chatter(), chatterMs_) + "\n";
    }
    std::string text = formatted("Lumitap key log: %ld key press%s (%ld auto-repeat%s) of %zu %s.\n", presses_,
                                 presses_ == 1 ? "" : "es", repeats_, repeats_ == 1 ? "" : "s", pressed,
                                 pressed == 1 ? "key" : "different keys");
    // noteHold always sets longest_ and shortest_ together, so testing one covers the other.
    if (longest_) {
        text += formatted("Longest hold: %lld ms, ", static_cast<long long>(longest_->ms)) + longest_->key + ".\n";
        text += formatted("Shortest hold: %lld ms, ", static_cast<long long>(shortest_->ms)) + shortest_->key + ".\n";
    } else {
        text += "No key was released.\n";
    }
    text += formatted("Most keys held at once: %d.\n", rollover_.most());
    // The caller's text goes in as given, between the rollover line and the chatter section.
    text += more;
    text += formatted("Chatter (pressed again under %d ms after its release):", chatterMs_);
    text += chattered.empty() ? " none.\n" : "\n" + chattered;
    return text + keyboardChatterAdvice(keys);
}

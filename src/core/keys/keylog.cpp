#include "core/keys/keylog.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace {

std::string formatted(const char* format, auto... values)
{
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

// The desktop's event time measures gaps and holds exactly, also when the
// window was busy (a tone holds it) while the keys came in; the time the first
// event was handled puts that clock on the program's time line.
int64_t KeyLog::eventTime(const KeyLogEvent& event, int64_t receivedMs)
{
    if (event.timestamp == 0)
        return receivedMs;
    int64_t time = receivedMs;
    if (lastStamp_) {
        // The difference modulo 2^32 carries the clock over its wrap.
        const auto step = static_cast<int32_t>(event.timestamp - lastStamp_->first);
        time = lastStamp_->second + step;
    }
    lastStamp_ = {event.timestamp, time};
    return time;
}

KeyLog::KeyState& KeyLog::stateOf(const KeyLogEvent& event)
{
    const auto id = event.nativeCode != 0 ? std::pair(event.nativeCode, 0) : std::pair(0u, event.virtualKey);
    KeyState& state = keys_[id];
    state.name = event.name;
    state.nativeCode = event.nativeCode;
    return state;
}

std::string KeyLog::record(const KeyLogEvent& event, int64_t receivedMs)
{
    // The release half of a repeat is no release of the key: its press line tells the repeat.
    if (!event.press && event.autoRepeat)
        return {};
    const int64_t time = eventTime(event, receivedMs);
    KeyState& key = stateOf(event);
    if (!event.press) {
        std::optional<int64_t> held;
        if (key.down) {
            held = time - key.pressedAt;
            noteHold(*held, keyLabel(key.name, key.nativeCode));
        }
        key.down = false;
        key.releasedAt = time;
        return line(event, false, time, held, std::nullopt, false);
    }
    // With detectable auto-repeat the desktop sends a held key's repeats as
    // presses alone, not always flagged: a press of a key that is down repeats it.
    if (event.autoRepeat || key.down) {
        ++repeats_;
        if (!key.down) {
            // The first press went elsewhere (the key was held before the window had the keyboard).
            key.down = true;
            key.pressedAt = time;
        }
        return line(event, true, time, std::nullopt, std::nullopt, false);
    }
    ++presses_;
    std::optional<int64_t> gap;
    if (key.releasedAt)
        gap = time - *key.releasedAt;
    const bool chatter = gap && *gap < chatterMs_;
    if (chatter)
        ++key.chatters;
    key.down = true;
    key.pressed = true;
    key.pressedAt = time;
    return line(event, false, time, std::nullopt, gap, chatter);
}

void KeyLog::noteHold(int64_t ms, const std::string& key)
{
    if (!longest_ || ms > longest_->ms)
        longest_ = Hold{ms, key};
    if (!shortest_ || ms < shortest_->ms)
        shortest_ = Hold{ms, key};
}

std::string KeyLog::line(const KeyLogEvent& event, bool repeat, int64_t time, std::optional<int64_t> held,
                         std::optional<int64_t> gap, bool chatter) const
{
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

std::string KeyLog::summary() const
{
    std::vector<const KeyState*> chattered;
    size_t pressed = 0;
    for (const auto& [id, key] : keys_) {
        pressed += key.pressed ? 1 : 0;
        if (key.chatters > 0)
            chattered.push_back(&key);
    }
    std::string text = formatted("Lumitap key log: %ld key press%s (%ld auto-repeat%s) of %zu %s.\n", presses_,
                                 presses_ == 1 ? "" : "es", repeats_, repeats_ == 1 ? "" : "s", pressed,
                                 pressed == 1 ? "key" : "different keys");
    if (chattered.empty()) {
        text += formatted("Chatter (pressed again under %d ms after its release): none.\n", chatterMs_);
    } else {
        text += formatted("Chatter (pressed again under %d ms after its release):\n", chatterMs_);
        for (const KeyState* key : chattered)
            text += "  " + keyLabel(key->name, key->nativeCode) +
                    formatted(": %d time%s\n", key->chatters, key->chatters == 1 ? "" : "s");
    }
    if (longest_) {
        text += formatted("Longest hold: %lld ms, ", static_cast<long long>(longest_->ms)) + longest_->key + ".\n";
        text += formatted("Shortest hold: %lld ms, ", static_cast<long long>(shortest_->ms)) + shortest_->key + ".\n";
    } else {
        text += "No key was released.\n";
    }
    return text;
}

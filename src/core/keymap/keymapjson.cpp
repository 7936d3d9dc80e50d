// The key map as one JSON object: what report() says, in fields a script reads.
#include "core/keymap/keymap.h"
#include "core/keys/keylog.h"

#include <algorithm>

namespace {

// NotTried and any value outside the enum fall through to "not tried".
const char* stateName(KeyState state)
{
    switch (state) {
    case KeyState::Tried:
        return "tried";
    case KeyState::Held:
        return "held";
    case KeyState::Stuck:
        return "stuck";
    case KeyState::Chatter:
        return "chatter";
    case KeyState::NotTried:
        break;
    }
    return "not tried";
}

// NoBounce, and any value outside the enum, read "none".
const char* adviceName(ChatterAdvice::Kind kind)
{
    switch (kind) {
    case ChatterAdvice::Kind::Threshold:
        return "threshold";
    case ChatterAdvice::Kind::Repair:
        return "repair";
    case ChatterAdvice::Kind::NoBounce:
        break;
    }
    return "none";
}

// The name goes in unescaped, so only literal names belong here; json must already be valid JSON
// text.
std::string field(const char* name, const std::string& json)
{
    return std::string("\"") + name + "\": " + json;
}

std::string number(int64_t value)
{
    return std::to_string(value);
}

// orNull(true, 12) gives 12, orNull(false, 0) gives null.
std::string orNull(bool present, int64_t value)
{
    return present ? number(value) : "null";
}

std::string textOrNull(const std::string& text)
{
    // An empty text becomes null rather than an empty JSON string.
    return text.empty() ? "null" : jsonString(text);
}

std::string joined(const std::vector<std::string>& items, const std::string& between)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? between : "") + items[i];
    return text;
}

std::string object(const std::vector<std::string>& fields)
{
    return "{" + joined(fields, ", ") + "}";
}

// An array with an item a line, at the indent given.
std::string array(const std::vector<std::string>& items, const std::string& indent)
{
    // An empty array stays on one line.
    if (items.empty())
        return "[]";
    // With indent "  " and items a and b: "[\n    a,\n    b\n  ]", items two spaces deeper than
    // the closing bracket.
    return "[\n" + indent + "  " + joined(items, ",\n" + indent + "  ") + "\n" + indent + "]";
}

} // namespace

// Every key gets its id, name, board membership and state; a key never pressed stops at "presses":
// 0, which keeps the object short and leaves out codes that were never seen.
std::string KeyMap::jsonKey(PhysicalKey id) const
{
    std::vector<std::string> fields{field("key", number(id)), field("name", jsonString(keyName(id))),
                                    field("on_board", onBoard(id) ? "true" : "false"),
                                    field("state", jsonString(stateName(state(id))))};
    const Key* key = find(id);
    if (!key || key->timing.presses() == 0) {
        fields.push_back(field("presses", "0"));
        return object(fields);
    }
    const ChatterRecord& chatter = key->timing.chatter();
    const ChatterAdvice advice = chatterAdvice(chatter);
    const bool bounced = chatter.bounces() > 0;
    const std::string side = KeyMap::side(id);
    // The code's field name follows scanCodes_, but the number is decimal even where the text
    // report shows hex. Bounce times, the fastest deliberate press and the suggested threshold are
    // null when they do not apply; value_or(0) only supplies a number that orNull then drops.
    const std::vector<std::string> more{
        field(scanCodes_ ? "scan_code" : "key_code", number(key->nativeCode)),
        field("virtual_key", orNull(key->virtualKey > 0, key->virtualKey)),
        field("side", textOrNull(side)),
        field("presses", number(key->timing.presses())),
        field("longest_hold_ms", number(key->timing.longestHold())),
        field("bounces", number(chatter.bounces())),
        field("shortest_bounce_ms", orNull(bounced, chatter.shortestBounce())),
        field("longest_bounce_ms", orNull(bounced, chatter.longestBounce())),
        field("fastest_deliberate_ms",
              orNull(chatter.fastestDeliberate().has_value(), chatter.fastestDeliberate().value_or(0))),
        field("short_presses", number(chatter.shortPresses())),
        field("advice", jsonString(adviceName(advice.kind))),
        field("suggested_threshold_ms", orNull(advice.kind != ChatterAdvice::Kind::NoBounce, advice.suggestedMs)),
        field("chatter", jsonString(chatterText(chatter, chatterMs_)))};
    fields.insert(fields.end(), more.begin(), more.end());
    return object(fields);
}

std::string KeyMap::jsonRollover() const
{
    // null when the test was never started, or was cleared.
    if (!rolloverTest_.done() && !rolloverTest_.running())
        return "null";
    const auto keyList = [this](const std::vector<PhysicalKey>& keys) {
        std::vector<std::string> items;
        for (const PhysicalKey key : keys)
            items.push_back(object({field("key", number(key)), field("name", jsonString(keyName(key)))}));
        return "[" + joined(items, ", ") + "]";
    };
    std::vector<std::string> sets;
    for (const RolloverResult& result : rolloverTest_.results()) {
        // An untried set is "skipped", a tried set is "whole" when whole() holds, else "failed".
        const char* outcome = !result.tried ? "skipped" : result.whole() ? "whole" : "failed";
        sets.push_back(object({field("name", jsonString(result.set->name)),
                               field("size", number(static_cast<int64_t>(result.set->keys.size()))),
                               field("result", jsonString(outcome)), field("asked", keyList(result.set->keys)),
                               field("arrived", keyList(result.arrived)), field("blocked", keyList(result.blocked)),
                               field("phantom", keyList(result.phantom))}));
    }
    // The indents are fixed for this object's place one level inside jsonReport's top object.
    return "{\n    " +
           joined({field("running", rolloverTest_.running() ? "true" : "false"),
                   field("grade", jsonString(rolloverTest_.gradeLine(namer()))), field("sets", array(sets, "    "))},
                  ",\n    ") +
           "\n  }";
}

// Keys come in board order, then the other keys in first-pressed order. The advice threshold is
// the largest any key suggests: keys suggesting 30 and 45 ms give 45, and none gives null.
std::string KeyMap::jsonReport(const std::string& keyboard) const
{
    std::vector<std::string> keys;
    std::vector<NamedChatter> chatter;
    for (const BoardKey& key : boardKeys(board_))
        keys.push_back(jsonKey(key.key));
    for (const PhysicalKey id : otherKeys())
        keys.push_back(jsonKey(id));
    int64_t threshold = 0;
    std::vector<std::string> repair;
    for (const PhysicalKey id : order_) {
        const ChatterRecord& record = keys_.at(id).timing.chatter();
        chatter.push_back({keyName(id), &record});
        const ChatterAdvice advice = chatterAdvice(record);
        if (advice.kind == ChatterAdvice::Kind::Threshold)
            threshold = std::max(threshold, advice.suggestedMs);
        else if (advice.kind == ChatterAdvice::Kind::Repair)
            repair.push_back(jsonString(keyName(id)));
    }
    std::string adviceText = keyboardChatterAdvice(chatter);
    // Trailing newlines are stripped so the text field ends with its last sentence.
    while (!adviceText.empty() && adviceText.back() == '\n')
        adviceText.pop_back();
    const size_t total = boardKeys(board_).size();
    const std::vector<std::string> fields{
        field("board", jsonString(std::string(boardShortName(board_)))),
        field("board_keys", number(static_cast<int64_t>(total))),
        field("layout", textOrNull(layoutName_)),
        field("keyboard", textOrNull(keyboard)),
        field("chatter_threshold_ms", number(chatterMs_)),
        field("tried", number(static_cast<int64_t>(total - neverPressed().size()))),
        field("held_now", number(rollover_.held())),
        field("most_held_at_once", number(rollover_.most())),
        field("keys", array(keys, "  ")),
        field("rollover", jsonRollover()),
        field("advice",
              object({field("threshold_ms", orNull(threshold > 0, threshold)),
                      field("repair", "[" + joined(repair, ", ") + "]"), field("text", jsonString(adviceText))}))};
    // The object ends with a newline after its closing brace.
    return "{\n  " + joined(fields, ",\n  ") + "\n}\n";
}

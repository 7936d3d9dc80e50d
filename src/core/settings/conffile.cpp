/*
 * Reads and writes the settings file's text. parseConf splits lines, tracks the current group and
 * decodes each value. serializeConf writes entries back, choosing the plain or quoted form for
 * each value. updateConf merges the given values over the parsed ones and then serializes the
 * result.
 */
#include "core/settings/conffile.h"

#include "core/settings/readings.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

bool needsQuotes(std::string_view value)
{
    if (value.empty())
        return false;
    // Blanks at the ends would be trimmed on reading, and a leading quote would open a quoted
    // form, so either forces quotes. An empty value is written as nothing after "=".
    if (isBlank(value.front()) || isBlank(value.back()) || value.front() == '"')
        return true;
    return std::any_of(value.begin(), value.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); });
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string quoteConfValue(std::string_view value)
{
    // Backslash and quote are escaped so that the closing quote stays unambiguous. Other control
    // bytes become two hex digits, so 0x1B is written as \x1B. Bytes from 0x80 up pass through
    // unchanged.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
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
            if (isControl(c)) {
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

std::string encodeConfValue(std::string_view value)
{
    return needsQuotes(value) ? quoteConfValue(value) : std::string(value);
}

std::string decodeConfValue(std::string_view raw)
{
    raw = trimBlanks(raw);
    // Only text that both starts and ends with a quote after trimming is unquoted. Anything else,
    // even "abc with one quote, is taken literally.
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"')
        return std::string(raw);
    raw = raw.substr(1, raw.size() - 2);
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const char e = raw[++i];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x':
            // The i + 2 bound makes sure both hex digits exist. "\x1" or "\xZZ" yields a plain
            // 'x', and the backslash is dropped.
            if (i + 2 < raw.size() && hexDigit(raw[i + 1]) >= 0 && hexDigit(raw[i + 2]) >= 0) {
                out += static_cast<char>(hexDigit(raw[i + 1]) * 16 + hexDigit(raw[i + 2]));
                i += 2;
            } else {
                out += 'x';
            }
            break;
        default:
            out += e; // \\, \" and anything unknown stand for the character itself
        }
    }
    return out;
}

std::vector<ConfEntry> parseConf(std::string_view text)
{
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    std::vector<ConfEntry> entries;
    std::string group;
    while (!text.empty()) {
        // Lines end in LF, CR LF or a lone CR: files from every system read alike.
        const size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        // next steps over one terminator byte, and the check below adds the LF of a CR LF. So
        // "a\r\nb" yields two lines, with no empty line between them.
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end != std::string_view::npos && text[end] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        text.remove_prefix(next);
        line = trimBlanks(line);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        // A header must span the whole trimmed line. Its name is trimmed too, so "[ Sound ]" opens
        // group "Sound".
        if (line.front() == '[' && line.back() == ']') {
            group = std::string(trimBlanks(line.substr(1, line.size() - 2)));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = trimBlanks(line.substr(0, eq));
        if (key.empty())
            continue;
        // Duplicate keys are all kept, in file order.
        entries.push_back({group, std::string(key), decodeConfValue(line.substr(eq + 1))});
    }
    return entries;
}

std::string serializeConf(const std::vector<ConfEntry>& entries)
{
    std::vector<std::string> groups;
    for (const auto& e : entries) {
        if (std::find(groups.begin(), groups.end(), e.group) == groups.end())
            groups.push_back(e.group);
    }
    // Keys without a group must precede every header, or they would read back into the last group
    // written. stable_partition moves the empty group to the front and keeps the order of the
    // others.
    std::stable_partition(groups.begin(), groups.end(), [](const std::string& g) { return g.empty(); });
    std::string out;
    for (const auto& g : groups) {
        if (!g.empty())
            out += (out.empty() ? "[" : "\n[") + g + "]\n";
        for (const auto& e : entries) {
            if (e.group != g)
                continue;
            // A key that opens a bracket with a value that closes one would read back as a group header.
            const bool looksLikeHeader = e.key.starts_with('[') && e.value.ends_with(']');
            out += e.key + "=" + (looksLikeHeader ? quoteConfValue(e.value) : encodeConfValue(e.value)) + "\n";
        }
    }
    // A first key that starts with the bytes of a byte order mark would lose them when read.
    if (out.starts_with(kByteOrderMark))
        out.insert(0, "\n");
    return out;
}

std::string updateConf(std::string_view text, const std::vector<ConfEntry>& values)
{
    // Of keys written twice the last counts, as for a reader.
    std::map<std::pair<std::string, std::string>, std::string> merged;
    // The map orders entries by group, then key. serializeConf keeps that order, so groups and
    // keys come out sorted by bytes, with the ungrouped keys first.
    for (ConfEntry& e : parseConf(text))
        merged[{std::move(e.group), std::move(e.key)}] = std::move(e.value);
    for (const ConfEntry& e : values)
        merged[{e.group, e.key}] = e.value;
    std::vector<ConfEntry> entries;
    entries.reserve(merged.size());
    for (auto& [name, value] : merged)
        entries.push_back({name.first, name.second, std::move(value)});
    return serializeConf(entries);
}

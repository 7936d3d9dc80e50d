#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text of the settings file: "[Group]" headers and "Key=Value" lines.
// A value is stored as typed: no list syntax, so commas, backslashes and quotes
// mean themselves. Only a value that could not survive a plain line (line
// breaks, control characters, blanks at its ends, a leading double quote) is
// written in double quotes with backslash escapes.

struct ConfEntry
{
    std::string group; // empty for keys before the first header
    std::string key;
    std::string value;
};

// A UTF-8 byte order mark at the start, as some editors write, is read past.
std::vector<ConfEntry> parseConf(std::string_view text);

// The file's text with the given values stored: every entry the text holds is
// kept byte for byte, unknown keys and groups too, a value given replaces the
// key's last one, and each group's keys are written in order of their names.
// Comments, duplicate keys and the byte order mark are not written back.
std::string updateConf(std::string_view text, const std::vector<ConfEntry>& values);

// Entries of one group are written together, groups in order of first appearance.
std::string serializeConf(const std::vector<ConfEntry>& entries);

std::string encodeConfValue(std::string_view value);
// The quoted form, whether or not the value needs it.
std::string quoteConfValue(std::string_view value);
std::string decodeConfValue(std::string_view raw);

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// How readers turn a stored text into a value. Only plain decimal notation is
// accepted, so a hand-edited file behaves predictably: no hexadecimal, no digit
// grouping, no exponents.

// Spaces and tabs: what readers and the settings file ignore around a value.
bool isBlank(char c);
std::string_view trimBlanks(std::string_view text);

// Blanks around the number are ignored; a fraction rounds half to even; empty
// text, any other character or a result outside 32 bits is a failure.
std::optional<int32_t> integerReading(std::string_view text);

// "True"/"False" in any letter case, or a number (zero is false); anything else fails.
std::optional<bool> truthReading(std::string_view text);

// True only for exactly "True".
bool isExactlyTrue(std::string_view text);

/*
 * Turns stored setting texts into integers and truth values. parseDecimal does the shared work of
 * sign, digits, fraction and rounding. integerReading uses its rounded magnitude, while
 * truthReading uses only whether any digit was nonzero.
 */
#include "core/settings/readings.h"

#include <cctype>

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number already rounded half to even. `magnitude` saturates just past
// the 32-bit range, so any longer number still reads as out of range.
struct Decimal
{
    bool negative = false;
    bool nonZero = false;
    int64_t magnitude = 0;
};

// 2^40 exceeds every 32-bit magnitude, yet one more digit and a rounding step still fit in int64.
constexpr int64_t kSaturated = int64_t{1} << 40;

std::optional<Decimal> parseDecimal(std::string_view text)
{
    text = trimBlanks(text);
    Decimal d;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        d.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    size_t i = 0;
    bool anyDigit = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        anyDigit = true;
        // Fraction digits count too, so "0.4" is nonzero even though it rounds to 0. truthReading
        // therefore reads it as true.
        d.nonZero |= text[i] != '0';
        if (d.magnitude < kSaturated)
            d.magnitude = d.magnitude * 10 + (text[i] - '0');
    }
    std::string_view fraction;
    if (i < text.size() && text[i] == '.') {
        size_t start = ++i;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            anyDigit = true;
            d.nonZero |= text[i] != '0';
        }
        fraction = text.substr(start, i - start);
    }
    // A sign alone, a lone point or any trailing character fails. "5." and ".5" are accepted.
    if (!anyDigit || i != text.size())
        return std::nullopt;

    // Only the first fraction digit, and whether the rest are all zero, decide the rounding. "2.5"
    // gives 2, "3.5" gives 4 and "2.51" gives 3. The sign plays no part, so "-2.5" gives -2.
    if (!fraction.empty() && fraction.front() >= '5') {
        bool exactHalf = fraction.front() == '5' && fraction.substr(1).find_first_not_of('0') == std::string_view::npos;
        if (!exactHalf || d.magnitude % 2 == 1)
            ++d.magnitude;
    }
    return d;
}

} // namespace

std::optional<int32_t> integerReading(std::string_view text)
{
    const auto d = parseDecimal(text);
    if (!d)
        return std::nullopt;
    const int64_t value = d->negative ? -d->magnitude : d->magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<bool> truthReading(std::string_view text)
{
    const std::string_view word = trimBlanks(text);
    auto equalsNoCase = [&](std::string_view other) {
        if (word.size() != other.size())
            return false;
        for (size_t i = 0; i < word.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(word[i])) != other[i])
                return false;
        }
        return true;
    };
    if (equalsNoCase("true"))
        return true;
    if (equalsNoCase("false"))
        return false;
    if (const auto d = parseDecimal(text))
        return d->nonZero;
    return std::nullopt;
}

bool isExactlyTrue(std::string_view text)
{
    return text == "True";
}

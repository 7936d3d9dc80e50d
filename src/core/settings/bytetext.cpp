/*
 * Converts between byte strings and UTF-16 text so that any byte sequence survives the round trip.
 * textOfBytes decodes well-formed UTF-8, checked by sequenceLength, and turns each stray byte into
 * an escape unit. bytesOfText reverses this: it re-encodes real code points through appendUtf8 and
 * turns escape units back into their bytes.
 */
#include "core/settings/bytetext.h"

#include <cstdint>

namespace {

// Only bytes of 0x80 to 0xFF are ever escaped, so escapes land in U+DC80 to U+DCFF and never
// below.
constexpr char16_t kEscapeBase = 0xDC00;

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at the start of bytes, or 0.
size_t sequenceLength(std::string_view bytes)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    size_t length = 0;
    // The range of the second byte: the narrower ones exclude overlong forms,
    // surrogates and code points beyond U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // A lead of E0 needs a second byte from A0, which shuts out overlong forms. ED stops at
        // 9F, so U+D800 to U+DFFF cannot be encoded. F0 and F4 bound four-byte forms the same way.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    // The size test comes before any read of bytes[1], so a sequence cut off at the end yields 0
    // and its lead is escaped.
    if (length == 0 || bytes.size() < length)
        return 0;
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (second < low || second > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(bytes[i])))
            return 0;
    }
    return length;
}

void appendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

std::u16string textOfBytes(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto lead = static_cast<unsigned char>(bytes[0]);
        if (lead < 0x80) {
            text += static_cast<char16_t>(lead);
            bytes.remove_prefix(1);
            continue;
        }
        // A byte that starts no valid sequence is escaped alone, and decoding resumes at the next
        // byte. C3 followed by 'A' gives U+DCC3, then 'A'.
        const size_t length = sequenceLength(bytes);
        if (length == 0) {
            text += static_cast<char16_t>(kEscapeBase + lead);
            bytes.remove_prefix(1);
            continue;
        }
        // The mask keeps the lead's payload bits. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29
        // gives U+00E9.
        uint32_t codePoint = lead & (0xFF >> (length + 1));
        for (size_t i = 1; i < length; ++i)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
        if (codePoint >= 0x10000) {
            text += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            text += static_cast<char16_t>(codePoint);
        }
        bytes.remove_prefix(length);
    }
    return text;
}

std::string bytesOfText(std::u16string_view text)
{
    constexpr uint32_t kReplacement = 0xFFFD;
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        // Pairs are tested first, so a low surrogate in DC80 to DCFF that follows a high one is
        // not taken for an escape.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(bytes, 0x10000 + ((uint32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            bytes += static_cast<char>(unit - kEscapeBase);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(bytes, kReplacement); // a lone surrogate no byte stands for
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

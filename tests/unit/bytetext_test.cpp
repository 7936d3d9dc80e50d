#include "core/settings/bytetext.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteTextTest, AnyBytesComeBackAsTheyWere)
{
    const std::string cases[] = {
        "",
        "/home/me/a b.wav",
        "Grüße/звук/音/🎵.wav",
        "/m\xFAsica/\xE9t\xE9.wav",          // Latin-1
        "\xC0\xAF \xE0\x80\xAF",             // overlong forms
        "\xED\xA0\x80\xED\xBF\xBF",          // surrogates written as UTF-8
        "\xF4\x90\x80\x80 \xF5\x80\x80\x80", // beyond U+10FFFF
        "cut \xE2\x82",                      // a sequence cut short at the end
        "\x80\xBF\xFE\xFF",                  // lone continuation bytes and bytes never used
        std::string("nul\0byte", 8),
    };
    for (const std::string& bytes : cases)
        EXPECT_EQ(bytesOfText(textOfBytes(bytes)), bytes) << bytes;
}

TEST(ByteTextTest, ValidUtf8ReadsAsItsTextAndOtherBytesAsEscapes)
{
    EXPECT_EQ(textOfBytes("Grüße 🎵"), u"Grüße 🎵");
    EXPECT_EQ(textOfBytes("caf\xE9!"), u"caf\xDCE9!");
    EXPECT_EQ(bytesOfText(u"Grüße 🎵"), "Grüße 🎵");
    // A lone surrogate that stands for no byte has no bytes of its own.
    EXPECT_EQ(bytesOfText(u"a\xD800z\xDC10"), "a\xEF\xBF\xBDz\xEF\xBF\xBD");
}

} // namespace

/*
 * Tests the settings file reader and writer from conffile.h, both against each other and against
 * fixed text. serializeConf followed by parseConf must give back every entry's group, key and
 * value. updateConf must rewrite only the given entries and leave the rest of an existing text
 * alone. parseConf must cope with hand-edited lines, and decodeConfValue must keep broken escapes
 * readable.
 */
#include "core/settings/conffile.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfFileTest, ValuesRoundTrip)
{
    const std::string values[] = {"",      "plain", "a,b,c",      " lead", "trail ",   "\"q",  "a\"b\"",
                                  "x\\y",  "\\",    "line\nnext", "cr\rx", "\x01\x7f", "\t",   "=;#[]",
                                  "Grüße", "\\x41", "\"",         "\\\"",  "a\\",      "\"a\""};
    for (const auto& v : values) {
        std::vector<ConfEntry> in{{"Settings", "Sound", v}};
        const auto out = parseConf(serializeConf(in));
        ASSERT_EQ(out.size(), 1u) << v;
        EXPECT_EQ(out[0].value, v);
        EXPECT_EQ(out[0].key, "Sound");
        EXPECT_EQ(out[0].group, "Settings");
    }
}

TEST(ConfFileTest, PlainValuesAreWrittenAsTyped)
{
    // A value that needs no quoting, even one holding a comma, is written bare under a single
    // group header, and each line ends in a lone LF.
    EXPECT_EQ(serializeConf({{"Settings", "Sound", "/home/me/a,b.wav"}, {"Settings", "WinLock", "1"}}),
              "[Settings]\nSound=/home/me/a,b.wav\nWinLock=1\n");
}

TEST(ConfFileTest, AnUpdateKeepsEveryOtherEntryByteForByte)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string expected;
    };
    const std::vector<ConfEntry> values{{"Settings", "HighColor", "0"}, {"Settings", "Sound", "/a\xE9.wav"}};
    // Each case pairs an existing text with the full text expected after HighColor and Sound are
    // set. The byte order mark and the CR of CRLF are dropped, and the duplicate HighColor lines
    // collapse into the one new line. The comment line goes, while bytes that aren't valid text
    // and the unquoted backslash escape of Zed stay as they were. Groups end up parted by a blank
    // line.
    const Case cases[] = {
        {"no file yet", "", "[Settings]\nHighColor=0\nSound=/a\xE9.wav\n"},
        {"a byte order mark", "\xEF\xBB\xBF[Settings]\r\nHighColor=255\r\nWinLock=0\r\n",
         "[Settings]\nHighColor=0\nSound=/a\xE9.wav\nWinLock=0\n"},
        {"unknown keys, groups and bytes",
         "top=\xFF\n[Other]\nKey=caf\xE9\n[Settings]\nZed=\\x41\nHighColor=1\nHighColor=2\n; note\n",
         "top=\xFF\n\n[Other]\nKey=caf\xE9\n\n[Settings]\nHighColor=0\nSound=/a\xE9.wav\nZed=\\x41\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(updateConf(c.text, values), c.expected) << c.what;
    // Only a mark at the very start is one: a first key that begins with its bytes keeps them.
    const auto kept = parseConf(serializeConf(parseConf("\n\xEF\xBB\xBFkey=1\n")));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].key, "\xEF\xBB\xBFkey");
}

TEST(ConfFileTest, ParsesHandEditedText)
{
    // Group names are trimmed. Lines starting with ; or #, a line without =, and a line with no
    // key are all skipped. Key and value are trimmed, and a quoted value has its escapes decoded,
    // which leaves four entries, the first outside any group.
    const auto entries = parseConf("top=1\n\n  [ Settings ]  \r\n; comment\n# comment\nnoequals\n=nokey\n"
                                   " Sound =  /a b,c.wav  \nHighColor=\"\\x41\\q\"\n[Other]\nSound=2");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].group, "");
    EXPECT_EQ(entries[1].group, "Settings");
    EXPECT_EQ(entries[1].value, "/a b,c.wav");
    EXPECT_EQ(entries[2].value, "Aq");
    EXPECT_EQ(entries[3].group, "Other");
    EXPECT_EQ(entries[3].value, "2");
}

// Found by fuzzing: a hand-edited line such as `[x="]"` was written back as
// `[x=]`, a group header that took every later key of its group with it.
TEST(ConfFileTest, AnEntryThatLooksLikeAHeaderWhenWrittenStaysAnEntry)
{
    // The key is [x and its quoted value is ], so writing that bare would read back as a group
    // header and take zColor out of Settings.
    const auto read = parseConf("[Settings]\n[x=\"]\"\nzColor=255\n");
    ASSERT_EQ(read.size(), 2u);
    const std::string written = serializeConf(read);
    const auto again = parseConf(written);
    ASSERT_EQ(again.size(), 2u) << written;
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].group, "Settings") << written;
        EXPECT_EQ(again[i].key, read[i].key);
        EXPECT_EQ(again[i].value, read[i].value);
    }
    // Only the entry whose bare line would start with [ and end with ] gets quotes; the same value
    // under key k is written plainly.
    EXPECT_EQ(serializeConf({{"G", "[k", "v]"}, {"G", "k", "v]"}}), "[G]\n[k=\"v]\"\nk=v]\n");
}

TEST(ConfFileTest, BrokenEscapesStayLiteral)
{
    // An \x escape with a single hex digit loses only its backslash, a backslash right before the
    // closing quote is kept, and a lone quote comes back unchanged.
    EXPECT_EQ(decodeConfValue("\"\\x4\""), "x4");
    EXPECT_EQ(decodeConfValue("\"end\\\""), "end\\");
    EXPECT_EQ(decodeConfValue("\""), "\"");
}

} // namespace

TEST(ConfFileTest, EveryLineEndSeparatesLines)
{
    // The doubled line end makes an empty line, which must add no entry for any of these
    // separators.
    for (const std::string end : {"\n", "\r\n", "\r", "\n\r"}) {
        const auto entries = parseConf("[Settings]" + end + "A=1" + end + end + "B=2");
        ASSERT_EQ(entries.size(), 2u) << end.size();
        EXPECT_EQ(entries[0].group, "Settings");
        EXPECT_EQ(entries[0].value, "1");
        EXPECT_EQ(entries[1].key, "B");
        EXPECT_EQ(entries[1].value, "2");
    }
}

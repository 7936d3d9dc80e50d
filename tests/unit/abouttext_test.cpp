/*
 * Tests for the about-box text helpers: the fixed help text's line layout, the usage paragraph
 * with colour names put in, the placeholder replacement it relies on, and the version and caption
 * strings. The help text is split with a local helper that also checks nothing trails the last
 * line end. The paragraph cases run as one parameterised suite, one test per colour pair.
 */
#include "core/about/abouttext.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Splits text at each end marker and requires every line, the last included, to end with one.
// "a\r\nb\r\n" gives {"a", "b"} with from reaching 6, the text's size, while "a\r\nb" gives {"a"}
// and fails the trailing-text check.
std::vector<std::string> linesOf(const std::string& text, const std::string& end)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + end.size();
    }
    EXPECT_EQ(from, text.size()) << "text after the last line end";
    return lines;
}

TEST(AboutTextTest, HelpTextHasFourteenLinesEachEndingWithCarriageReturnAndLineFeed)
{
    const std::vector<std::string> lines = linesOf(helpText(), "\r\n");
    // Blank lines at 4 and 9 separate three sections; the ASSERT stops before indexing if the
    // count is off.
    ASSERT_EQ(lines.size(), 14u);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_EQ(lines[0], "What's New:");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "Known problems:");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "System requirements:");
    EXPECT_EQ(lines[11], "* Windows NT/2000/ME/XP or 9x with Qt 6 runtimes");
    EXPECT_EQ(lines[13], "* Sound card recommended");
}

// One colour pair and the words it should produce; an empty from or to means the colour has no
// name in the palette.
struct ParagraphCase
{
    const char* sentence;
    ColorValue normal;
    ColorValue high;
    const char* from;
    const char* to;
};

// Lets gtest print a case by its sentence rather than by its raw bytes.
void PrintTo(const ParagraphCase& c, std::ostream* os)
{
    *os << c.sentence;
}

class UsageParagraphTest : public ::testing::TestWithParam<ParagraphCase>
{
};

TEST_P(UsageParagraphTest, NamesTheNormalColourTwiceAndTheHighlightColourOnce)
{
    const ParagraphCase& c = GetParam();
    const std::string expected =
        std::string("To use, press only ***ONE*** key at a time.  The color of the screen will "
                    "change from ") +
        c.from + " to " + c.to + ".  When you let go of the key, the color returns to " + c.from +
        ".  If you have sound enabled, then a click or beep sound will play when you "
        "press a key.";
    EXPECT_EQ(usageParagraph(kUsageParagraph, c.normal, c.high), expected) << c.sentence;
}

INSTANTIATE_TEST_SUITE_P(
    Colours, UsageParagraphTest,
    ::testing::Values(ParagraphCase{"the default colours name red, red and green", 255, 65280, "red", "green"},
                      ParagraphCase{"black normal and blue highlight", 0, 16711680, "black", "blue"},
                      ParagraphCase{"a normal colour outside the palette leaves an empty word", 1, 65280, "", "green"},
                      ParagraphCase{"a highlight colour outside the palette leaves an empty word", 255, -1, "red", ""}),
    [](const ::testing::TestParamInfo<ParagraphCase>& info) {
        // Test names come from the sentence, each non-alphanumeric character becoming '_', so
        // "black normal and blue highlight" runs as black_normal_and_blue_highlight.
        std::string name = info.param.sentence;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(AboutTextTest, ReplacementIsExactAndCoversEveryOccurrence)
{
    // Matching is case-sensitive and left to right without overlap ("aaa" with "aa" gives "ba");
    // an empty text or a missing placeholder comes back unchanged.
    const struct
    {
        const char* text;
        const char* find;
        const char* with;
        const char* expected;
    } table[] = {
        {"**COLOR1****COLOR1**", "**COLOR1**", "red", "redred"},
        {"**color1** **COLOR1**", "**COLOR1**", "red", "**color1** red"},
        {"**COLOR1**", "**COLOR1**", "**COLOR1**x", "**COLOR1**x"}, // replaced text is not scanned again
        {"aaa", "aa", "b", "ba"},
        {"no placeholder", "**COLOR2**", "blue", "no placeholder"},
        {"", "**COLOR2**", "blue", ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(replaceAll(row.text, row.find, row.with), row.expected) << row.text;
}

TEST(AboutTextTest, VersionAndCaptionArePlainText)
{
    // Each part is printed as a plain decimal, without padding.
    EXPECT_EQ(versionText(1, 3, 0), "Version 1.3.0");
    EXPECT_EQ(versionText(10, 0, 27), "Version 10.0.27");
    EXPECT_EQ(aboutCaption("Lumitap"), "About Lumitap");
}

} // namespace

/*
 * Builds the About box texts from fixed strings: the help text is joined line by line, and the
 * usage paragraph gets its colour placeholders replaced by palette names in two passes of
 * replaceAll, normal colour first.
 */
#include "core/about/abouttext.h"

#include <array>

std::string helpText()
{
    static constexpr std::array<std::string_view, 14> lines = {
        "What's New:",
        "* Tab, Windows key, and Pause error correction",
        "* Windows key lock",
        "* Adjustable settings",
        "",
        "Known problems:",
        "* Print Screen key: The color doesn't change and the sound doesn't play.",
        "* Tab key, Pause/Break key, Windows key: The color changes for a set amount of time, then returns to normal, "
        "and the sound plays.",
        "* Windows key (without lock): After pressing, the Start Menu is shown.",
        "",
        "System requirements:",
        "* Windows NT/2000/ME/XP or 9x with Qt 6 runtimes",
        "* Keyboard(s)",
        "* Sound card recommended",
    };
    std::string text;
    // Each line, blank ones too, is followed by CR LF, so the 14 entries give 14 line ends.
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string replaceAll(std::string_view text, std::string_view find, std::string_view with)
{
    // An empty pattern is found at every position without moving forward, so the loop below would
    // never end.
    if (find.empty())
        return std::string(text);
    std::string result;
    std::size_t from = 0;
    // Each pass copies the text between matches, then the replacement: replaceAll("a**b**", "**",
    // "-") copies "a", adds "-", resumes at 3, and ends with "a-b-".
    for (std::size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, from)) {
        result.append(text.substr(from, at - from)).append(with);
        from = at + find.size();
    }
    return result.append(text.substr(from));
}

std::string usageParagraph(std::string_view paragraph, ColorValue normalColor, ColorValue highColor)
{
    const std::string withNormal = replaceAll(paragraph, "**COLOR1**", ColorName(normalColor));
    return replaceAll(withNormal, "**COLOR2**", ColorName(highColor));
}

std::string versionText(int major, int minor, int revision)
{
    return "Version " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

std::string aboutCaption(std::string_view title)
{
    return "About " + std::string(title);
}

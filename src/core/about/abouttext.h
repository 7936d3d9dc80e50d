#pragma once

#include "core/settings/palette.h"

#include <string>
#include <string_view>

// The texts of the About box.

// The usage paragraph as designed, before the current colours are put in:
// "**COLOR1**" stands for the normal colour, "**COLOR2**" for the highlight colour.
inline constexpr std::string_view kUsageParagraph =
    "To use, press only ***ONE*** key at a time.  The color of the screen will change from **COLOR1** to "
    "**COLOR2**.  When you let go of the key, the color returns to **COLOR1**.  If you have sound enabled, then a "
    "click or beep sound will play when you press a key.";

// The scrollable help text; every line, the last one too, ends with CR LF.
std::string helpText();

// `text` with every occurrence of `find` replaced by `with`, scanning from the
// first character; letter case counts and replaced text is not scanned again.
std::string replaceAll(std::string_view text, std::string_view find, std::string_view with);

// The paragraph with the palette names of the normal and highlight colours in
// place of its placeholders; a colour outside the palette leaves empty text.
std::string usageParagraph(std::string_view paragraph, ColorValue normalColor, ColorValue highColor);

// "Version 1.3.0".
std::string versionText(int major, int minor, int revision);

// "About Lumitap".
std::string aboutCaption(std::string_view title);

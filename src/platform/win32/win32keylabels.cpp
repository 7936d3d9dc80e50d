#include "platform/win32/win32keylabels.h"

#include "core/keymap/scancodes.h"

#include <QString>

#include <windows.h>

namespace platform {

namespace {

// The layout's language as Windows names it in English: "English (United
// States)", "French (France)", "Japanese (Japan)".
std::string layoutName(HKL layout)
{
    wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
    wchar_t name[256] = {};
    const auto language = static_cast<LCID>(reinterpret_cast<uintptr_t>(layout) & 0xFFFF);
    if (LCIDToLocaleName(language, locale, LOCALE_NAME_MAX_LENGTH, 0) == 0 ||
        GetLocaleInfoEx(locale, LOCALE_SENGLISHDISPLAYNAME, name, 256) == 0)
        return {};
    return QString::fromWCharArray(name).replace(QStringLiteral("United States"), QStringLiteral("US")).toStdString();
}

// What the key types without modifiers, as its cap shows it; empty for none.
std::string caption(PhysicalKey key, HKL layout)
{
    const uint32_t scanCode = scanCodeFromPhysicalKey(key);
    const UINT virtualKey = MapVirtualKeyExW(scanCode, MAPVK_VSC_TO_VK_EX, layout);
    if (scanCode == 0 || virtualKey == 0)
        return {};
    const BYTE noModifiers[256] = {};
    wchar_t typed[8] = {};
    // Flag 4: leaves the keyboard's dead-key state as it is.
    const int count = ToUnicodeEx(virtualKey, scanCode, noModifiers, typed, 8, 4, layout);
    // A dead key (count -1) gives its accent.
    const int length = count < 0 ? 1 : count;
    if (length <= 0 || typed[0] < 0x20)
        return {};
    return QString::fromWCharArray(typed, length).toUpper().toStdString();
}

} // namespace

KeyboardLayout Win32KeyLabels::currentLayout()
{
    HKL layout = GetKeyboardLayout(0);
    last_ = layout;
    KeyboardLayout result;
    result.name = layoutName(layout);
    for (Board board : kBoards) {
        for (const BoardKey& key : boardKeys(board)) {
            if (!typesCharacter(key.key) || result.captions.contains(key.key))
                continue;
            if (std::string text = caption(key.key, layout); !text.empty())
                result.captions[key.key] = std::move(text);
        }
    }
    return result;
}

bool Win32KeyLabels::layoutChanged()
{
    return GetKeyboardLayout(0) != last_;
}

} // namespace platform

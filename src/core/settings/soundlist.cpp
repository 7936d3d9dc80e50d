/*
 * Maps between the sound list's items and the stored Sound text. An embedded sound is stored as
 * its number, and a file item as its bare path.
 */
#include "core/settings/soundlist.h"

#include "core/settings/readings.h"

namespace {

constexpr std::string_view kFilePrefix = "FILE:";

} // namespace

bool isFileItem(std::string_view item)
{
    return item.starts_with(kFilePrefix);
}

std::string fileItem(std::string_view path)
{
    return std::string(kFilePrefix) + std::string(path);
}

std::string_view fileItemPath(std::string_view item)
{
    // An item shorter than the prefix yields empty text rather than a range error.
    return item.substr(std::min(item.size(), kFilePrefix.size()));
}

StoredSoundChoice storedSoundChoice(std::string_view stored)
{
    const auto id = integerReading(stored);
    // Text that is not a number is taken whole as a file path.
    if (!id)
        return std::string(stored);
    // "Browse..." is no sound: selecting it here would open the file chooser
    // before the dialog is even on screen.
    const int64_t index = int64_t{*id} - kFirstSoundId;
    // The 64-bit subtraction cannot overflow. "103" selects index 2, "Click", while "109" and any
    // number out of range select nothing.
    return index >= 0 && index < kBrowseItemIndex ? static_cast<int>(index) : -1;
}

std::string soundSettingText(int selectedIndex, std::string_view selectedItem)
{
    if (isFileItem(selectedItem))
        return std::string(fileItemPath(selectedItem));
    // Index 2 stores "103".
    return std::to_string(selectedIndex + kFirstSoundId);
}

SoundTest soundTestFor(int selectedIndex, std::string_view selectedItem)
{
    if (isFileItem(selectedItem))
        return std::string(fileItemPath(selectedItem));
    if (selectedItem != kBrowseItem)
        return static_cast<int16_t>(selectedIndex + kFirstSoundId);
    return std::monostate{};
}

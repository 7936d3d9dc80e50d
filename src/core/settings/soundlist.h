#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// The settings dialog's sound list: eight embedded sounds, "Browse...", and at
// most one file item after them. Item i stands for embedded sound i + 101.
inline constexpr std::array<std::string_view, 9> kFixedSoundItems = {
    "Beep", "Chord", "Click", "Click 2", "Ding", "Dog bark", "Dog bark 2", "Pop", "Browse...",
};
inline constexpr int kClickItemIndex = 2;
inline constexpr int kBrowseItemIndex = 8;
inline constexpr std::string_view kBrowseItem = "Browse...";
inline constexpr int kFirstSoundId = 101;

// A file item is "FILE:" followed by the full path of a wave file.
bool isFileItem(std::string_view item);
std::string fileItem(std::string_view path);
// The text after the first five characters of a file item.
std::string_view fileItemPath(std::string_view item);

// What a stored Sound selects when the dialog opens: a list index (-1 for
// nothing), or a path for a new file item.
using StoredSoundChoice = std::variant<int, std::string>;
StoredSoundChoice storedSoundChoice(std::string_view stored);

// The Sound text that OK stores for the selected item (index -1 when none).
std::string soundSettingText(int selectedIndex, std::string_view selectedItem);

// What Test plays in sound-card mode: nothing, an embedded sound id or a wave file path.
using SoundTest = std::variant<std::monostate, int16_t, std::string>;
SoundTest soundTestFor(int selectedIndex, std::string_view selectedItem);

#pragma once

#include <cstdint>
#include <string_view>

// The application and section every settings access uses.
inline constexpr const char* kSettingsApplication = "Lumitap";
inline constexpr const char* kSettingsSection = "Settings";

enum class SettingKey
{
    WinLock,
    PCSpeaker,
    SoundCard,
    Frequency,
    Duration,
    Sound,
    NormalColor,
    HighColor,
    TabDuration,
};

inline constexpr int kSettingKeyCount = 9;

// The stored name of a key, and the one default text every reader of it passes.
std::string_view settingName(SettingKey key);
std::string_view settingDefault(SettingKey key);

// The integer or truth reading of a key's stored text; a text that does not
// convert reads as the key's default.
int32_t integerOrDefault(SettingKey key, std::string_view stored);
bool truthOrDefault(SettingKey key, std::string_view stored);

// How a truth value is stored.
std::string_view truthText(bool value);

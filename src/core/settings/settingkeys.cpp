/*
 * Describes each setting in one table, indexed by SettingKey, with its stored name and default
 * text. Readings of stored text fall back to that default.
 */
#include "core/settings/settingkeys.h"

#include "core/settings/readings.h"

#include <array>

namespace {

struct SettingDef
{
    SettingKey key;
    std::string_view name;
    std::string_view defaultText;
};

constexpr std::array<SettingDef, kSettingKeyCount> kSettings{{
    {SettingKey::WinLock, "WinLock", "1"},
    {SettingKey::PCSpeaker, "PCSpeaker", "True"},
    {SettingKey::SoundCard, "SoundCard", "False"},
    {SettingKey::Frequency, "Frequency", "88"},
    {SettingKey::Duration, "Duration", "2"},
    {SettingKey::Sound, "Sound", "103"},
    {SettingKey::NormalColor, "NormalColor", "255"},
    {SettingKey::HighColor, "HighColor", "65280"},
    {SettingKey::TabDuration, "TabDuration", "1"},
}};

const SettingDef& def(SettingKey key)
{
    return kSettings[static_cast<size_t>(key)];
}

// Checks at compile time that each row sits at its key's index, which def needs in order to index
// without searching.
static_assert([] {
    for (size_t i = 0; i < kSettings.size(); ++i) {
        if (static_cast<size_t>(kSettings[i].key) != i)
            return false;
    }
    return true;
}());

} // namespace

std::string_view settingName(SettingKey key)
{
    return def(key).name;
}

std::string_view settingDefault(SettingKey key)
{
    return def(key).defaultText;
}

int32_t integerOrDefault(SettingKey key, std::string_view stored)
{
    if (const auto value = integerReading(stored))
        return *value;
    // A default that does not read as an integer gives 0, as PCSpeaker's "True" does. For
    // Frequency, "abc" reads as 88.
    return integerReading(settingDefault(key)).value_or(0);
}

bool truthOrDefault(SettingKey key, std::string_view stored)
{
    if (const auto value = truthReading(stored))
        return *value;
    // WinLock's default "1" reads as true, because a nonzero number counts as true.
    return truthReading(settingDefault(key)).value_or(false);
}

std::string_view truthText(bool value)
{
    return value ? "True" : "False";
}

#include "core/keys/keyfeedback.h"

#include "core/settings/readings.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr int16_t kSet = -1;
constexpr int16_t kClear = 0;

bool isErrorKey(int16_t keyCode)
{
    return keyCode == vk::Tab || keyCode == vk::LeftWindows || keyCode == vk::RightWindows || keyCode == vk::Pause;
}

std::optional<int16_t> toInt16(int64_t value)
{
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(value);
}

} // namespace

void KeyFeedback::KeyDown(int16_t KeyCode, int16_t Shift)
{
    // Not for auto-repeated presses, nor for any press while another key is shown.
    if (KeyUpBusy || KeyIsDown)
        return;
    KeyIsDown = kSet;
    window_.setBackColor(integerSetting(SettingKey::HighColor));
    if (window_.soundCardChecked())
        playSoundCard();
    if (window_.pcSpeakerChecked())
        playPcSpeaker();
    TimerFired = kClear;
    if (isErrorKey(KeyCode)) {
        PendingKeyCode = KeyCode;
        PendingShift = Shift;
        window_.enableTimer();
    }
}

void KeyFeedback::KeyUp(int16_t KeyCode, int16_t /*Shift*/)
{
    if (KeyUpBusy || !KeyIsDown)
        return;
    // A Pause press stays shown until the timer has fired, whatever its release does.
    if (KeyCode == vk::Pause && !TimerFired)
        return;
    KeyUpBusy = kSet;
    window_.setBackColor(integerSetting(SettingKey::NormalColor));
    if (KeyCode == vk::Menu || KeyCode == vk::F10) {
        window_.injectKey(static_cast<uint8_t>(KeyCode), false);
        window_.injectKey(static_cast<uint8_t>(KeyCode), true);
    }
    KeyUpBusy = kClear;
    KeyIsDown = kClear;
}

void KeyFeedback::tmrWait_Timer()
{
    window_.disableTimer();
    TimerFired = kSet;
    KeyUp(PendingKeyCode, PendingShift);
}

void KeyFeedback::LostFocus()
{
    if (!KeyIsDown)
        return;
    // Ended for good: a tick would otherwise end whatever key is shown when the window is back.
    window_.disableTimer();
    // As a release would, but without the Alt or F10 echo: that belongs to a release the window got.
    window_.setBackColor(integerSetting(SettingKey::NormalColor));
    KeyUpBusy = kClear;
    KeyIsDown = kClear;
}

int32_t KeyFeedback::integerSetting(SettingKey key)
{
    return integerOrDefault(key, window_.settingText(key));
}

void KeyFeedback::playSoundCard()
{
    const std::string sound = window_.settingText(SettingKey::Sound);
    const auto number = integerReading(sound);
    if (!number) {
        window_.playWaveFile(sound);
        return;
    }
    // A number beyond 16 bits names no sound and is not a path either.
    if (const auto id = toInt16(*number))
        window_.BeginPlaySound(*id);
}

void KeyFeedback::playPcSpeaker()
{
    const int64_t note =
        int64_t{integerSetting(SettingKey::Frequency)} + 100 * int64_t{integerSetting(SettingKey::Duration)};
    // Only hand-edited values get beyond 16 bits; such a note sounds nothing.
    const auto note16 = toInt16(note);
    if (!note16)
        return;
    playNote(window_, *note16);
}

int32_t errorKeyInterval(int32_t tabDuration)
{
    constexpr int64_t kUnitMs = 500;
    const int64_t ms = kUnitMs * tabDuration;
    if (ms <= 0)
        return static_cast<int32_t>(kUnitMs);
    return static_cast<int32_t>(std::min<int64_t>(ms, std::numeric_limits<int32_t>::max()));
}

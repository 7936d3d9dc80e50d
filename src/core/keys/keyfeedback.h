#pragma once

#include "core/programwide.h"
#include "core/settings/palette.h"
#include "core/settings/settingkeys.h"

#include <cstdint>
#include <string>

// What the key handlers need from the window they run in.
class KeyFeedbackWindow : public TonePlayer
{
public:
    virtual ~KeyFeedbackWindow() = default;

    // The stored text of a setting, or the key's default when it is absent.
    virtual std::string settingText(SettingKey key) = 0;
    // Paints the whole client area; the colour is on screen when this returns.
    virtual void setBackColor(ColorValue color) = 0;
    // The audio check marks of the context menu.
    virtual bool soundCardChecked() = 0;
    virtual bool pcSpeakerChecked() = 0;

    virtual void BeginPlaySound(int16_t resourceId) = 0;
    virtual void playWaveFile(const std::string& path) = 0;

    // Starts the error-key timer; a timer that already runs keeps its interval.
    virtual void enableTimer() = 0;
    virtual void disableTimer() = 0;
    // One key press or release into the system's input.
    virtual void injectKey(uint8_t virtualKey, bool up) = 0;
};

// The main window's answer to key presses, key releases and the error-key timer.
// Key codes are virtual-key codes; the flags hold -1 when set and 0 when clear.
class KeyFeedback
{
public:
    explicit KeyFeedback(KeyFeedbackWindow& window) : window_(window) {}

    void KeyDown(int16_t KeyCode, int16_t Shift);
    void KeyUp(int16_t KeyCode, int16_t Shift);
    void tmrWait_Timer();
    // The window no longer gets the keyboard: the release of a key shown now
    // goes elsewhere, so its display ends here.
    void LostFocus();

    int16_t KeyIsDown = 0;
    int16_t KeyUpBusy = 0;
    int16_t TimerFired = 0;
    int16_t PendingKeyCode = 0;
    int16_t PendingShift = 0;

private:
    int32_t integerSetting(SettingKey key);
    void playSoundCard();
    void playPcSpeaker();

    KeyFeedbackWindow& window_;
};

// Virtual-key codes the handlers single out.
namespace vk {
inline constexpr int16_t Tab = 9;
inline constexpr int16_t Menu = 18; // Alt
inline constexpr int16_t Pause = 19;
inline constexpr int16_t LeftWindows = 91;
inline constexpr int16_t RightWindows = 92;
inline constexpr int16_t F10 = 121;
} // namespace vk

// The error-key timer's interval for a TabDuration value, in units of 500 ms;
// a value that gives no positive interval gives 500 ms.
int32_t errorKeyInterval(int32_t tabDuration);

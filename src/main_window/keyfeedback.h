#pragma once

#include "settings/palette.h"
#include "settings/settingkeys.h"

#include <cstdint>
#include <optional>
#include <string>

// What the key handlers need from the window they run in.
class KeyFeedbackWindow
{
public:
    virtual ~KeyFeedbackWindow() = default;

    // The stored text of a setting, or the key's default when it is absent.
    virtual std::string readSetting(SettingKey key) = 0;
    // Paints the whole client area; the colour is on screen when this returns.
    virtual void setBackColor(ColorValue color) = 0;
    // The audio check marks of the context menu.
    virtual bool soundCardChecked() = 0;
    virtual bool pcSpeakerChecked() = 0;

    virtual void BeginPlaySound(int16_t resourceId) = 0;
    virtual void playWaveFile(const std::string& path) = 0;
    virtual void PlaySpk(int16_t note) = 0;
    virtual void NtSpk(int16_t note) = 0;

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

    // The colour a press would show now, or a release of Pause or of another
    // key, as the handlers last read it; nothing when the key would leave the
    // colour as it is. Lets the window put the colour on screen before the key
    // event has made its whole way: the handler then reads the setting again
    // and shows what it holds now.
    std::optional<ColorValue> colourForPress();
    std::optional<ColorValue> colourForRelease(bool pause);
    // The colours were saved anew: the next early colour reads them again.
    void forgetColours()
    {
        highColor_.reset();
        normalColor_.reset();
    }

    int16_t KeyIsDown = 0;
    int16_t KeyUpBusy = 0;
    int16_t TimerFired = 0;
    int16_t PendingKeyCode = 0;
    int16_t PendingShift = 0;

private:
    bool pressChangesColour() const;
    bool releaseChangesColour(bool pause) const;
    int32_t integerSetting(SettingKey key);
    ColorValue readColour(SettingKey key, std::optional<ColorValue>& last);
    void playSoundCard();
    void playPcSpeaker();

    KeyFeedbackWindow& window_;
    std::optional<ColorValue> highColor_, normalColor_; // as last read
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

/*
 * Maps Qt key events to virtual-key codes and a modifier mask. The event form takes the host's own
 * code when it lies in 1–255. Otherwise the Qt key and modifiers go through three steps: keypad
 * codes when the keypad modifier is set, then fixed ranges for digits, letters and function keys,
 * then a lookup table; anything left gives 0. isAutoRepeat trusts Qt's flag only where the
 * platform does not report detectable auto-repeat.
 */
#include "main_window/keytranslation.h"

#include "platform/nativewindow.h"

#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <utility>

namespace {

using Entry = std::pair<int, int16_t>;

// Keys whose code does not follow from a range below.
constexpr auto kTable = std::to_array<Entry>({
    {Qt::Key_Space, 32},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_QuoteDbl, 222},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Colon, 186},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Less, 188},
    {Qt::Key_Equal, 187},
    {Qt::Key_Greater, 190},
    {Qt::Key_Question, 191},
    {Qt::Key_At, '2'},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Underscore, 189},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Bar, 220},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_Escape, 27},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Backspace, 8},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Pause, 19},
    {Qt::Key_Print, 44},
    {Qt::Key_SysReq, 44},
    {Qt::Key_Clear, 12},
    {Qt::Key_Home, 36},
    {Qt::Key_End, 35},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Meta, 91},
    {Qt::Key_Alt, 18},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Super_L, 91},
    {Qt::Key_Super_R, 92},
    {Qt::Key_Menu, 93},
    {Qt::Key_Help, 47},
    {Qt::Key_Back, 166},
    {Qt::Key_Forward, 167},
    {Qt::Key_Stop, 169},
    {Qt::Key_Refresh, 168},
    {Qt::Key_VolumeDown, 174},
    {Qt::Key_VolumeMute, 173},
    {Qt::Key_VolumeUp, 175},
    {Qt::Key_MediaPlay, 179},
    {Qt::Key_MediaStop, 178},
    {Qt::Key_MediaPrevious, 177},
    {Qt::Key_MediaNext, 176},
    {Qt::Key_HomePage, 172},
    {Qt::Key_Favorites, 171},
    {Qt::Key_Search, 170},
    {Qt::Key_LaunchMail, 180},
    {Qt::Key_LaunchMedia, 181},
    {Qt::Key_Launch0, 182},
    {Qt::Key_Launch1, 183},
    {Qt::Key_MediaTogglePlayPause, 179},
    {Qt::Key_Sleep, 95},
    {Qt::Key_AltGr, 18},
    {Qt::Key_Select, 41},
    {Qt::Key_Execute, 43},
    {Qt::Key_Play, 250},
    {Qt::Key_Cancel, 3},
});

// Keypad keys with their own codes while Num Lock is on; the others (Enter,
// and the navigation keys with Num Lock off) share the main keys' codes.
int16_t keypadCode(int qtKey)
{
    // Keypad digits run from 96: keypad 7 gives 96 + 7 = 103.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<int16_t>(96 + qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Plus:
        return 107;
    case Qt::Key_Minus:
        return 109;
    case Qt::Key_Period:
    // Period and comma on the keypad both give 110.
    case Qt::Key_Comma:
        return 110;
    case Qt::Key_Slash:
        return 111;
    default:
        // 0 tells the caller to fall back to the main-key rules.
        return 0;
    }
}

} // namespace

int16_t virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // With the keypad modifier, Plus gives 107; without it, the table gives 187.
    if (modifiers & Qt::KeypadModifier) {
        if (const int16_t code = keypadCode(qtKey))
            return code;
    }
    // Qt's codes for digits and letters are their ASCII values ('A' is 65), and they pass through
    // unchanged as the virtual-key code.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return static_cast<int16_t>(qtKey);
    // F1 gives 112, F12 gives 123, F24 gives 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<int16_t>(112 + qtKey - Qt::Key_F1);
    // Linear search, first match wins; a key in no range and not in the table gives 0.
    const auto it = std::find_if(kTable.begin(), kTable.end(), [qtKey](const Entry& e) { return e.first == qtKey; });
    return it != kTable.end() ? it->second : 0;
}

int16_t virtualKeyCode(const QKeyEvent& event)
{
    // Where the host gives the code itself, it is the real one, whatever the layout.
    if (const int code = platform::nativeVirtualKey(event); code > 0 && code < 256)
        return static_cast<int16_t>(code);
    // Reached when the host gives no code or one outside 1–255.
    return virtualKeyCode(event.key(), event.modifiers());
}

int16_t shiftMask(Qt::KeyboardModifiers modifiers)
{
    // Only Shift, Control and Alt count: Shift with Alt gives 1 | 4 = 5, and Meta or the keypad
    // flag adds nothing.
    int16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= 1;
    if (modifiers & Qt::ControlModifier)
        mask |= 2;
    if (modifiers & Qt::AltModifier)
        mask |= 4;
    return mask;
}

bool isAutoRepeat(const QKeyEvent& event)
{
    // Where the platform reports detectable auto-repeat, no event is counted as a repeat here,
    // whatever Qt's flag says.
    return event.isAutoRepeat() && !platform::detectableAutoRepeat();
}

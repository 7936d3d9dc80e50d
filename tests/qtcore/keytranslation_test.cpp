/*
 * Table tests for virtualKeyCode, which maps a Qt key and its modifiers to a virtual-key code, and
 * for shiftMask, which packs Shift, Ctrl and Alt into bits. Each row gives the modifiers a key
 * arrives with, because the keypad flag changes the code and shifted symbols must map back to the
 * key that types them.
 */
#include "main_window/keytranslation.h"

#include <gtest/gtest.h>

namespace {

// One table row: the Qt key, the modifiers delivered with it and the expected code.
struct KeyCase
{
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    int16_t virtualKey;
};

TEST(KeyTranslationTest, QtKeysBecomeVirtualKeyCodes)
{
    // A default Qt::KeyboardModifiers holds no flags.
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    // Shifted symbols map to their key on a US layout, e.g. Key_Exclam with Shift gives 49, the
    // code of the digit 1; function keys run 112 plus n minus 1, so F24 gives 135; with the keypad
    // flag, digits give 96 to 105 while Enter and Home keep the main codes 13 and 36.
    const KeyCase table[] = {
        // Letters and digits, also shifted, are their upper-case ASCII codes.
        {Qt::Key_A, none, 65},
        {Qt::Key_Z, shift, 90},
        {Qt::Key_0, none, 48},
        {Qt::Key_9, none, 57},
        {Qt::Key_Exclam, shift, 49},
        {Qt::Key_At, shift, 50},
        {Qt::Key_ParenRight, shift, 48},
        // The keys the handlers single out.
        {Qt::Key_Tab, none, 9},
        {Qt::Key_Backtab, shift, 9},
        {Qt::Key_Pause, none, 19},
        {Qt::Key_Alt, Qt::AltModifier, 18},
        {Qt::Key_AltGr, none, 18},
        {Qt::Key_F10, none, 121},
        {Qt::Key_Super_L, none, 91},
        {Qt::Key_Super_R, none, 92},
        // Function keys F1 to F24.
        {Qt::Key_F1, none, 112},
        {Qt::Key_F12, none, 123},
        {Qt::Key_F24, none, 135},
        // Editing and navigation.
        {Qt::Key_Escape, none, 27},
        {Qt::Key_Return, none, 13},
        {Qt::Key_Backspace, none, 8},
        {Qt::Key_Space, none, 32},
        {Qt::Key_Insert, none, 45},
        {Qt::Key_Delete, none, 46},
        {Qt::Key_Home, none, 36},
        {Qt::Key_End, none, 35},
        {Qt::Key_PageUp, none, 33},
        {Qt::Key_PageDown, none, 34},
        {Qt::Key_Left, none, 37},
        {Qt::Key_Up, none, 38},
        {Qt::Key_Right, none, 39},
        {Qt::Key_Down, none, 40},
        // Modifiers, locks and the rest.
        {Qt::Key_Shift, shift, 16},
        {Qt::Key_Control, Qt::ControlModifier, 17},
        {Qt::Key_CapsLock, none, 20},
        {Qt::Key_NumLock, none, 144},
        {Qt::Key_ScrollLock, none, 145},
        {Qt::Key_Print, none, 44},
        {Qt::Key_Menu, none, 93},
        // Keypad: own codes with Num Lock on, the main keys' codes with it off.
        {Qt::Key_0, keypad, 96},
        {Qt::Key_9, keypad, 105},
        {Qt::Key_Asterisk, keypad, 106},
        {Qt::Key_Plus, keypad, 107},
        {Qt::Key_Minus, keypad, 109},
        {Qt::Key_Period, keypad, 110},
        {Qt::Key_Slash, keypad, 111},
        {Qt::Key_Enter, keypad, 13},
        {Qt::Key_Home, keypad, 36},
        {Qt::Key_Clear, keypad, 12},
        // US punctuation, plain and shifted.
        {Qt::Key_Semicolon, none, 186},
        {Qt::Key_Colon, shift, 186},
        {Qt::Key_Equal, none, 187},
        {Qt::Key_Plus, shift, 187},
        {Qt::Key_Comma, none, 188},
        {Qt::Key_Less, shift, 188},
        {Qt::Key_Minus, none, 189},
        {Qt::Key_Underscore, shift, 189},
        {Qt::Key_Period, none, 190},
        {Qt::Key_Greater, shift, 190},
        {Qt::Key_Slash, none, 191},
        {Qt::Key_Question, shift, 191},
        {Qt::Key_QuoteLeft, none, 192},
        {Qt::Key_AsciiTilde, shift, 192},
        {Qt::Key_BracketLeft, none, 219},
        {Qt::Key_BraceLeft, shift, 219},
        {Qt::Key_Backslash, none, 220},
        {Qt::Key_Bar, shift, 220},
        {Qt::Key_BracketRight, none, 221},
        {Qt::Key_BraceRight, shift, 221},
        {Qt::Key_Apostrophe, none, 222},
        {Qt::Key_QuoteDbl, shift, 222},
        // A key without a code of its own.
        {Qt::Key_unknown, none, 0},
        {Qt::Key_Adiaeresis, none, 0},
    };
    // The message shows the Qt key in hex to identify the failing row.
    for (const KeyCase& c : table)
        EXPECT_EQ(virtualKeyCode(c.qtKey, c.modifiers), c.virtualKey) << std::hex << c.qtKey;
}

TEST(KeyTranslationTest, ModifierMaskIsShiftCtrlAlt)
{
    // Bits: Shift 1, Ctrl 2, Alt 4, added together, so all three give 7.
    EXPECT_EQ(shiftMask(Qt::NoModifier), 0);
    EXPECT_EQ(shiftMask(Qt::ShiftModifier), 1);
    EXPECT_EQ(shiftMask(Qt::ControlModifier), 2);
    EXPECT_EQ(shiftMask(Qt::AltModifier), 4);
    EXPECT_EQ(shiftMask(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
    // Neither the keypad nor the Meta key is part of the mask.
    EXPECT_EQ(shiftMask(Qt::KeypadModifier | Qt::MetaModifier | Qt::ShiftModifier), 1);
}

} // namespace

/*
 * Lays out the three drawn keyboards, ANSI, ISO and JIS, as lists of keys with an input event
 * code, a position and a size. It also names the boards, picks one for a layout name, gives a
 * key's US caption and tells whether a key types a character. commonKeys builds the shared part,
 * and each board function adds its own rows to it. boardKeys builds all three lists once, on first
 * use.
 */
#include "core/keymap/boardlayout.h"

#include <array>
#include <map>

namespace {

// Input event codes of the keys named here.
enum : PhysicalKey
{
    // Only the first code of a consecutive run is named; the others are reached as an offset from
    // it, as with F1 + 4 or the runs from Q, A and Z.
    Esc = 1,
    Digit1 = 2,
    Minus = 12,
    Equal = 13,
    Backspace = 14,
    Tab = 15,
    Q = 16,
    LeftBrace = 26,
    RightBrace = 27,
    Enter = 28,
    LeftCtrl = 29,
    A = 30,
    Semicolon = 39,
    Apostrophe = 40,
    Grave = 41,
    LeftShift = 42,
    Backslash = 43,
    Z = 44,
    Comma = 51,
    Dot = 52,
    Slash = 53,
    RightShift = 54,
    KpAsterisk = 55,
    LeftAlt = 56,
    Space = 57,
    CapsLock = 58,
    F1 = 59,
    NumLock = 69,
    ScrollLock = 70,
    Kp7 = 71,
    Kp8 = 72,
    Kp9 = 73,
    KpMinus = 74,
    Kp4 = 75,
    Kp5 = 76,
    Kp6 = 77,
    KpPlus = 78,
    Kp1 = 79,
    Kp2 = 80,
    Kp3 = 81,
    Kp0 = 82,
    KpDot = 83,
    Less102nd = 86,
    F11 = 87,
    F12 = 88,
    Ro = 89,
    Henkan = 92,
    KatakanaHiragana = 93,
    Muhenkan = 94,
    KpEnter = 96,
    RightCtrl = 97,
    KpSlash = 98,
    SysRq = 99,
    RightAlt = 100,
    Home = 102,
    Up = 103,
    PageUp = 104,
    Left = 105,
    Right = 106,
    End = 107,
    Down = 108,
    PageDown = 109,
    Insert = 110,
    Delete = 111,
    Pause = 119,
    Yen = 124,
    LeftMeta = 125,
    RightMeta = 126,
    Compose = 127,
    F13 = 183,
};

using Keys = std::vector<BoardKey>;

// Positions and sizes share one unit, in which an ordinary key is 1 by 1. x grows rightward and y
// downward.
void add(Keys& keys, PhysicalKey key, double x, double y, double width = 1, double height = 1)
{
    keys.push_back({key, x, y, width, height});
}

// A run of keys with consecutive codes, one unit wide each.
void addRun(Keys& keys, PhysicalKey first, int count, double x, double y)
{
    // For example, addRun(keys, Q, 12, 1.5, 2.5) adds codes 16 to 27, Q through ], at x 1.5 to
    // 12.5 on one row.
    for (int i = 0; i < count; ++i)
        add(keys, static_cast<PhysicalKey>(first + i), x + i, y);
}

// What every board shares: the function row, the navigation block and the keypad.
Keys commonKeys()
{
    Keys keys;
    add(keys, Esc, 0, 0);
    // F1 to F10 are codes 59 to 68, placed in groups of four, four and two with gaps between. F11
    // and F12 (87, 88) fall outside that run and are added one by one.
    addRun(keys, F1, 4, 2, 0);
    addRun(keys, F1 + 4, 4, 6.5, 0);
    addRun(keys, F1 + 8, 2, 11, 0);
    add(keys, F11, 13, 0);
    add(keys, F12, 14, 0);
    add(keys, SysRq, 15.25, 0);
    add(keys, ScrollLock, 16.25, 0);
    add(keys, Pause, 17.25, 0);

    // Rows below the function row start at y 1.5, a half-unit gap. The arrows skip a row, with Up
    // at 4.5 and the others at 5.5.
    add(keys, Insert, 15.25, 1.5);
    add(keys, Home, 16.25, 1.5);
    add(keys, PageUp, 17.25, 1.5);
    add(keys, Delete, 15.25, 2.5);
    add(keys, End, 16.25, 2.5);
    add(keys, PageDown, 17.25, 2.5);
    add(keys, Up, 16.25, 4.5);
    add(keys, Left, 15.25, 5.5);
    add(keys, Down, 16.25, 5.5);
    add(keys, Right, 17.25, 5.5);

    add(keys, NumLock, 18.5, 1.5);
    add(keys, KpSlash, 19.5, 1.5);
    add(keys, KpAsterisk, 20.5, 1.5);
    add(keys, KpMinus, 21.5, 1.5);
    // The keypad digits are runs of three codes (71–73, 75–77, 79–81). KpPlus and KpEnter are two
    // units tall, each beside two digit rows, and Kp0 is two units wide.
    addRun(keys, Kp7, 3, 18.5, 2.5);
    add(keys, KpPlus, 21.5, 2.5, 1, 2);
    addRun(keys, Kp4, 3, 18.5, 3.5);
    addRun(keys, Kp1, 3, 18.5, 4.5);
    add(keys, KpEnter, 21.5, 4.5, 1, 2);
    add(keys, Kp0, 18.5, 5.5, 2);
    add(keys, KpDot, 20.5, 5.5);

    // The letter rows, the same on every board.
    addRun(keys, Q, 12, 1.5, 2.5);
    // The A run of 11 covers codes 30 to 40, the letters plus ; and '. The Z run of 10 covers 44
    // to 53, up to /.
    addRun(keys, A, 11, 1.75, 3.5);
    addRun(keys, Z, 10, 2.25, 4.5);
    // The widths of Tab (1.5) and Caps Lock (1.75) end exactly where the Q and A runs begin. Left
    // Shift is left to each board because its width differs.
    add(keys, Tab, 0, 2.5, 1.5);
    add(keys, CapsLock, 0, 3.5, 1.75);
    add(keys, LeftCtrl, 0, 5.5, 1.25);
    add(keys, LeftMeta, 1.25, 5.5, 1.25);
    add(keys, LeftAlt, 2.5, 5.5, 1.25);
    return keys;
}

// The digit row from ` to =.
void addDigitRow(Keys& keys)
{
    add(keys, Grave, 0, 1.5);
    // Codes 2 to 13 give 1 to 0, - and = at x 1 to 12, which leaves x 13 for Backspace or, on JIS,
    // Yen.
    addRun(keys, Digit1, 12, 1, 1.5);
}

// The bottom row right of Alt on ANSI and ISO boards.
void addSpaceRow(Keys& keys)
{
    // The 6.25-wide Space ends at 10, and the four 1.25-wide keys after it end at 15.
    add(keys, Space, 3.75, 5.5, 6.25);
    add(keys, RightAlt, 10, 5.5, 1.25);
    add(keys, RightMeta, 11.25, 5.5, 1.25);
    add(keys, Compose, 12.5, 5.5, 1.25);
    add(keys, RightCtrl, 13.75, 5.5, 1.25);
}

// The tall Enter of ISO and JIS boards, with the key left of it below the brackets.
void addIsoEnter(Keys& keys)
{
    // Enter spans the bracket row and the home row, and Backslash takes the home-row place right
    // of ', at 12.75.
    add(keys, Enter, 13.75, 2.5, 1.25, 2);
    add(keys, Backslash, 12.75, 3.5);
}

Keys ansiKeys()
{
    Keys keys = commonKeys();
    addDigitRow(keys);
    // Each ANSI row ends at x 15: Backspace at 13 + 2, Backslash at 13.5 + 1.5, Enter at 12.75 +
    // 2.25 and Right Shift at 12.25 + 2.75. Left Shift's 2.25 ends where Z starts.
    add(keys, Backspace, 13, 1.5, 2);
    add(keys, Backslash, 13.5, 2.5, 1.5);
    add(keys, Enter, 12.75, 3.5, 2.25);
    add(keys, LeftShift, 0, 4.5, 2.25);
    add(keys, RightShift, 12.25, 4.5, 2.75);
    addSpaceRow(keys);
    return keys;
}

Keys isoKeys()
{
    Keys keys = commonKeys();
    addDigitRow(keys);
    add(keys, Backspace, 13, 1.5, 2);
    addIsoEnter(keys);
    // ISO splits ANSI's 2.25-unit Left Shift into a 1.25-unit Shift and the key left of Z.
    add(keys, LeftShift, 0, 4.5, 1.25);
    add(keys, Less102nd, 1.25, 4.5);
    add(keys, RightShift, 12.25, 4.5, 2.75);
    addSpaceRow(keys);
    return keys;
}

Keys jisKeys()
{
    Keys keys = commonKeys();
    addDigitRow(keys);
    // Yen sits between = and Backspace, so Backspace is one unit wide and still ends at 15. Ro
    // likewise shrinks Right Shift to 1.75.
    add(keys, Yen, 13, 1.5);
    add(keys, Backspace, 14, 1.5);
    addIsoEnter(keys);
    add(keys, LeftShift, 0, 4.5, 2.25);
    add(keys, Ro, 12.25, 4.5);
    add(keys, RightShift, 13.25, 4.5, 1.75);
    // Three extra keys fit in this row because Space shrinks to 3.5 units (5 to 8.5) and the right
    // modifiers are one unit each, still ending at 15.
    add(keys, Muhenkan, 3.75, 5.5, 1.25);
    add(keys, Space, 5, 5.5, 3.5);
    add(keys, Henkan, 8.5, 5.5, 1.25);
    add(keys, KatakanaHiragana, 9.75, 5.5, 1.25);
    add(keys, RightAlt, 11, 5.5);
    add(keys, RightMeta, 12, 5.5);
    add(keys, Compose, 13, 5.5);
    add(keys, RightCtrl, 14, 5.5);
    return keys;
}

// Built on the first call. It holds only captions that usCaption does not compute from a code
// range, including F11, F12 and keys that no board draws.
const std::map<PhysicalKey, const char*>& captions()
{
    static const std::map<PhysicalKey, const char*> names = {{Esc, "Esc"},
                                                             {Minus, "-"},
                                                             {Equal, "="},
                                                             {Backspace, "Backspace"},
                                                             {Tab, "Tab"},
                                                             {LeftBrace, "["},
                                                             {RightBrace, "]"},
                                                             {Enter, "Enter"},
                                                             {LeftCtrl, "Ctrl"},
                                                             {Semicolon, ";"},
                                                             {Apostrophe, "'"},
                                                             {Grave, "`"},
                                                             {LeftShift, "Shift"},
                                                             {Backslash, "\\"},
                                                             {Comma, ","},
                                                             {Dot, "."},
                                                             {Slash, "/"},
                                                             {RightShift, "Shift"},
                                                             {KpAsterisk, "*"},
                                                             {LeftAlt, "Alt"},
                                                             {Space, "Space"},
                                                             {CapsLock, "Caps Lock"},
                                                             {NumLock, "Num Lock"},
                                                             {ScrollLock, "Scroll Lock"},
                                                             {KpMinus, "-"},
                                                             {KpPlus, "+"},
                                                             {KpDot, "."},
                                                             {Less102nd, "<"},
                                                             {F11, "F11"},
                                                             {F12, "F12"},
                                                             {Ro, "Ro"},
                                                             {Henkan, "Henkan"},
                                                             {KatakanaHiragana, "Kana"},
                                                             {Muhenkan, "Muhenkan"},
                                                             {KpEnter, "Enter"},
                                                             {RightCtrl, "Ctrl"},
                                                             {KpSlash, "/"},
                                                             {SysRq, "Print Screen"},
                                                             {RightAlt, "Alt"},
                                                             {Home, "Home"},
                                                             {Up, "Up"},
                                                             {PageUp, "Page Up"},
                                                             {Left, "Left"},
                                                             {Right, "Right"},
                                                             {End, "End"},
                                                             {Down, "Down"},
                                                             {PageDown, "Page Down"},
                                                             {Insert, "Insert"},
                                                             {Delete, "Delete"},
                                                             {Pause, "Pause"},
                                                             {Yen, "Yen"},
                                                             {LeftMeta, "Super"},
                                                             {RightMeta, "Super"},
                                                             {Compose, "Menu"},
                                                             // Keys no drawn board has, for the other keys row.
                                                             {85, "Zenkaku"},
                                                             {113, "Mute"},
                                                             {114, "Volume Down"},
                                                             {115, "Volume Up"},
                                                             {116, "Power"},
                                                             {117, "Keypad ="},
                                                             {140, "Calculator"},
                                                             {142, "Sleep"},
                                                             {155, "Mail"},
                                                             {163, "Next Track"},
                                                             {164, "Play/Pause"},
                                                             {165, "Previous Track"},
                                                             {166, "Stop"},
                                                             {172, "Home Page"},
                                                             {217, "Search"}};
    return names;
}

// The rows pair with kLetterRowStart by index, and a key's offset from its row start picks the
// letter. Code 18, two past Q, gives 'E'.
constexpr std::string_view kLetters[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr PhysicalKey kLetterRowStart[] = {Q, A, Z};

} // namespace

const std::vector<BoardKey>& boardKeys(Board board)
{
    // Indexed by Board in the order Ansi, Iso, Jis; at() throws std::out_of_range for any other
    // value.
    static const std::array<Keys, 3> boards = {ansiKeys(), isoKeys(), jisKeys()};
    return boards.at(static_cast<size_t>(board));
}

std::string_view boardShortName(Board board)
{
    switch (board) {
    case Board::Iso:
        return "ISO";
    case Board::Jis:
        return "JIS";
    case Board::Ansi:
        break;
    }
    return "ANSI";
}

std::string boardName(Board board)
{
    // With the layouts above this gives "ANSI (104 keys)", "ISO (105 keys)" and "JIS (109 keys)".
    return std::string(boardShortName(board)) + " (" + std::to_string(boardKeys(board).size()) + " keys)";
}

Board boardForLayout(std::string_view layoutName)
{
    // Names match by prefix, with Japanese checked first, so "English (US" matches any name that
    // starts with it. An empty name gets ANSI, and every other unlisted name gets ISO.
    if (layoutName.starts_with("Japanese"))
        return Board::Jis;
    // Layouts sold mostly on boards with a wide Enter and no key left of Z.
    for (std::string_view ansi : {"English (US", "English (Canada)", "Chinese", "Korean", "Thai", "Hebrew", "Russian",
                                  "Ukrainian", "Arabic", "Persian", "Vietnamese", "Filipino"}) {
        if (layoutName.starts_with(ansi))
            return Board::Ansi;
    }
    return layoutName.empty() ? Board::Ansi : Board::Iso;
}

std::string usCaption(PhysicalKey key)
{
    for (size_t row = 0; row < std::size(kLetters); ++row) {
        const std::string_view letters = kLetters[row];
        if (key >= kLetterRowStart[row] && key < kLetterRowStart[row] + letters.size())
            return std::string(1, letters[key - kLetterRowStart[row]]);
    }
    // Only the ten digit keys, codes 2 to 11, are computed here; - and = (12, 13) come from the
    // table.
    if (key >= Digit1 && key < Digit1 + 10)
        return std::string(1, "1234567890"[key - Digit1]);
    // F11 and F12 are not consecutive with F1 to F10, so they come from the table. Codes 183 to
    // 194 give F13 to F24, so 185 is "F15".
    if (key >= F1 && key < F1 + 10)
        return "F" + std::to_string(key - F1 + 1);
    if (key >= F13 && key < F13 + 12)
        return "F" + std::to_string(key - F13 + 13);
    // Code 76 is one past Kp4 and gives "456"[1], which is "5".
    for (const auto& [first, digits] : {std::pair{Kp7, "789"}, std::pair{Kp4, "456"}, std::pair{Kp1, "123"}}) {
        if (key >= first && key < first + 3)
            return std::string(1, digits[key - first]);
    }
    if (key == Kp0)
        return "0";
    if (const auto found = captions().find(key); found != captions().end())
        return found->second;
    return "Key " + std::to_string(key);
}

bool typesCharacter(PhysicalKey key)
{
    // The ranges are split so that Backspace, Tab, Enter, Left Ctrl and Left Shift (14, 15, 28,
    // 29, 42) fall between them and are left out.
    return (key >= Digit1 && key <= Equal) || (key >= Q && key <= RightBrace) || (key >= A && key <= Grave) ||
           (key >= Backslash && key <= Slash) || key == Less102nd || key == Ro || key == Yen;
}

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A key's physical id: its Linux input event code (evdev), the same on every
// host. X11 and Wayland key codes are this + 8; Windows scan codes go through
// scancodes.h.
using PhysicalKey = uint16_t;

// The standard PC boards the key map draws.
enum class Board
{
    Ansi,
    Iso,
    Jis
};

inline constexpr Board kBoards[] = {Board::Ansi, Board::Iso, Board::Jis};

// One key cap of a board, in key units (1 = the width of a letter key) from
// the board's top left.
struct BoardKey
{
    PhysicalKey key = 0;
    double x = 0;
    double y = 0;
    double width = 1;
    double height = 1;
};

const std::vector<BoardKey>& boardKeys(Board board);
// The whole board's width and height in key units.
inline constexpr double kBoardWidth = 22.5;
inline constexpr double kBoardHeight = 6.5;

// "ANSI (104 keys)".
std::string boardName(Board board);
// "ANSI".
std::string_view boardShortName(Board board);

// The board people with this keyboard layout usually have, from the layout's
// name as the desktop gives it ("English (US)", "French", "Japanese").
Board boardForLayout(std::string_view layoutName);

// The key's caption on a US keyboard ("Q", "Enter", "F13"), or "Key <id>"
// for a key without one.
std::string usCaption(PhysicalKey key);
// Whether the caption comes from what the key types (letters, digits,
// punctuation), so that another layout gives it another caption.
bool typesCharacter(PhysicalKey key);

// Prints the keys of a board as the key map draws them, one a line:
//   keymapcells ansi|iso|jis
// "<input event code> <x> <y> <width> <height>" in key units, after a first
// line "board <width> <height>".

#include "core/keymap/boardlayout.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const std::string name = argc > 1 ? argv[1] : "ansi";
    const Board board = name == "iso" ? Board::Iso : name == "jis" ? Board::Jis : Board::Ansi;
    std::printf("board %g %g\n", kBoardWidth, kBoardHeight);
    for (const BoardKey& key : boardKeys(board))
        std::printf("%u %g %g %g %g\n", key.key, key.x, key.y, key.width, key.height);
    return 0;
}

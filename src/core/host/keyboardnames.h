#pragma once

#include <string>
#include <vector>

namespace platform {

// The keyboards keys came from, by the names the desktop gives its input
// devices ("Logitech USB Keyboard"). Where the desktop does not tell which
// device a key came from (Wayland), there is none.
class KeyboardNames
{
public:
    virtual ~KeyboardNames() = default;

    // The keyboards that sent key presses since the program started, the one
    // that sent the most first.
    virtual std::vector<std::string> keyboards() const = 0;
};

} // namespace platform

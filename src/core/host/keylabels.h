#pragma once

#include "core/keymap/boardlayout.h"

#include <map>
#include <string>

namespace platform {

// The user's current keyboard layout, for the key map's captions.
struct KeyboardLayout
{
    // As the desktop names it ("English (US)", "French"); empty when unknown.
    std::string name;
    // What each key types without modifiers, as its cap shows it ("A", "1", "ß").
    std::map<PhysicalKey, std::string> captions;
};

// Reads the layout from the desktop. Where there is none to ask, the map
// shows US captions.
class KeyLabels
{
public:
    virtual ~KeyLabels() = default;

    // The layout in use now.
    virtual KeyboardLayout currentLayout() = 0;
    // Whether the layout may have changed since the last currentLayout(); cheap, asked often.
    virtual bool layoutChanged() = 0;
};

} // namespace platform

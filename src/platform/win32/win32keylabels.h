#pragma once

#include "core/host/keylabels.h"

namespace platform {

// The keyboard layout of the program's own thread (the one Windows switches
// for the active window), asked with ToUnicodeEx for what each key types.
class Win32KeyLabels : public KeyLabels
{
public:
    KeyboardLayout currentLayout() override;
    bool layoutChanged() override;

private:
    void* last_ = nullptr; // the layout's handle when last asked
};

} // namespace platform

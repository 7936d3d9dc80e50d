#pragma once

#include "core/host/keylabels.h"

#include <cstdint>
#include <string>

struct xcb_connection_t;

namespace platform {

// The layout of the X server's core keyboard, through xkbcommon on the toolkit's connection.
class X11KeyLabels : public KeyLabels
{
public:
    X11KeyLabels();

    KeyboardLayout currentLayout() override;
    bool layoutChanged() override;

private:
    // The server's layout names and the group in use: what changes when the user switches layouts.
    std::string fingerprint();

    xcb_connection_t* connection_ = nullptr;
    int32_t device_ = -1;
    std::string last_;
};

} // namespace platform

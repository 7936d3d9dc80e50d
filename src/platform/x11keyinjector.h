#pragma once

#include "platform/keyinjector.h"

namespace platform {

// Injects keys through the XTest extension; does nothing without an X display.
class X11KeyInjector : public KeyInjector
{
public:
    void injectKey(uint8_t virtualKey, bool up) override;
};

} // namespace platform

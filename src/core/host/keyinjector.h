#pragma once

#include <cstdint>

namespace platform {

// Puts one key press or release into the system's input, as if typed.
class KeyInjector
{
public:
    virtual ~KeyInjector() = default;
    virtual void injectKey(uint8_t virtualKey, bool up) = 0;
};

} // namespace platform

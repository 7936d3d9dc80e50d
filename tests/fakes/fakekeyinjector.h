#pragma once

#include "core/host/keyinjector.h"

#include <cstdint>
#include <string>
#include <vector>

// Records injected keys as "18 down", "18 up", ... and injects nothing.
class FakeKeyInjector : public platform::KeyInjector
{
public:
    void injectKey(uint8_t virtualKey, bool up) override
    {
        keys.push_back(std::to_string(virtualKey) + (up ? " up" : " down"));
    }

    std::vector<std::string> keys;
};

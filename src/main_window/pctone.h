#pragma once

#include "core/host/audiodevice.h"

#include <cstdint>
#include <variant>
#include <vector>

// The PC-speaker tone control, called by dispatch id like the control it stands for.
class PCTone
{
public:
    static constexpr int kDispPlayTone = 5; // (frequency: float, duration ms: int32)
    static constexpr int kDispClose = 4;    // no arguments: silence

    using Argument = std::variant<float, int32_t>;

    explicit PCTone(platform::AudioDevice& device) : device_(device) {}

    void invoke(int dispId, const std::vector<Argument>& args = {});

private:
    platform::AudioDevice& device_;
};

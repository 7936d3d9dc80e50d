#include "main_window/pctone.h"

#include <cmath>

void PCTone::invoke(int dispId, const std::vector<Argument>& args)
{
    if (dispId == kDispClose) {
        device_.stop();
        return;
    }
    if (dispId != kDispPlayTone || args.size() != 2)
        return;
    const float* hz = std::get_if<float>(&args[0]);
    const int32_t* ms = std::get_if<int32_t>(&args[1]);
    // Beyond hearing there is nothing to sound (and no 32-bit hertz value to pass).
    constexpr float kHighestHz = 20000.0f;
    if (!hz || !ms || !(*hz > 0.0f && *hz <= kHighestHz) || *ms <= 0)
        return;
    device_.beep(static_cast<uint32_t>(std::lround(*hz)), static_cast<uint32_t>(*ms));
}

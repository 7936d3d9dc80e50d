#pragma once

#include <cstdint>

namespace platform {

// The operating system's platform family: 1 and 2 are the two old desktop
// families; this system reports neither.
class VersionInfo
{
public:
    virtual ~VersionInfo() = default;
    virtual uint32_t platformId() = 0;
};

} // namespace platform

#pragma once

#include "core/host/versioninfo.h"

namespace platform {

// Linux belongs to neither of the two old desktop families.
class LinuxVersionInfo : public VersionInfo
{
public:
    uint32_t platformId() override { return 0; }
};

} // namespace platform

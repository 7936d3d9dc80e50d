#pragma once

#include "core/host/versioninfo.h"

namespace platform {

// The platform family from the system's version record (GetVersionExA): the
// NT family on every Windows this program runs on.
class Win32VersionInfo : public VersionInfo
{
public:
    uint32_t platformId() override;
};

} // namespace platform

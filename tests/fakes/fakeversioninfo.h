#pragma once

#include "core/host/versioninfo.h"

// Reports the platform id a test sets.
class FakeVersionInfo : public platform::VersionInfo
{
public:
    uint32_t platformId() override { return id; }

    uint32_t id = 0;
};

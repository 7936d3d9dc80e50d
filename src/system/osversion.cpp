/*
 * Maps the version service's platform id to a code; with no service the id reads as 0, giving 3.
 */
#include "system/osversion.h"

#include "platform/services.h"

int16_t platformCodeFor(uint32_t platformId)
{
    switch (platformId) {
    case 1:
        return 1;
    case 2:
        return 2;
    default:
        return 3;
    }
}

int16_t GetPlatform()
{
    platform::VersionInfo* version = platform::services().version.get();
    return platformCodeFor(version ? version->platformId() : 0);
}

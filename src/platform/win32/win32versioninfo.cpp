#include "platform/win32/win32versioninfo.h"

#include <windows.h>

namespace platform {

uint32_t Win32VersionInfo::platformId()
{
    OSVERSIONINFOA record{};
    record.dwOSVersionInfoSize = sizeof record;
    // Deprecated for the version numbers, which it may report older than they
    // are; the platform family it reports is always right.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&record);
#pragma GCC diagnostic pop
    return record.dwPlatformId;
}

} // namespace platform

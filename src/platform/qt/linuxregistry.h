#pragma once

#include "core/host/registry.h"

#include <set>
#include <string_view>

namespace platform {

// A read-only stand-in for the one registry key the About box reads: the
// system-information key under HKEY_LOCAL_MACHINE, whose `PATH` value is the
// full path of the first system-information program found on the PATH. The
// value is absent when none is installed. No other key exists, and no key
// opens with more than read access.
class LinuxRegistry : public Registry
{
public:
    // Looked for on the PATH in this order: general hardware and system
    // profilers first.
    static constexpr std::string_view systemInformationPrograms[] = {"hardinfo2", "hardinfo", "kinfocenter", "cpu-x"};
    static constexpr std::string_view systemInformationKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

    RegistryResult openKey(RegistryHandle root, const std::string& subKey, uint32_t options, uint32_t access,
                           RegistryHandle& result) override;
    RegistryResult queryValue(RegistryHandle key, const std::string& valueName, uint32_t& type, uint8_t* data,
                              uint32_t& size) override;
    RegistryResult closeKey(RegistryHandle key) override;

private:
    std::set<RegistryHandle> openKeys_;
    RegistryHandle nextHandle_ = 1;
};

} // namespace platform

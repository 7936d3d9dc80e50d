#pragma once

#include "core/host/registry.h"

#include <map>

namespace platform {

// The system's registry, read through RegOpenKeyExA, RegQueryValueExA and
// RegCloseKey. Keys opened here get small handles of their own, since the
// system's are pointers.
class Win32Registry : public Registry
{
public:
    ~Win32Registry() override;

    RegistryResult openKey(RegistryHandle root, const std::string& subKey, uint32_t options, uint32_t access,
                           RegistryHandle& result) override;
    RegistryResult queryValue(RegistryHandle key, const std::string& valueName, uint32_t& type, uint8_t* data,
                              uint32_t& size) override;
    RegistryResult closeKey(RegistryHandle key) override;

private:
    std::map<RegistryHandle, void*> openKeys_;
    RegistryHandle nextHandle_ = 1;
};

} // namespace platform

#include "platform/win32/win32registry.h"

// After the interface: windows.h names the same constants as macros.
#include <windows.h>

namespace platform {

namespace {

// The predefined roots keep their numbers; HKEY_LOCAL_MACHINE is 0x80000002.
HKEY systemRoot(RegistryHandle root)
{
    switch (root) {
    case 0x80000000:
        return HKEY_CLASSES_ROOT;
    case 0x80000001:
        return HKEY_CURRENT_USER;
    case 0x80000002:
        return HKEY_LOCAL_MACHINE;
    case 0x80000003:
        return HKEY_USERS;
    default:
        return nullptr;
    }
}

} // namespace

Win32Registry::~Win32Registry()
{
    for (const auto& [handle, key] : openKeys_)
        RegCloseKey(static_cast<HKEY>(key));
}

RegistryResult Win32Registry::openKey(RegistryHandle root, const std::string& subKey, uint32_t options, uint32_t access,
                                      RegistryHandle& result)
{
    result = 0;
    HKEY parent = systemRoot(root);
    if (!parent) {
        const auto it = openKeys_.find(root);
        if (it == openKeys_.end())
            return ERROR_INVALID_HANDLE;
        parent = static_cast<HKEY>(it->second);
    }
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExA(parent, subKey.c_str(), options, access, &key);
    if (status != ERROR_SUCCESS)
        return status;
    result = nextHandle_++;
    openKeys_[result] = key;
    return ERROR_SUCCESS;
}

RegistryResult Win32Registry::queryValue(RegistryHandle key, const std::string& valueName, uint32_t& type,
                                         uint8_t* data, uint32_t& size)
{
    const auto it = openKeys_.find(key);
    if (it == openKeys_.end())
        return ERROR_INVALID_HANDLE;
    DWORD valueType = REG_NONE, valueSize = size;
    const LSTATUS status =
        RegQueryValueExA(static_cast<HKEY>(it->second), valueName.c_str(), nullptr, &valueType, data, &valueSize);
    type = valueType;
    size = valueSize;
    return status;
}

RegistryResult Win32Registry::closeKey(RegistryHandle key)
{
    const auto it = openKeys_.find(key);
    if (it == openKeys_.end())
        return ERROR_INVALID_HANDLE;
    const LSTATUS status = RegCloseKey(static_cast<HKEY>(it->second));
    openKeys_.erase(it);
    return status;
}

} // namespace platform

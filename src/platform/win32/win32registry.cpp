/*
 * Maps the program's registry interface onto the system's wide-character registry calls, and hands
 * out small integer handles in place of the system's key pointers. openKey resolves its root
 * either as one of the four predefined roots or as a handle it gave out earlier, then records the
 * opened system key under the next handle. queryValue and closeKey look handles up in that same
 * map, and the destructor closes every key still in it. Text values are read as UTF-16 and
 * returned as UTF-8, so the sizes reported for them count UTF-8 bytes.
 */
#include "platform/win32/win32registry.h"

// After the interface: windows.h names the same constants as macros.
#include <windows.h>

#include <algorithm>
#include <string>

namespace platform {

namespace {

// The predefined roots keep their numbers; HKEY_LOCAL_MACHINE is 0x80000002.
HKEY systemRoot(RegistryHandle root)
{
    // Any other number gives null, which openKey then looks up as one of its own handles.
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

// Names and text are UTF-8 in the program and UTF-16 to the system, whatever its code page.
std::wstring wide(const std::string& text)
{
    // The first call only measures in UTF-16 units; the second fills a string of exactly that
    // size. No terminator is converted, since the length is given.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

std::string utf8(const wchar_t* text, size_t length)
{
    // Same two-step pattern; a terminator inside the given length comes out as a zero byte.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), result.data(), size, nullptr, nullptr);
    return result;
}

bool isText(DWORD type)
{
    // Only these types are converted; REG_MULTI_SZ's inner terminators pass through as zero bytes.
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

} // namespace

Win32Registry::~Win32Registry()
{
    for (const auto& [handle, key] : openKeys_)
        RegCloseKey(static_cast<HKEY>(key));
}

// result is zeroed first, so a failure leaves 0, a value nextHandle_ (starting at 1) never hands
// out.
RegistryResult Win32Registry::openKey(RegistryHandle root, const std::string& subKey, uint32_t options, uint32_t access,
                                      RegistryHandle& result)
{
    result = 0;
    HKEY parent = systemRoot(root);
    if (!parent) {
        // Not a predefined root, so it must be a handle from an earlier openKey: sub keys open
        // relative to it.
        const auto it = openKeys_.find(root);
        if (it == openKeys_.end())
            return ERROR_INVALID_HANDLE;
        parent = static_cast<HKEY>(it->second);
    }
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(parent, wide(subKey).c_str(), options, access, &key);
    if (status != ERROR_SUCCESS)
        return status;
    // Handles count up and are never reused, even after closeKey.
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
    const auto hkey = static_cast<HKEY>(it->second);
    const std::wstring name = wide(valueName);
    DWORD valueType = REG_NONE, valueSize = 0;
    // No buffer: this asks only for the type and the size in bytes.
    LSTATUS status = RegQueryValueExW(hkey, name.c_str(), nullptr, &valueType, nullptr, &valueSize);
    type = valueType;
    if (status != ERROR_SUCCESS || !isText(valueType)) {
        // Non-text or a failed first query: the caller's buffer and size go straight through, and
        // size comes back as the system reports it.
        valueSize = size;
        status = RegQueryValueExW(hkey, name.c_str(), nullptr, &valueType, data, &valueSize);
        type = valueType;
        size = valueSize;
        return status;
    }
    // Text as UTF-8, its terminator kept: what the ANSI call gives where the code page is UTF-8, on every system.
    std::wstring text(valueSize / sizeof(wchar_t) + 1, L'\0');
    // One spare unit keeps a terminator after a value stored without one, e.g. 10 bytes gives 6
    // units, 12 bytes offered.
    valueSize = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    status =
        RegQueryValueExW(hkey, name.c_str(), nullptr, &valueType, reinterpret_cast<BYTE*>(text.data()), &valueSize);
    if (status != ERROR_SUCCESS)
        return status;
    const std::string bytes = utf8(text.data(), valueSize / sizeof(wchar_t));
    // size becomes the UTF-8 length whatever room there was, so null data serves as a size query:
    // "é" plus terminator gives 3.
    const uint32_t room = size;
    size = static_cast<uint32_t>(bytes.size());
    if (!data)
        return ERROR_SUCCESS;
    // Too small: nothing is copied, and size holds the count needed.
    if (bytes.size() > room)
        return ERROR_MORE_DATA;
    std::copy(bytes.begin(), bytes.end(), data);
    return ERROR_SUCCESS;
}

RegistryResult Win32Registry::closeKey(RegistryHandle key)
{
    const auto it = openKeys_.find(key);
    if (it == openKeys_.end())
        return ERROR_INVALID_HANDLE;
    const LSTATUS status = RegCloseKey(static_cast<HKEY>(it->second));
    // The entry goes even if closing failed.
    openKeys_.erase(it);
    return status;
}

} // namespace platform

#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A hierarchical store of named, typed values under a few predefined roots,
// read the way the system-information lookup expects: open a key with the
// access it needs, query one value into a caller's buffer, close the key.
// Every call answers with a result code; zero means success.

using RegistryHandle = uint32_t;
using RegistryResult = int32_t;

inline constexpr RegistryHandle HKEY_LOCAL_MACHINE = 0x80000002;

// Access rights asked for when a key is opened.
inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr uint32_t KEY_NOTIFY = 0x0010;
inline constexpr uint32_t KEY_CREATE_LINK = 0x0020;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;

// Value types.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

// Result codes.
inline constexpr RegistryResult ERROR_SUCCESS = 0;
inline constexpr RegistryResult ERROR_FILE_NOT_FOUND = 2;
inline constexpr RegistryResult ERROR_ACCESS_DENIED = 5;
inline constexpr RegistryResult ERROR_INVALID_HANDLE = 6;
inline constexpr RegistryResult ERROR_MORE_DATA = 234;

class Registry
{
public:
    virtual ~Registry() = default;

    // Opens `subKey` below `root` with the `access` rights asked for; the
    // handle goes to `result` (left zero on failure).
    virtual RegistryResult openKey(RegistryHandle root, const std::string& subKey, uint32_t options, uint32_t access,
                                   RegistryHandle& result) = 0;

    // Reads the value `valueName` of an open key: its type, and its bytes into
    // `data`, which holds `size` bytes. On return `size` is the number of bytes
    // written, or, with ERROR_MORE_DATA, the number the value needs.
    virtual RegistryResult queryValue(RegistryHandle key, const std::string& valueName, uint32_t& type, uint8_t* data,
                                      uint32_t& size) = 0;

    virtual RegistryResult closeKey(RegistryHandle key) = 0;
};

} // namespace platform

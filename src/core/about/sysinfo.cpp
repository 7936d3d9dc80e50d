/*
 * Finds the system-information program through two registry values and starts it through the
 * shell, reporting failure in a message box. GetKeyValue turns one registry value into text.
 * StartSysInfo tries a full program path first, then a folder to which it appends the program's
 * file name.
 */
#include "core/about/sysinfo.h"

#include "version.h"

#include <algorithm>
#include <array>
#include <exception>

using namespace platform;

namespace {

// Capacity of the value buffer; a reported size above it is treated as a failed read.
constexpr uint32_t kValueBufferSize = 1024;

} // namespace

bool GetKeyValue(Registry& registry, RegistryHandle KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                 std::string& KeyVal)
{
    // Read access is all a lookup needs; asking for more would fail for
    // every account that may read the key but not change it.
    RegistryHandle key = 0;
    if (registry.openKey(KeyRoot, KeyName, 0, KEY_READ, key) == ERROR_SUCCESS) {
        std::array<uint8_t, kValueBufferSize> buffer{};
        uint32_t size = kValueBufferSize;
        uint32_t type = REG_NONE;
        if (registry.queryValue(key, SubKeyRef, type, buffer.data(), size) == ERROR_SUCCESS &&
            size <= kValueBufferSize) {
            std::size_t length = size;
            if (length > 0 && buffer[length - 1] == 0)
                --length; // the string terminator
            if (length == 0) {
                KeyVal.clear();
            } else if (type == REG_SZ) {
                KeyVal.assign(reinterpret_cast<const char*>(buffer.data()), length);
            } else if (type == REG_DWORD) {
                // Stored lowest byte first.
                uint32_t number = 0;
                // Builds the number from the highest stored byte down: bytes 2C 01 00 00 give 300.
                // Dropping a trailing zero as a terminator above removes only a high byte, which
                // adds nothing to the number.
                for (std::size_t i = std::min<std::size_t>(length, 4); i-- > 0;)
                    number = (number << 8) | buffer[i];
                KeyVal = std::to_string(number);
            }
            registry.closeKey(key);
            return true;
        }
    }
    KeyVal.clear();
    registry.closeKey(key);
    return false;
}

void StartSysInfo(Registry& registry, Shell& shell)
{
    try {
        std::string path;
        // The folder key is read only when the path key cannot be; a path that is read but fails
        // to start goes straight to the message.
        if (GetKeyValue(registry, HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", path)) {
            if (shell.startProgram(path))
                return;
        } else if (GetKeyValue(registry, HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                               path)) {
            path += "\\MSINFO32.EXE";
            if (shell.fileExists(path) && shell.startProgram(path))
                return;
        }
    } catch (const std::exception&) {
        // Every failure ends in the one message below.
    }
    shell.messageBox(kSysInfoUnavailable, version::title);
}

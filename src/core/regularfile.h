#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Paths are bytes: a file's name as Linux has it, UTF-8 on Windows (whose
// names are UTF-16, and its code page cannot hold every one).

// What a path names, a link followed; the size only for a regular file.
enum class FileKind
{
    Missing,
    Regular,
    Folder,
    Fifo,
    Socket,
    Device,
    Other,
};
struct FileStatus
{
    FileKind kind;
    uint64_t size;
};
FileStatus fileStatus(const std::string& path);

// The whole content of a regular file of at most maxBytes; nothing for a
// missing or unreadable file, a folder, a device, a FIFO or a larger file.
// Never blocks on a FIFO or a device, and rejects a large (even sparse) file by
// its size without reading it. POSIX here; the Windows form is in platform/win32/.
std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path, size_t maxBytes);

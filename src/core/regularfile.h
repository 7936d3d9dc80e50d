#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The whole content of a regular file of at most maxBytes; nothing for a
// missing or unreadable file, a folder, a device, a FIFO or a larger file.
// Never blocks on a FIFO or a device, and rejects a large (even sparse) file by
// its size without reading it.
std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path, size_t maxBytes);

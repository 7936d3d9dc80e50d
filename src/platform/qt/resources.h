#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A copy of a custom resource compiled into the program, e.g. ("SOUNDS", 103);
// nothing when there is no such resource.
std::optional<std::vector<uint8_t>> loadResource(const std::string& type, int id);

} // namespace platform

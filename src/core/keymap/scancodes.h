#pragma once

#include "core/keymap/boardlayout.h"

#include <cstdint>

// Windows scan codes (set 1): the byte the key sends, with 0xE000 added for
// the keys sent with the E0 prefix and 0xE11D for Pause.
inline constexpr uint32_t kExtendedScanCode = 0xE000;
inline constexpr uint32_t kPauseScanCode = 0xE11D;

// The key's physical id from its scan code; 0 for a scan code of no known key.
PhysicalKey physicalKeyFromScanCode(uint32_t scanCode);
// The scan code of a key; 0 for a key without one.
uint32_t scanCodeFromPhysicalKey(PhysicalKey key);

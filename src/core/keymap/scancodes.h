#pragma once

#include "core/keymap/boardlayout.h"

#include <cstdint>

// Windows scan codes (set 1): the byte the key sends, with 0xE000 added for
// the keys sent with the E0 prefix and 0xE11D for Pause.
inline constexpr uint32_t kExtendedScanCode = 0xE000;
inline constexpr uint32_t kPauseScanCode = 0xE11D;

// The bit with which the toolkit marks E0-prefixed keys in a key event's native
// scan code on Windows: the key message's lParam bits 16 to 24.
inline constexpr uint32_t kToolkitExtendedBit = 0x100;

// The key's physical id from its scan code; 0 for a scan code of no known key.
PhysicalKey physicalKeyFromScanCode(uint32_t scanCode);
// The same from the native scan code of a key event of the toolkit on Windows.
PhysicalKey physicalKeyFromToolkitScanCode(uint32_t nativeScanCode);
// The scan code of a key; 0 for a key without one.
uint32_t scanCodeFromPhysicalKey(PhysicalKey key);

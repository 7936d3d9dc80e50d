#pragma once

#include "core/keymap/scancodes.h"

#include <cstdint>

namespace platform {

// Whether the toolkit's native scan code of a key event is a scan code with the
// extended bit (Windows) rather than a key code (X11, Wayland).
#ifdef _WIN32
inline constexpr bool kNativeCodesAreScanCodes = true;
#else
inline constexpr bool kNativeCodesAreScanCodes = false;
#endif

// A key's physical id from the native scan code the toolkit gives with its key event.
inline PhysicalKey physicalKey(uint32_t nativeScanCode)
{
#ifdef _WIN32
    return physicalKeyFromToolkitScanCode(nativeScanCode);
#else
    // X11 and Wayland key codes are the input event codes + 8.
    constexpr uint32_t kOffset = 8;
    return nativeScanCode > kOffset && nativeScanCode - kOffset <= 0xFFFF
               ? static_cast<PhysicalKey>(nativeScanCode - kOffset)
               : 0;
#endif
}

} // namespace platform

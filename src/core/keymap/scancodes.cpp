/*
 * Converts between set-1 scan codes and physical key ids, and reads the native scan codes of the
 * toolkit's key events on Windows. A table holds each key whose scan code differs from its id, and
 * codes 1 to 88 map to themselves otherwise. Both directions search the table before the plain
 * range, so a table entry wins over the identity. A code or key that neither covers gives 0.
 */
#include "core/keymap/scancodes.h"

#include <utility>

namespace {

// Keys whose scan code is not their input event code. Codes 1 to 88 are the
// same in both but for the prefixed keys listed here.
constexpr std::pair<PhysicalKey, uint32_t> kDifferent[] = {{96, 0xE01C},
                                                           {97, 0xE01D},
                                                           {98, 0xE035},
                                                           {99, 0xE037},
                                                           {100, 0xE038},
                                                           {102, 0xE047},
                                                           {103, 0xE048},
                                                           {104, 0xE049},
                                                           {105, 0xE04B},
                                                           {106, 0xE04D},
                                                           {107, 0xE04F},
                                                           {108, 0xE050},
                                                           {109, 0xE051},
                                                           {110, 0xE052},
                                                           {111, 0xE053},
                                                           {119, kPauseScanCode},
                                                           {125, 0xE05B},
                                                           {126, 0xE05C},
                                                           {127, 0xE05D},
                                                           // Japanese keys, the keypad's =, F13 to F24.
                                                           {89, 0x73},
                                                           {92, 0x79},
                                                           {93, 0x70},
                                                           {94, 0x7B},
                                                           {124, 0x7D},
                                                           {117, 0x59},
                                                           {183, 0x64},
                                                           {184, 0x65},
                                                           {185, 0x66},
                                                           {186, 0x67},
                                                           {187, 0x68},
                                                           {188, 0x69},
                                                           {189, 0x6A},
                                                           {190, 0x6B},
                                                           {191, 0x6C},
                                                           {192, 0x6D},
                                                           {193, 0x6E},
                                                           {194, 0x76},
                                                           // Media keys.
                                                           {113, 0xE020},
                                                           {114, 0xE02E},
                                                           {115, 0xE030},
                                                           {163, 0xE019},
                                                           {164, 0xE022},
                                                           {165, 0xE010},
                                                           {166, 0xE024},
                                                           {172, 0xE032},
                                                           {140, 0xE021},
                                                           {155, 0xE06C},
                                                           {217, 0xE065},
                                                           {142, 0xE05F},
                                                           {116, 0xE05E},
                                                           // Second codes, after each key's own: Ctrl+Pause
                                                           // (VK_CANCEL) and Alt+Print Screen (SysRq).
                                                           {119, 0xE046},
                                                           {99, 0x54}};

// Top of the range where scan code and key id are equal; above it, only the table gives a key.
constexpr PhysicalKey kLastPlain = 88;

} // namespace

PhysicalKey physicalKeyFromScanCode(uint32_t scanCode)
{
    // The whole table is scanned in order on each call, and the first entry with this scan code
    // wins. Keys 119 and 99 each appear twice, so both of their scan codes read as the same key.
    // Because the table comes first, 0x54 reads as key 99, though it lies inside the plain range.
    for (const auto& [key, scan] : kDifferent) {
        if (scan == scanCode)
            return key;
    }
    // Example: 0x1E matches no table entry and gives key 30. An E0-prefixed code missing from the
    // table is above 88 and gives 0.
    if (scanCode >= 1 && scanCode <= kLastPlain)
        return static_cast<PhysicalKey>(scanCode);
    return 0;
}

// Builds the set-1 code that physicalKeyFromScanCode expects. Example: 0x11C has the extended bit,
// so its low byte 0x1C becomes 0xE01C and reads as key 96; a bare 0x1C reads as key 28.
PhysicalKey physicalKeyFromToolkitScanCode(uint32_t nativeScanCode)
{
    // Num Lock comes marked, although it has no prefix, and Pause comes as Num Lock's bare code.
    constexpr uint32_t kNumLock = 0x45;
    // These two cases must be tested first. The general path would turn the marked Num Lock into
    // 0xE045, which is in no table entry, and would read the bare 0x45 as Num Lock instead of
    // Pause.
    if (nativeScanCode == (kToolkitExtendedBit | kNumLock))
        return physicalKeyFromScanCode(kNumLock);
    if (nativeScanCode == kNumLock)
        return physicalKeyFromScanCode(kPauseScanCode);
    // Only the low byte is kept as the code. Of the higher bits, only the extended bit is looked
    // at.
    const uint32_t scanCode = nativeScanCode & 0xFF;
    return physicalKeyFromScanCode((nativeScanCode & kToolkitExtendedBit) ? kExtendedScanCode | scanCode : scanCode);
}

uint32_t scanCodeFromPhysicalKey(PhysicalKey key)
{
    // The first match wins, so keys 119 and 99 give kPauseScanCode and 0xE037. The second codes
    // listed later for them serve only the scan-code-to-key direction.
    for (const auto& [k, scan] : kDifferent) {
        if (k == key)
            return scan;
    }
    // Keys 1 to 88 without an entry are their own scan codes; 0, and anything above 88 without an
    // entry, give 0.
    return key >= 1 && key <= kLastPlain ? key : 0;
}

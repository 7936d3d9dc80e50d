/*
 * Checks the mapping between native scan codes and the program's physical key codes. The toolkit
 * form carries the extended flag in bit 0x100 and is checked case by case from a table. The plain
 * form is checked both ways for keys reached by two codes, where the way back must give the key's
 * own code.
 */
#include "core/keymap/scancodes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Input event codes of the keys below.
constexpr PhysicalKey kA = 30, kLeftCtrl = 29, kNumLock = 69, kKeypadEnter = 96, kRightCtrl = 97, kSysRq = 99,
                      kRightAlt = 100, kPause = 119, kLeftMeta = 125, kRightMeta = 126, kLeftAlt = 56, kTab = 15,
                      kEscape = 1;

struct ToolkitCase
{
    const char* what;
    uint32_t nativeScanCode; // as the toolkit gives it on Windows: the scan code, the extended bit 0x100
    PhysicalKey key;
};

class ToolkitScanCodeTest : public testing::TestWithParam<ToolkitCase>
{
};

TEST_P(ToolkitScanCodeTest, GivesThePhysicalKey)
{
    // The case's description is printed on failure, since the cases have no names.
    EXPECT_EQ(physicalKeyFromToolkitScanCode(GetParam().nativeScanCode), GetParam().key) << GetParam().what;
}

// Pause and SysRq are each reached by two codes, so both codes appear in the table. A code that
// matches no key gives 0.
INSTANTIATE_TEST_SUITE_P(
    ScanCodes, ToolkitScanCodeTest,
    testing::Values(
        ToolkitCase{"a plain key", 0x1E, kA}, ToolkitCase{"Left Ctrl, no prefix", 0x1D, kLeftCtrl},
        ToolkitCase{"Right Ctrl, the same code extended", 0x11D, kRightCtrl}, ToolkitCase{"Left Alt", 0x38, kLeftAlt},
        ToolkitCase{"Right Alt (AltGr), extended", 0x138, kRightAlt},
        ToolkitCase{"Left Windows key, extended", 0x15B, kLeftMeta},
        ToolkitCase{"Right Windows key, extended", 0x15C, kRightMeta},
        ToolkitCase{"a Windows key's code without its extended bit is no key", 0x5B, 0},
        ToolkitCase{"Tab, as kept with Alt", 0x0F, kTab}, ToolkitCase{"Esc, as kept with Ctrl", 0x01, kEscape},
        ToolkitCase{"keypad Enter, extended", 0x11C, kKeypadEnter},
        ToolkitCase{"Num Lock comes marked extended", 0x145, kNumLock},
        ToolkitCase{"Pause comes as Num Lock's bare code", 0x45, kPause},
        ToolkitCase{"Ctrl+Pause sends Scroll Lock's code extended (VK_CANCEL)", 0x146, kPause},
        ToolkitCase{"Scroll Lock itself, not extended", 0x46, 70}, ToolkitCase{"Print Screen, extended", 0x137, kSysRq},
        ToolkitCase{"Alt+Print Screen sends SysRq's own code", 0x54, kSysRq},
        ToolkitCase{"an extended code of no key", 0x1FF, 0}));

TEST(ScanCodeTest, EachKeyGivesItsOwnCodeBackNotItsSecondOne)
{
    // The way back gives the key's own code, not its second one: SysRq gives 0xE037, not 0x54.
    EXPECT_EQ(scanCodeFromPhysicalKey(kPause), kPauseScanCode);
    EXPECT_EQ(scanCodeFromPhysicalKey(kSysRq), 0xE037u);
    EXPECT_EQ(physicalKeyFromScanCode(0xE046), kPause);
    EXPECT_EQ(physicalKeyFromScanCode(0x54), kSysRq);
}

} // namespace

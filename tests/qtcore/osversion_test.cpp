/*
 * Checks GetPlatform by swapping the version source in the shared platform services: first a fake
 * whose id each case sets, then the real Linux source.
 */
#include "fakes/fakeversioninfo.h"
#include "platform/qt/linuxversioninfo.h"
#include "platform/services.h"
#include "system/osversion.h"

#include <gtest/gtest.h>

namespace {

TEST(GetPlatformTest, OnlyIdsOneAndTwoAreTheirOwnCodes)
{
    auto fake = std::make_unique<FakeVersionInfo>();
    FakeVersionInfo* version = fake.get();
    platform::services().version = std::move(fake);
    // Each pair is an id and the code expected for it.
    const std::pair<uint32_t, int16_t> table[] = {{0, 3}, {1, 1}, {2, 2}, {3, 3}, {0xFFFFFFFF, 3}};
    for (const auto& [id, code] : table) {
        version->id = id;
        EXPECT_EQ(GetPlatform(), code) << id;
    }
}

TEST(GetPlatformTest, LinuxIsPlatform3)
{
    platform::services().version = std::make_unique<platform::LinuxVersionInfo>();
    EXPECT_EQ(GetPlatform(), 3);
}

} // namespace

#include "Platform/System/TimeZone.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(TimeZoneTest, BiasInForceFollowsTheState)
{
    const TIME_ZONE_INFORMATION zone{300, 0, -60};
    EXPECT_EQ(ZoneBiasMinutes(TIME_ZONE_ID_DAYLIGHT, zone), 240);
    EXPECT_EQ(ZoneBiasMinutes(TIME_ZONE_ID_STANDARD, zone), 300);
    const TIME_ZONE_INFORMATION odd{-480, 7, 99};
    EXPECT_EQ(ZoneBiasMinutes(TIME_ZONE_ID_UNKNOWN, odd), -480);  // the other two fields are ignored
    EXPECT_EQ(ZoneBiasMinutes(TIME_ZONE_ID_INVALID, zone), std::nullopt);
    EXPECT_EQ(ZoneBiasMinutes(3, zone), std::nullopt);
    // A signed 32-bit sum, wrapping rather than overflowing.
    EXPECT_EQ(ZoneBiasMinutes(TIME_ZONE_ID_STANDARD, {INT_MAX, 1, 0}), INT_MIN);
}

}  // namespace

// The real time-zone reader against the C library's own reading, in zones with and without
// daylight saving, in both of its states.
#include "Platform/Clock/LinuxTimeZone.h"
#include "Platform/System/ClockSeam.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Sets TZ to one zone after another and compares the reader's state and biases first with fixed
// values, then with the offset that localtime_r gives for the same instant. TZ belongs to the
// whole process, so the fixture saves it before each test and puts it back afterwards. The table
// pins chosen instants; a last check in each zone repeats the comparison for the present.
class ZoneTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a string, because a later setenv may invalidate the pointer getenv returned.
        if (const char* tz = std::getenv("TZ"))
            saved_ = tz;
    }
    void TearDown() override
    {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        // Makes the C library take up the restored TZ now; localtime_r is not required to re-read
        // it.
        tzset();
    }
    static long CLibraryBiasMinutes(std::int64_t instant)
    {
        const std::time_t t = instant;
        std::tm local{};
        localtime_r(&t, &local);
        // tm_gmtoff counts seconds east of UTC, while a bias counts minutes west, hence the sign.
        // New York in July: -14400 gives 240.
        return -local.tm_gmtoff / 60;
    }
    // Empty when TZ was unset, which differs from TZ set to an empty string.
    std::optional<std::string> saved_;
};

struct ZoneCase {
    const char* tz;
    std::int64_t instant;
    DWORD state;
    // The standard-time bias, which stays the same in summer: Sydney has -600 in both seasons, and
    // in January the daylight bias makes it -600 - 60 = -660.
    std::int32_t bias;
    // Zero in the zones whose expected state is TIME_ZONE_ID_UNKNOWN.
    std::int32_t daylightBias;
};

TEST_F(ZoneTest, AgreesWithTheCLibrary)
{
    constexpr std::int64_t january2024 = 1705320000;  // 2024-01-15 12:00 UTC
    constexpr std::int64_t july2024 = 1721044800;     // 2024-07-15 12:00 UTC
    constexpr std::int64_t january2040 = 2210241600;  // 2040-01-15 12:00 UTC
    constexpr std::int64_t july2040 = 2224756800;     // 2040-07-01 12:00 UTC
    const ZoneCase cases[] = {
        {"UTC", january2024, TIME_ZONE_ID_UNKNOWN, 0, 0},
        {"Asia/Shanghai", july2024, TIME_ZONE_ID_UNKNOWN, -480, 0},
        {"America/New_York", january2024, TIME_ZONE_ID_STANDARD, 300, -60},
        {"America/New_York", july2024, TIME_ZONE_ID_DAYLIGHT, 300, -60},
        {"Australia/Sydney", january2024, TIME_ZONE_ID_DAYLIGHT, -600, -60},
        {"Australia/Sydney", july2024, TIME_ZONE_ID_STANDARD, -600, -60},
        // Past 2038-01-19, where a 32-bit time_t would wrap to 1901.
        {"America/New_York", january2040, TIME_ZONE_ID_STANDARD, 300, -60},
        {"America/New_York", july2040, TIME_ZONE_ID_DAYLIGHT, 300, -60},
        {"Asia/Shanghai", july2040, TIME_ZONE_ID_UNKNOWN, -480, 0},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " at " + std::to_string(c.instant));
        setenv("TZ", c.tz, 1);
        TIME_ZONE_INFORMATION zone{};
        const DWORD state = TimeZoneInformationAt(c.instant, &zone);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(zone.Bias, c.bias);
        EXPECT_EQ(zone.StandardBias, 0);
        EXPECT_EQ(zone.DaylightBias, c.daylightBias);
        // Checks that state and record fit together: the state decides whether the daylight bias
        // counts, so New York gives 300 in January and 240 in July.
        EXPECT_EQ(ZoneBiasMinutes(state, zone), CLibraryBiasMinutes(c.instant));

        // And for the present moment, through the call the conversions use.
        const DWORD nowState = GetTimeZoneInformation(&zone);
        // The season depends on the day of the run, so no state is expected here, only agreement
        // with the C library.
        EXPECT_EQ(ZoneBiasMinutes(nowState, zone), CLibraryBiasMinutes(std::time(nullptr)));
    }
}

}  // namespace

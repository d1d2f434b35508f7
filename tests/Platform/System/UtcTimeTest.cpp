// The arithmetic that turns a local time given to SetLocalTime into the instant it steps the clock
// to, with literal instants, past 2038 too; the range the clock can hold; and the round trip through
// the timestamp conversions in the hour that repeats when daylight saving ends; instants in UTC to
// the kernel's record and to local time.
#include "DateTimeText.h"
#include "IdSNTP/NtpTimestamp.h"
#include "Platform/System/UtcTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

constexpr long long NtpMinusUnix = 2'208'988'800;

// What SetLocalTime steps the clock to.
std::optional<TUtcTime> TargetOf(const SYSTEMTIME& local, std::int32_t biasMinutes)
{
    return UtcTimeOfLocal(SystemTimeToDateTime(local), biasMinutes);
}

TUtcTime At(long long seconds, long nanoseconds = 0)
{
    return TUtcTime{std::chrono::seconds{seconds} + std::chrono::nanoseconds{nanoseconds}};
}

struct TargetCase {
    const char* name;
    SYSTEMTIME local;
    std::int32_t biasMinutes;
    std::optional<TUtcTime> instant;
};

TEST(UtcTimeTest, LocalTimeAndBiasGiveTheInstantToTheMillisecond)
{
    const TargetCase cases[] = {
        {"UTC+8", {2024, 2, 0, 26, 10, 0, 0, 250}, -480, At(1708912800, 250'000'000)},
        {"New York, standard", {2024, 1, 0, 15, 7, 0, 0, 0}, 300, At(1705320000)},
        {"New York, daylight", {2024, 7, 0, 15, 8, 0, 0, 999}, 240, At(1721044800, 999'000'000)},
        {"the last millisecond of a second", {2024, 2, 0, 26, 0, 0, 0, 999}, 0, At(1708905600, 999'000'000)},
        {"before 1970", {1969, 12, 0, 31, 23, 59, 59, 1}, 0, At(-1, 1'000'000)},
        {"before 1970 in UTC+8", {1970, 1, 0, 1, 7, 59, 59, 500}, -480, At(-1, 500'000'000)},
        {"a whole second before 1970", {1969, 12, 0, 31, 23, 59, 58, 0}, 0, At(-2)},
        // Past what 32 bits of seconds hold, and at the ends of what the NTP conversions decode.
        {"the last second of 32 bits", {2038, 1, 0, 19, 3, 14, 7, 0}, 0, At(2147483647)},
        {"the first second past 32 bits", {2038, 1, 0, 19, 3, 14, 8, 0}, 0, At(2147483648)},
        {"past 32 bits in UTC+8", {2038, 1, 0, 19, 11, 14, 8, 500}, -480, At(2147483648, 500'000'000)},
        {"the first second of the second NTP era", {2036, 2, 0, 7, 6, 28, 16, 0}, 0, At(2085978496)},
        {"the last second the conversions decode", {2104, 2, 0, 26, 9, 42, 23, 0}, 0, At(4233462143)},
        // What 64 bits of nanoseconds hold ends in 2262; no clock is set beyond.
        {"2261", {2261, 12, 0, 31, 23, 59, 59, 999}, 0, At(9214646399, 999'000'000)},
        {"the last millisecond of 9999", {9999, 12, 0, 31, 23, 59, 59, 999}, 0, std::nullopt},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = TargetOf(c.local, c.biasMinutes);
        ASSERT_EQ(target.has_value(), c.instant.has_value());
        if (target) {
            EXPECT_EQ(*target, *c.instant);
            EXPECT_EQ(ClockCanHold(*target), *target >= TUtcTime{});
        }
    }
    EXPECT_FALSE(UtcTimeOfLocal(std::nan(""), 0));
    EXPECT_TRUE(ClockCanHold(At(0)));
    EXPECT_FALSE(ClockCanHold(At(0) - std::chrono::nanoseconds{1}));
}

// A server's time shown in local time and given back to SetLocalTime: seconds words of the second NTP
// era (top bit clear) land past 2038 unwrapped, up to the last one the conversions decode.
TEST(UtcTimeTest, ServerTimesPast2038ReachTheClockUnwrapped)
{
    constexpr long long EraLength = 4'294'967'296;
    const std::uint32_t words[] = {0x00000000, 0x0FFFFFFF, 0x1000FFFF, 0x7FFFFFFF};
    for (const std::uint32_t word : words) {
        SCOPED_TRACE(word);
        const TDateTime local = LocalTimeOf(NtpToUtc({word, 0x80000000}), -480);  // .500, UTC+8
        const auto target = TargetOf(DateTimeToSystemTime(local), -480);
        ASSERT_TRUE(target);
        EXPECT_EQ(*target, At(EraLength + word - NtpMinusUnix, 500'000'000));
        EXPECT_TRUE(ClockCanHold(*target));
    }
}

// New York, 2024-11-03: 01:00 to 02:00 local comes twice, first in daylight time (UTC 05:00 to
// 06:00, bias 240), then in standard time (UTC 06:00 to 07:00, bias 300). A server's time read and
// set with the bias in force at that moment lands on the same instant, in either pass.
TEST(UtcTimeTest, TheRepeatedAutumnHourRoundTripsExactly)
{
    const long long fiveUtc = 1730610000;  // 2024-11-03 05:00:00 UTC
    for (long long second = fiveUtc; second < fiveUtc + 7200; ++second) {
        const std::int32_t bias = second < fiveUtc + 3600 ? 240 : 300;
        const TNtpTimestamp sent{static_cast<std::uint32_t>(second + NtpMinusUnix), 0x20000000};  // .125
        const TDateTime local = LocalTimeOf(NtpToUtc(sent), bias);
        const SYSTEMTIME fields = DateTimeToSystemTime(local);
        ASSERT_EQ(fields.wHour, 1) << DateTimeText(local) << ": both passes read 01:xx local";
        ASSERT_EQ(TargetOf(fields, bias), At(second, 125'000'000)) << DateTimeText(local);
    }
}

// An instant in UTC to the kernel's record and to local time for display: the remainder stays
// positive before 1970, and local time is cut to the millisecond, never rounded up.
TEST(UtcTimeTest, InstantsToTheKernelsRecordAndToLocalTime)
{
    using std::chrono::nanoseconds;
    struct Case {
        const char* name;
        TUtcTime utc;
        long long seconds;
        long nanoseconds;
        std::int32_t biasMinutes;
        const char* local;
    };
    const Case cases[] = {
        {"1970", TUtcTime{}, 0, 0, 0, "1970-01-01 00:00:00.000"},
        {"a nanosecond before 1970", TUtcTime{nanoseconds{-1}}, -1, 999'999'999, 0, "1969-12-31 23:59:59.999"},
        {"UTC+8, cut", TUtcTime{nanoseconds{1'708'912'800'250'999'999}}, 1'708'912'800, 250'999'999, -480, "2024-02-26 10:00:00.250"},
        {"New York, daylight", TUtcTime{nanoseconds{1'721'044'800'000'000'000}}, 1'721'044'800, 0, 240, "2024-07-15 08:00:00.000"},
        {"past 32 bits", TUtcTime{nanoseconds{2'147'483'648'500'000'000}}, 2'147'483'648, 500'000'000, 0, "2038-01-19 03:14:08.500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const timespec record = TimespecOf(c.utc);
        EXPECT_EQ(record.tv_sec, c.seconds);
        EXPECT_EQ(record.tv_nsec, c.nanoseconds);
        EXPECT_EQ(UtcTimeOf(record), c.utc);
        EXPECT_EQ(DateTimeText(LocalTimeOf(c.utc, c.biasMinutes)), c.local);
    }
}

}  // namespace

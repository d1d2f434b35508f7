#include "DateTimeText.h"
#include "FakeTimeZone.h"
#include "IdSNTP/NtpTimestamp.h"
#include "Platform/Net/IdException.h"
#include "Platform/System/LastError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

namespace {

struct DecodeCase {
    std::uint32_t seconds;
    std::uint32_t fraction;
    const char* utc;
};

TEST(NtpTimestampTest, DecodesBothErasToTheMillisecond)
{
    const DecodeCase cases[] = {
        // The top bit set: the first era, from 1900.
        {0x80000000, 0, "1968-01-20 03:14:08.000"},
        {0xC36DC2C0, 0, "2003-11-25 12:00:00.000"},
        {0xE9AB1234, 0x80000000, "2024-03-24 20:57:24.500"},
        {0xFFFFFFFF, 0, "2036-02-07 06:28:15.000"},
        // The top bit clear: the second era, from 2036-02-07 06:28:16.
        {0, 0, "2036-02-07 06:28:16.000"},
        {0, 0x20000000, "2036-02-07 06:28:16.125"},
        {329, 0, "2036-02-07 06:33:45.000"},
        {0x7FFFFFFF, 0, "2104-02-26 09:42:23.000"},
        // Fractions are cut to whole milliseconds, never rounded up.
        {0xC36DC2C0, 4294967, "2003-11-25 12:00:00.000"},
        {0xC36DC2C0, 4294968, "2003-11-25 12:00:00.001"},
        {0xC36DC2C0, 0xFFFFFFFF, "2003-11-25 12:00:00.999"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.utc);
        EXPECT_EQ(DateTimeText(NtpToLocalTime(c.seconds, c.fraction)), c.utc);  // the fake zone is UTC
    }
}

TEST(NtpTimestampTest, UnixSecondsFromBothEras)
{
    struct Case {
        TNtpTimestamp timestamp;
        std::int64_t unixSeconds;
    };
    const Case table[] = {
        {{0x83AA7E80u, 0}, 0},                     // 1970-01-01 00:00:00
        {{0x83AA7E80u, 0xFFFFFFFFu}, 0},           // the fraction is dropped
        {{0x83AA7E7Fu, 0}, -1},                    // 1969-12-31 23:59:59
        {{0x80000000u, 0}, -61'505'152},           // 1968-01-20 03:14:08, the first era's first second read
        {{0xFFFFFFFFu, 0}, 2'085'978'495},         // 2036-02-07 06:28:15
        {{0x00000000u, 0}, 2'085'978'496},         // 2036-02-07 06:28:16, the second era
        {{0x7FFFFFFFu, 0}, 4'233'462'143},         // 2104-02-26 09:42:23, the second era's last second read
        {{0xE986DFA0u, 0}, 1'708'941'600},         // 2024-02-26 10:00:00
    };
    for (const Case& c : table)
        EXPECT_EQ(NtpToUnixSeconds(c.timestamp), c.unixSeconds) << std::hex << c.timestamp.Seconds;
}

// Instants in UTC, exact to the nanosecond: both eras, fractions cut (a unit is a quarter of a
// nanosecond), and encoding back gives the same words where the nanosecond holds them.
TEST(NtpTimestampTest, ConvertsToAndFromInstantsInUtc)
{
    using std::chrono::nanoseconds;
    using std::chrono::seconds;
    struct Case {
        TNtpTimestamp timestamp;
        TUtcTime utc;
        bool exact;  // UtcToNtp(utc) gives the timestamp back
    };
    const Case table[] = {
        {{0x83AA7E80u, 0}, TUtcTime{}, true},                                           // 1970-01-01 00:00:00
        {{0x83AA7E7Fu, 0x80000000u}, TUtcTime{nanoseconds{-500'000'000}}, true},         // half a second before 1970
        {{0xE9AB1234u, 0x80000000u}, TUtcTime{seconds{1'711'313'844} + nanoseconds{500'000'000}}, true},
        {{0x80000000u, 0}, TUtcTime{seconds{-61'505'152}}, true},                        // the first era's first second read
        {{0xFFFFFFFFu, 0xFFFFFFFFu}, TUtcTime{seconds{2'085'978'495} + nanoseconds{999'999'999}}, false},
        {{0x00000000u, 0x40000000u}, TUtcTime{seconds{2'085'978'496} + nanoseconds{250'000'000}}, true},  // the second era
        {{0x7FFFFFFFu, 0}, TUtcTime{seconds{4'233'462'143}}, true},                      // the second era's last second read
        {{0xE986DFA0u, 5u}, TUtcTime{seconds{1'708'941'600} + nanoseconds{1}}, false},   // 1.16 ns, cut to 1
    };
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << std::hex << c.timestamp.Seconds << "." << c.timestamp.Fraction);
        EXPECT_EQ(NtpToUtc(c.timestamp), c.utc);
        if (c.exact) {
            EXPECT_EQ(UtcToNtp(c.utc), c.timestamp);
        }
        // Whatever the words, encoding what was decoded is within one nanosecond of them.
        const TNtpTimestamp again = UtcToNtp(NtpToUtc(c.timestamp));
        EXPECT_EQ(again.Seconds, c.timestamp.Seconds);
        EXPECT_LE(c.timestamp.Fraction - again.Fraction, 5u);
    }
}

// The local-time face, through the zone's bias: what the double holds, seconds modulo 2^32.
TEST(NtpTimestampTest, EncodesLocalTimeSecondsModulo2To32)
{
    struct Case {
        const char* name;
        TDateTime local;
        std::int32_t biasMinutes;
        TNtpTimestamp expected;
    };
    const Case cases[] = {
        {"2003-11-25 12:00:00", 37950.5, 0, {0xC36DC2C0, 0}},
        {"18:00 local at UTC+6", 37950.75, -360, {0xC36DC2C0, 0}},
        {"2036-02-07 06:33:45, in the second era", 49712.2734375, 0, {329, 0}},
        // To the millisecond a local time holds.
        {"2003-11-25 12:00:00.0004", 37950.5 + 0.4 / MSecsPerDay, 0, {0xC36DC2C0, 0}},
        {"2003-11-25 12:00:00.0006", 37950.5 + 0.6 / MSecsPerDay, 0, {0xC36DC2C0, 4294968}},
        // Before 1900: the seconds before the era's start, counted down from 2^32 with the part of
        // a second as ever after them.
        {"12 hours before 1900", 1.5, 0, {0xFFFF5740, 0}},
        {"0.082 s before 1900", 2.0 - 0x1p-20, 0, {0xFFFFFFFF, 0xEB020C4A}},
        // A value no instant holds is the timestamp of no time.
        {"9999", 2958465.5, 0, {0, 0}},
        {"not a number", std::nan(""), 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTimeZone::Set(TIME_ZONE_ID_UNKNOWN, c.biasMinutes);
        TNtpTimestamp encoded{0xAAAAAAAA, 0x55555555};
        LocalTimeToNtp(c.local, encoded.Seconds, encoded.Fraction);
        EXPECT_EQ(encoded, c.expected);
    }
}

TEST(NtpTimestampTest, RoundTripsFrom1968To2104)
{
    // UTC times across both eras, seen from UTC and from UTC+8: a local time to the millisecond
    // comes back as it went, never in another era.
    const TDateTime utcTimes[] = {
        MakeDateTime(1968, 1, 20, 3, 14, 8),      MakeDateTime(2003, 11, 25, 12, 0, 0, 1),
        MakeDateTime(2036, 2, 7, 6, 28, 15, 999), MakeDateTime(2036, 2, 7, 6, 28, 16),
        MakeDateTime(2070, 6, 1, 0, 0, 0, 500),   MakeDateTime(2104, 2, 26, 9, 42, 23, 999),
    };
    for (const std::int32_t bias : {0, -480}) {
        FakeTimeZone::Set(TIME_ZONE_ID_UNKNOWN, bias);
        for (const TDateTime utc : utcTimes) {
            SCOPED_TRACE(DateTimeText(utc));
            const TDateTime local = utc - bias / 1440.0;
            std::uint32_t seconds = 0;
            std::uint32_t fraction = 0;
            LocalTimeToNtp(local, seconds, fraction);
            EXPECT_EQ(DateTimeText(NtpToLocalTime(seconds, fraction)), DateTimeText(local));
        }
    }
}

TEST(NtpTimestampTest, TheBiasComesFromTheTimeZoneAtEachConversion)
{
    struct Case {
        DWORD state;
        std::int32_t bias, standardBias, daylightBias;
        double days;
    };
    const Case cases[] = {
        {TIME_ZONE_ID_DAYLIGHT, 300, 0, -60, 240 / 1440.0},
        {TIME_ZONE_ID_STANDARD, 300, 0, -60, 300 / 1440.0},
        {TIME_ZONE_ID_UNKNOWN, -480, 55, -77, -480 / 1440.0},
    };
    for (const Case& c : cases) {
        FakeTimeZone::Set(c.state, c.bias, c.standardBias, c.daylightBias);
        EXPECT_EQ(UtcBiasDays(), c.days);
    }

    FakeTimeZone::Set(TIME_ZONE_ID_UNKNOWN, -480);  // UTC+8
    EXPECT_EQ(DateTimeText(NtpToLocalTime(0xC36DC2C0, 0)), "2003-11-25 20:00:00.000");
    std::uint32_t seconds = 0;
    std::uint32_t fraction = 0;
    LocalTimeToNtp(37950.5, seconds, fraction);
    EXPECT_EQ(seconds, 0xC36DC2C0 - 8 * 3600);
    FakeTimeZone::Set(TIME_ZONE_ID_UNKNOWN, 0);  // no cache: the next conversion sees the change
    EXPECT_EQ(DateTimeText(NtpToLocalTime(0xC36DC2C0, 0)), "2003-11-25 12:00:00.000");
}

TEST(NtpTimestampTest, AFailingTimeZoneQueryAbandonsBothConversions)
{
    FakeTimeZone::Fail(EOVERFLOW);
    try {
        UtcBiasDays();
        FAIL() << "no exception";
    } catch (const EIdException& error) {
        EXPECT_EQ(error.Message(), SysErrorMessage(EOVERFLOW));
    }
    std::uint32_t seconds = 0xAAAAAAAA;
    std::uint32_t fraction = 0x55555555;
    EXPECT_THROW(LocalTimeToNtp(37950.5, seconds, fraction), EIdException);
    EXPECT_EQ(seconds, 0xAAAAAAAA);
    EXPECT_EQ(fraction, 0x55555555);
    EXPECT_THROW(NtpToLocalTime(0xC36DC2C0, 0), EIdException);
}

}  // namespace

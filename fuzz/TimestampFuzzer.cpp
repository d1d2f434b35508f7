// Feeds any timestamps, time-zone bias and server clock fields to the time arithmetic, with no
// undefined behaviour allowed on the way (the fuzz build traps on it):
// - the program's path: a timestamp decoded to an instant in UTC and encoded again gives itself
//   back, less what the nanosecond cut drops, in both eras and across their boundary, and its
//   whole seconds are NtpToUnixSeconds';
// - the local-time faces: decoding then encoding lands within a millisecond of what was sent
//   (decoding cuts to the millisecond; a double's rounding may add microseconds);
// - with 51 bytes, four timestamps as one exchange's T1 to T4 and a server's precision, root delay
//   and root dispersion: NTPv4's offset, delay and bound, whose refusals leave no bound over a
//   second, no delay below this clock's precision, and a time to set that an instant can hold.
#include "IdSNTP/ClockOffset.h"
#include "IdSNTP/NtpTimestamp.h"
#include "Platform/System/SystemTime.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::uint32_t Read32(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

TNtpTimestamp ReadTimestamp(const std::uint8_t* bytes)
{
    return {Read32(bytes), Read32(bytes + 4)};
}

std::uint64_t Fixed(TNtpTimestamp timestamp)
{
    return std::uint64_t{timestamp.Seconds} << 32 | timestamp.Fraction;
}

// A millisecond in 2^-32 s, rounded up; and what the arithmetic in a TDateTime (a double of days,
// good to about a microsecond at these dates) may add: 8 microseconds.
constexpr std::int64_t OneMillisecond = (std::int64_t{1} << 32) / 1000 + 1;
constexpr std::int64_t Slack = (std::int64_t{1} << 32) / 125'000;
// A nanosecond in 2^-32 s, rounded up: what a round trip through an instant may drop.
constexpr std::int64_t OneNanosecond = (std::int64_t{1} << 32) / 1'000'000'000 + 1;

constexpr std::size_t ExchangeSize = 51;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 10)
        return 0;
    const TNtpTimestamp sent = ReadTimestamp(data);

    // As 64-bit fixed point (seconds and 2^-32 fractions) one era is the whole range, so a
    // difference taken modulo 2^64 is right across the era boundary too.
    const TUtcTime instant = NtpToUtc(sent);
    const auto dropped = static_cast<std::int64_t>(Fixed(sent) - Fixed(UtcToNtp(instant)));
    Check(dropped >= 0 && dropped <= OneNanosecond);
    Check(std::chrono::floor<std::chrono::seconds>(instant).time_since_epoch().count() == NtpToUnixSeconds(sent));

    // Any bias a zone has: -14 to +12 hours, in minutes.
    std::int16_t rawBias = 0;
    std::memcpy(&rawBias, data + 8, sizeof rawBias);
    const int biasMinutes = rawBias % (14 * 60 + 1);
    const TDateTime local = LocalTimeOf(instant, biasMinutes);
    const auto back = UtcTimeOfLocal(local, biasMinutes);
    Check(back.has_value());
    const auto behind = static_cast<std::int64_t>(Fixed(sent) - Fixed(UtcToNtp(*back)));
    Check(behind >= -Slack && behind <= OneMillisecond + Slack);
    // Every decoded time lies in 1968 to 2104 local, whichever era, and splits into a valid record.
    const SYSTEMTIME fields = DateTimeToSystemTime(local);
    Check(IsValidSystemTime(fields));
    Check(fields.wYear >= 1968 && fields.wYear <= 2104);

    if (size < ExchangeSize)
        return 0;
    const TExchangeTimes times{NtpToUtc(ReadTimestamp(data + 10)), NtpToUtc(ReadTimestamp(data + 18)),
                               NtpToUtc(ReadTimestamp(data + 26)), NtpToUtc(ReadTimestamp(data + 34))};
    const TServerClock server{static_cast<std::int8_t>(data[42]), Read32(data + 43), Read32(data + 47)};
    const TOffsetEstimate estimate = EstimateOffset(times, server);
    if (estimate.Refusal == TOffsetRefusal::None) {
        Check(estimate.Value.Bound <= MaxDistance);
        Check(estimate.Value.Bound * 2 >= MinDispersion);
        Check(estimate.Value.Delay >= PrecisionDuration(OurClockPrecision));
        // The time to set lies between the server's two readings, half the round trip on.
        const TUtcTime set = times.Destination + estimate.Value.Offset;
        const auto roundTrip = std::chrono::abs(times.Destination - times.Originate) + std::chrono::nanoseconds{1};
        Check(set >= times.Receive - roundTrip && set <= times.Transmit + roundTrip);
    }
    return 0;
}

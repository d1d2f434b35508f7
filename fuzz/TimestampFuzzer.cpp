// Feeds any seconds, fraction and time-zone bias to the timestamp conversions: decoding must give a
// time whose re-encoding is within a millisecond of what was sent (decoding cuts to the
// millisecond; a double's rounding may add microseconds), in both eras and across their boundary,
// with no undefined behaviour on the way.
#include "IdSNTP/NtpTimestamp.h"
#include "Platform/System/SystemTime.h"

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

// A millisecond in 2^-32 s, rounded up; and what the arithmetic in a TDateTime (a double of days,
// good to about a microsecond at these dates) may add: 8 microseconds.
constexpr std::int64_t OneMillisecond = (std::int64_t{1} << 32) / 1000 + 1;
constexpr std::int64_t Slack = (std::int64_t{1} << 32) / 125'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size != 10)
        return 0;
    const TNtpTimestamp sent{Read32(data), Read32(data + 4)};
    // Any bias a zone has: -14 to +12 hours, in minutes.
    std::int16_t rawBias = 0;
    std::memcpy(&rawBias, data + 8, sizeof rawBias);
    const int biasMinutes = rawBias % (14 * 60 + 1);
    const double biasDays = biasMinutes / 1440.0;

    const TDateTime local = NtpToDateTime(sent, biasDays);
    const TNtpTimestamp again = DateTimeToNtp(local, biasDays);

    // The same instant, never later than sent and at most a millisecond earlier. As 64-bit fixed
    // point (seconds and 2^-32 fractions) one era is the whole range, so the difference taken
    // modulo 2^64 is right across the era boundary too.
    const std::uint64_t sentFixed = std::uint64_t{sent.Seconds} << 32 | sent.Fraction;
    const std::uint64_t againFixed = std::uint64_t{again.Seconds} << 32 | again.Fraction;
    const auto behind = static_cast<std::int64_t>(sentFixed - againFixed);
    Check(behind >= -Slack && behind <= OneMillisecond + Slack);

    // Every decoded time lies in 1968 to 2104 local, whichever era, and splits into a valid record.
    const SYSTEMTIME fields = DateTimeToSystemTime(local);
    Check(IsValidSystemTime(fields));
    Check(fields.wYear >= 1968 && fields.wYear <= 2104);
    return 0;
}

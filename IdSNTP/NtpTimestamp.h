// NTP timestamps (UTC seconds and 2^-32 fractions since 1900) and their conversion to and from
// instants in UTC; and the local-time face over those conversions, with the time-zone bias read
// afresh at every conversion.
#pragma once

#include "Platform/Net/IdException.h"
#include "Platform/System/DateTime.h"
#include "Platform/System/UtcTime.h"

#include <cstdint>

struct TNtpTimestamp {
    std::uint32_t Seconds;
    std::uint32_t Fraction;
    bool operator==(const TNtpTimestamp&) const = default;
};

// Raised, with the system's message, when the time zone cannot be read.
class EIdTimeZoneError : public EIdException {
public:
    using EIdException::EIdException;
};

// UTC minus local time, in minutes and in days, as the system reports it now. Throw
// EIdTimeZoneError when the time zone cannot be read.
std::int32_t UtcBiasMinutes();
double UtcBiasDays();

// An instant as local time with UtcBiasMinutes(), cut to the millisecond: for display.
TDateTime UtcToLocalTime(TUtcTime instant);

// Local time to NTP timestamp: UtcToNtp of the local time's instant with UtcBiasMinutes(). A value
// no instant holds (before 1678, after 2261, not a number; no clock reads one) encodes as zero, the
// timestamp of no time. Leaves both out-parameters alone when it throws.
void LocalTimeToNtp(TDateTime localTime, std::uint32_t& seconds, std::uint32_t& fraction);

// NTP timestamp to local time: NtpToUtc, shown with UtcBiasMinutes(), cut to the millisecond.
TDateTime NtpToLocalTime(std::uint32_t seconds, std::uint32_t fraction);

// A timestamp as an instant, cut to the nanosecond (a fraction unit is a quarter of one), and an
// instant as the timestamp that decodes to it again; no zone.
//
// Encoding counts seconds modulo 2^32, so times from 2036-02-07 06:28:16 UTC on fall in the second
// NTP era. Decoding reads a seconds word by its top bit (RFC 2030, section 3): set, it counts from
// 1900 (1968-2036); clear, from 2036-02-07 06:28:16 UTC (2036-2104). Reading every word in the
// first era would put every server's time in 1900 from 2036 on.
TUtcTime NtpToUtc(TNtpTimestamp timestamp);
TNtpTimestamp UtcToNtp(TUtcTime instant);

// The whole seconds since 1970-01-01 00:00:00 UTC of a timestamp, its era read as above: exact,
// with no zone and no rounding (the fraction is dropped).
std::int64_t NtpToUnixSeconds(TNtpTimestamp timestamp);

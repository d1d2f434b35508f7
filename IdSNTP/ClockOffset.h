// NTPv4's arithmetic on one exchange (RFC 5905, section 8): the server's clock against ours from
// the four timestamps, the round trip, and the root distance that bounds the error of both. The
// NTS client computes the time it sets so; a plain SNTP server's time is its transmit time as such.
#pragma once

#include "IdSNTP/TimeExchange.h"

#include <chrono>
#include <cstdint>

// What a reply says of the server's own clock (RFC 5905, 7.3).
struct TServerClock {
    std::int8_t Precision = 0;          // log2 seconds
    std::uint32_t RootDelay = 0;        // NTP short format: seconds in 16.16
    std::uint32_t RootDispersion = 0;   // NTP short format
};

// This computer's clock reads to the nanosecond; a reading costs well under a microsecond. RFC
// 5905's precision is the time a reading takes, rounded up to a power of two: 2^-20 s (0.95 µs).
inline constexpr int OurClockPrecision = -20;

// RFC 5905's MINDISP, MAXDIST and PHI: the least dispersion a round trip adds, the largest root
// distance a source may have and still be used, and the frequency tolerance of a clock.
inline constexpr std::chrono::milliseconds MinDispersion{10};
inline constexpr std::chrono::seconds MaxDistance{1};
inline constexpr double FrequencyTolerance = 15e-6;

enum class TOffsetRefusal {
    None,
    ServerTimesReversed,  // T3 before T2: the server sent before it received
    NegativeDelay,        // δ below -(both precisions): the timestamps cannot be of one exchange
    BoundTooLarge,        // λ above MaxDistance
};

struct TOffsetEstimate {
    TOffsetRefusal Refusal = TOffsetRefusal::None;
    TClockOffset Value;  // θ, δ and λ; λ also when it was too large
};

// θ = ((T2 - T1) + (T3 - T4)) / 2 and δ = (T4 - T1) - (T3 - T2), on UTC instants, so that a clock
// in 1970 and a server past 2036 lie 66 years apart, not a wrapped 32-bit difference. A δ below
// this clock's precision is taken as that precision. λ = max(MINDISP, δ + root delay) / 2 + root
// dispersion + ε, where ε = 2^ρ(server) + 2^ρ(ours) + PHI × (T4 - T1).
TOffsetEstimate EstimateOffset(const TExchangeTimes& times, const TServerClock& server);

// A power of two in seconds (a precision), as a duration: 0 below a nanosecond's reach, and capped
// where it could not be a precision at all.
std::chrono::nanoseconds PrecisionDuration(int log2Seconds);

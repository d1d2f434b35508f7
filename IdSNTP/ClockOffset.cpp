#include "IdSNTP/ClockOffset.h"

#include <algorithm>
#include <cmath>

namespace {

using std::chrono::nanoseconds;

nanoseconds ShortFormat(std::uint32_t value)
{
    // 16.16 seconds: the fraction in units of 2^-16 s, rounded up so that a bound stays a bound.
    return nanoseconds{(std::int64_t{value} * 1'000'000'000 + 65'535) >> 16};
}

// (a + b) / 2 without the sum, which for instants a century apart would leave 64 bits.
nanoseconds Half(nanoseconds a, nanoseconds b)
{
    return a / 2 + b / 2 + (a % 2 + b % 2) / 2;
}

}  // namespace

nanoseconds PrecisionDuration(int log2Seconds)
{
    // Beyond 2^6 s no clock reads; the root distance refuses such a server anyway.
    return nanoseconds{std::llround(std::ldexp(1e9, std::clamp(log2Seconds, -40, 6)))};
}

TOffsetEstimate EstimateOffset(const TExchangeTimes& times, const TServerClock& server)
{
    TOffsetEstimate estimate;
    const nanoseconds serverHold = times.Transmit - times.Receive;
    const nanoseconds roundTrip = times.Destination - times.Originate;
    const nanoseconds ours = PrecisionDuration(OurClockPrecision);
    const nanoseconds theirs = PrecisionDuration(server.Precision);
    estimate.Value.Offset = Half(times.Receive - times.Originate, times.Transmit - times.Destination);
    estimate.Value.Delay = std::max(roundTrip - serverHold, ours);
    if (serverHold < nanoseconds::zero()) {
        estimate.Refusal = TOffsetRefusal::ServerTimesReversed;
        return estimate;
    }
    if (roundTrip - serverHold < -(ours + theirs)) {
        estimate.Refusal = TOffsetRefusal::NegativeDelay;
        return estimate;
    }
    const nanoseconds growth{std::llround(FrequencyTolerance * static_cast<double>(roundTrip.count()))};
    estimate.Value.Bound = std::max<nanoseconds>(MinDispersion, estimate.Value.Delay + ShortFormat(server.RootDelay)) / 2
        + ShortFormat(server.RootDispersion) + theirs + ours + growth;
    if (estimate.Value.Bound > MaxDistance)
        estimate.Refusal = TOffsetRefusal::BoundTooLarge;
    return estimate;
}

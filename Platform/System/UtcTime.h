// An instant in UTC, as the synchronisation works with it: nanoseconds since 1970-01-01 00:00:00
// UTC (leap seconds not counted, as the system clock counts). Local time is for display only.
#pragma once

#include "Platform/System/DateTime.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>

static_assert(sizeof(time_t) >= 8, "the clock code needs a 64-bit time_t (-D_TIME_BITS=64 on 32-bit targets)");

using TUtcTime = std::chrono::sys_time<std::chrono::nanoseconds>;

TUtcTime UtcTimeOf(const timespec& instant);
// With tv_nsec in 0..999'999'999, also before 1970.
timespec TimespecOf(TUtcTime instant);

// The local time of an instant for a bias (minutes, UTC minus local time), cut to the millisecond
// as the clock's readings are.
TDateTime LocalTimeOf(TUtcTime instant, std::int32_t biasMinutes);

// The instant of a local time for a bias, to the millisecond: a local time holds milliseconds (the
// clock's readings, the time shown), the double they pass through a little more or less. Empty for
// a value no instant holds: not a number, before 1678 or after 2261.
std::optional<TUtcTime> UtcTimeOfLocal(TDateTime localTime, std::int32_t biasMinutes);

// Whether the system clock can be set to the instant: not before 1970-01-01 00:00 UTC, which the
// kernel and the time service refuse. A server's time (1968 to 2104 by the era rule) may be earlier.
inline bool ClockCanHold(TUtcTime instant)
{
    return instant >= TUtcTime{};
}

// The instant a local time stands for, as the clock calls of the system take it.
#pragma once

#include "Platform/System/SystemTime.h"

#include <cstdint>
#include <ctime>

static_assert(sizeof(time_t) >= 8, "the clock code needs a 64-bit time_t (-D_TIME_BITS=64 on 32-bit targets)");

// The local time plus the bias (minutes, UTC minus local time), rounded to the millisecond, with
// tv_nsec in 0..999'999'999 also before 1970.
timespec UtcTimespecOf(const SYSTEMTIME& local, std::int32_t biasMinutes);

// Whether the system clock can be set to the instant: not before 1970-01-01 00:00 UTC, which the
// kernel and the time service refuse. A server's time (1968 to 2104 by the era rule) may be earlier.
inline bool ClockCanHold(const timespec& utc)
{
    return utc.tv_sec >= 0;
}

// The instant a local time stands for, as the clock calls of the system take it.
#pragma once

#include "Platform/System/SystemTime.h"

#include <cstdint>
#include <ctime>

// The local time plus the bias (minutes, UTC minus local time), rounded to the millisecond, with
// tv_nsec in 0..999'999'999 also before 1970.
timespec UtcTimespecOf(const SYSTEMTIME& local, std::int32_t biasMinutes);

// The periods a synchronisation keeps to: the week between successes and the longest wait after
// failures. The schedule keeps to them, and the reports and status texts name them.
#pragma once

#include <cstdint>

// A synchronisation is due once the clock is this far from the last success, either way.
inline constexpr double SyncPeriodDays = 7.0;

// The longest wait between the timer's attempts: NTP's largest poll interval, 2^10 s.
inline constexpr std::uint64_t MaxRetryWaitMs = 1'024'000;

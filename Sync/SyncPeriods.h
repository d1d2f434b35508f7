// The periods a synchronisation keeps to: the week between successes and the longest wait after
// failures. The schedule keeps to them, and the reports and status texts name them.
#pragma once

#include <cstdint>

// A synchronisation is due once the clock is this far from the last success, either way.
inline constexpr double SyncPeriodDays = 7.0;

// The largest step an automatic synchronisation makes from a time nobody authenticated, once the
// clock has been set in this run: a week's drift of a quartz clock is seconds, so an honest tick
// stays far below it, and a larger step waits for the user's click (ntpd's panic threshold).
inline constexpr double MaxUnattendedStepSeconds = 1000.0;

// The longest wait between the timer's attempts: NTP's largest poll interval, 2^10 s.
inline constexpr std::uint64_t MaxRetryWaitMs = 1'024'000;

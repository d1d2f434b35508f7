// The stand-in clock that tests, fuzzers and benchmarks link in place of the real GetLocalTime and
// SetLocalTime. It starts at a fixed time that accepts changes; the tests' entry resets it before
// every test.
#pragma once

#include "Platform/System/DateTime.h"

namespace FakeClock {

inline constexpr TDateTime DefaultTime = 45292.5;  // 2024-01-01 12:00:00

// Stands still at the given local time until set again.
void Set(TDateTime localTime);

// Follows the machine's real clock (read only), as local time in the fake time zone.
void FollowRealTime();

// SetLocalTime fails from now on, as the kernel does without the right to set the clock.
void RefuseChanges();

// The n-th read from now on (1 = the next one) throws instead of answering.
void ThrowOnRead(int n);

// How many times SetLocalTime changed the clock.
int ChangeCount();

void Reset();

}  // namespace FakeClock

// The fake clock the tests link in place of the real GetLocalTime and SetLocalTime. It is reset
// before every test to a fixed time that accepts changes.
#pragma once

#include "Platform/DateTime.h"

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

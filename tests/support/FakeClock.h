// The stand-in clock that tests, fuzzers and benchmarks link in place of the real GetLocalTime,
// ReadUtcClock, StepClock and GetTickCount64. It runs in UTC, as the real clock does, and shows
// local time in the fake zone (FakeTimeZone) in force at each reading. It starts at a fixed time that
// accepts changes, with a monotonic count that stands still until advanced; the tests' entry resets
// it before every test.
#pragma once

#include "Platform/System/ClockSeam.h"
#include "Platform/System/DateTime.h"
#include "Platform/System/UtcTime.h"

#include <cstdint>
#include <functional>

namespace FakeClock {

inline constexpr TDateTime DefaultTime = 45292.5;  // 2024-01-01 12:00:00
inline constexpr std::uint64_t DefaultTicks = 100'000'000;

// Stands still at the given local time (in the fake zone in force now) until set again or changed.
void Set(TDateTime localTime);
// The same in UTC, and the clock's UTC reading.
void SetUtc(TUtcTime utc);
TUtcTime Utc();

// Runs `action` once, inside the next change of the clock, before the clock moves: what happens
// while a password prompt is open.
void DuringNextChange(std::function<void()> action);

// Follows the machine's real clock (read only), as local time in the fake time zone. A change of
// the clock moves it, and it runs on from there at the real clock's pace.
void FollowRealTime();
// Runs at the real clock's pace from the given local time on (in the fake zone in force now), as a
// clock does during an exchange whose round trip the program measures.
void RunFrom(TDateTime localTime);

// Changes of the clock fail from now on, as the system does without the right to set the clock, or
// for the given reason. A time before 1970 always fails, as on the real clock.
void RefuseChanges(TClockRefusal refusal = TClockRefusal::NoRight, const QString& detail = {});

// A change of the clock answers only after this many milliseconds, as a time service that takes its time.
void SlowChanges(int milliseconds);

// Every read of the time of day fails from now on, as a 32-bit clock call does past 2038.
void FailReads();

// The n-th read of the time of day after the next change of the clock (1 = the first) throws.
void FailReadAfterChange(int n);

// How many times the clock was changed.
int ChangeCount();

// The monotonic count (GetTickCount64), moved on by hand; a change of the time of day leaves it.
std::uint64_t Ticks();
void AdvanceTicks(std::uint64_t milliseconds);

void Reset();

}  // namespace FakeClock

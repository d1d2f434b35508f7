// The stand-in time zone that tests, fuzzers and benchmarks link in place of the real
// GetTimeZoneInformation. It starts as UTC without daylight saving; the tests' entry resets it
// before every test.
#pragma once

#include "Platform/System/ClockSeam.h"

namespace FakeTimeZone {

void Set(DWORD state, std::int32_t bias, std::int32_t standardBias = 0, std::int32_t daylightBias = 0);

// The next queries fail with this last-error code.
void Fail(DWORD errorCode);

void Reset();

}  // namespace FakeTimeZone

// The fake time zone the tests link in place of the real GetTimeZoneInformation. It is reset
// before every test to UTC without daylight saving.
#pragma once

#include "Platform/TimeZone.h"

namespace FakeTimeZone {

void Set(DWORD state, std::int32_t bias, std::int32_t standardBias = 0, std::int32_t daylightBias = 0);

// The next queries fail with this last-error code.
void Fail(DWORD errorCode);

void Reset();

}  // namespace FakeTimeZone

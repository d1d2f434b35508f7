// Reads the Linux time zone (TZ or /etc/localtime) into the Win32 time-zone record.
#pragma once

#include "Platform/System/TimeZone.h"

// The record and state for the given instant (seconds since 1970 UTC). A zone that has daylight
// saving in that year reports STANDARD or DAYLIGHT, one without reports UNKNOWN.
DWORD TimeZoneInformationAt(std::int64_t unixSeconds, TIME_ZONE_INFORMATION* zone);

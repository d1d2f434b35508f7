// The clock and time-zone seams for the fuzzers: a clock that stands still and refuses changes,
// and UTC. Fuzzers never link the real clock.
#include "Platform/DateTime.h"
#include "Platform/LastError.h"
#include "Platform/TimeZone.h"

#include <cerrno>

void GetLocalTime(SYSTEMTIME* time)
{
    *time = DateTimeToSystemTime(45292.5);
}

BOOL SetLocalTime(const SYSTEMTIME*)
{
    SetLastError(EPERM);
    return 0;
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone)
{
    *zone = {};
    return TIME_ZONE_ID_UNKNOWN;
}

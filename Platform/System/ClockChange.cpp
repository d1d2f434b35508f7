#include "Platform/System/ClockChange.h"

#include "Platform/System/LastError.h"
#include "Platform/System/LocalTime.h"
#include "Platform/System/TimeZone.h"
#include "Platform/System/UtcTimespec.h"

#include <cerrno>

// The Win32 call as its callers know it: the local time as UTC with the zone's bias in force, as a
// step from the clock's reading; no password prompt, nothing to abandon it, and the reason for a
// refusal only as the last error code.
BOOL SetLocalTime(const SYSTEMTIME* time)
{
    if (time == nullptr || !IsValidSystemTime(*time)) {
        SetLastError(EINVAL);
        return 0;
    }
    TIME_ZONE_INFORMATION zone{};
    const auto biasMinutes = ZoneBiasMinutes(GetTimeZoneInformation(&zone), zone);
    if (!biasMinutes)
        return 0;  // the zone's call has set the last error
    const timespec target = UtcTimespecOf(*time, *biasMinutes);
    if (!ClockCanHold(target)) {
        SetLastError(EINVAL);
        return 0;
    }
    try {
        return StepClock(UtcTimeOf(target) - ReadUtcClock(), {}).Changed() ? 1 : 0;
    } catch (const EClockError&) {
        SetLastError(EIO);
        return 0;
    }
}

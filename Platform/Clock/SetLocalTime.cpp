// Sets the Linux real-time clock from a local time: the real SetLocalTime. Wherever the system has
// a time service it asks that service, which polkit authorises, root or not: the service knows
// whether the system's own synchronisation owns the clock, which a direct change would fight. Only
// a system without one (no system bus, or no service on it) has the clock set directly, which takes
// the right to set it (root, or CAP_SYS_TIME).
#include "Platform/Clock/TimeDateService.h"
#include "Platform/System/ClockChange.h"
#include "Platform/System/LastError.h"
#include "Platform/System/LocalTime.h"
#include "Platform/System/TimeZone.h"

#include <QString>

#include <cerrno>
#include <ctime>

BOOL SetLocalTime(const SYSTEMTIME* time)
{
    if (time == nullptr || !IsValidSystemTime(*time)) {
        SetLastError(EINVAL);
        SetLastClockChangeError(TClockRefusal::InvalidTime);
        return 0;
    }
    // The bias in force now, the same one the timestamp conversions use, so that a time read
    // from a server is set exactly, also in the hour that repeats when daylight saving ends.
    TIME_ZONE_INFORMATION zone{};
    const auto biasMinutes = ZoneBiasMinutes(GetTimeZoneInformation(&zone), zone);
    if (!biasMinutes) {
        SetLastClockChangeError(TClockRefusal::ZoneUnreadable, QString::fromStdString(SysErrorMessage(GetLastError())));
        return 0;
    }

    const timespec target = UtcTimespecOf(*time, *biasMinutes);
    switch (SetTimeThroughService(target)) {
    case TServiceAnswer::Set:
        return 1;
    case TServiceAnswer::Refused:
        // A time-out included: a slow service may still set the clock, and must not be raced.
        return 0;
    case TServiceAnswer::Absent:
        break;
    }
    if (clock_settime(CLOCK_REALTIME, &target) == 0) {
        SetLastError(0);
        SetLastClockChangeError(TClockRefusal::None);
        return 1;
    }
    const int error = errno;
    if (error == EPERM)
        return 0;  // neither way: the service's absence, as recorded, is what the user can act on
    SetLastError(static_cast<DWORD>(error));
    SetLastClockChangeError(TClockRefusal::SystemError, QString::fromStdString(SysErrorMessage(error)));
    return 0;
}

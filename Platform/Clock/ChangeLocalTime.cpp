// Sets the Linux real-time clock from a local time: the real ChangeLocalTime. Wherever the system
// has a time service it asks that service, which polkit authorises, root or not: the service knows
// whether the system's own synchronisation owns the clock, which a direct change would fight. Only
// a system without one (no system bus, or no service on it) has the clock set directly, which takes
// the right to set it (root, or CAP_SYS_TIME).
#include "Platform/Clock/TimeDateService.h"
#include "Platform/System/ClockChange.h"
#include "Platform/System/LastError.h"
#include "Platform/System/TimeZone.h"
#include "Platform/System/UtcTimespec.h"

#include <QString>

#include <cerrno>
#include <ctime>

TClockChangeResult ChangeLocalTime(const SYSTEMTIME& time, const TClockChangeOptions& options)
{
    if (!IsValidSystemTime(time)) {
        SetLastError(EINVAL);
        return {TClockRefusal::InvalidTime, {}};
    }
    // The bias in force now, the same one the timestamp conversions use, so that a time read
    // from a server is set exactly, also in the hour that repeats when daylight saving ends.
    TIME_ZONE_INFORMATION zone{};
    const auto biasMinutes = ZoneBiasMinutes(GetTimeZoneInformation(&zone), zone);
    if (!biasMinutes)
        return {TClockRefusal::ZoneUnreadable, QString::fromStdString(SysErrorMessage(GetLastError()))};

    const timespec target = UtcTimespecOf(time, *biasMinutes);
    if (!ClockCanHold(target)) {
        SetLastError(EINVAL);
        return {TClockRefusal::TimeOutOfRange, {}};
    }
    const TServiceResult service = SetTimeThroughService(target, options);
    if (service.Answer != TServiceAnswer::Absent)
        // A time-out included: a slow service may still set the clock, and must not be raced.
        return service.Change;
    if (clock_settime(CLOCK_REALTIME, &target) == 0) {
        SetLastError(0);
        return {};
    }
    const int error = errno;
    if (error == EPERM) {
        // Neither way: the service's absence, as the service's answer says, is what the user can
        // act on; the last error stays the service's.
        return service.Change;
    }
    SetLastError(static_cast<DWORD>(error));
    return {TClockRefusal::SystemError, QString::fromStdString(SysErrorMessage(error))};
}

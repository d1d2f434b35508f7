// Sets the Linux real-time clock from a local time: the real SetLocalTime. It sets the clock
// itself where the process has the right (root, or a service given CAP_SYS_TIME); everywhere else,
// the normal case on a desktop, it asks the system's time service, which polkit authorises.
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
    if (clock_settime(CLOCK_REALTIME, &target) == 0) {
        SetLastError(0);
        SetLastClockChangeError(TClockRefusal::None);
        return 1;
    }
    const int error = errno;
    if (error != EPERM) {
        SetLastError(static_cast<DWORD>(error));
        SetLastClockChangeError(TClockRefusal::SystemError, QString::fromStdString(SysErrorMessage(error)));
        return 0;
    }
    return SetTimeThroughService(target) ? 1 : 0;
}

#include "Platform/System/ClockChange.h"

#include "Platform/System/ClockSeam.h"
#include "Platform/System/DateTime.h"
#include "Platform/System/LastError.h"
#include "Platform/System/TimeZone.h"
#include "Platform/System/UtcTime.h"

#include <cerrno>

namespace {

// The Win32 call's only channel for why: an errno code for each refusal.
DWORD ErrorCodeOf(TClockRefusal refusal)
{
    switch (refusal) {
    case TClockRefusal::None:
        return 0;
    case TClockRefusal::InvalidTime:
    case TClockRefusal::TimeOutOfRange:
        return EINVAL;
    case TClockRefusal::NoRight:
    case TClockRefusal::NotAuthorised:
        return EPERM;
    case TClockRefusal::AuthorisationTimedOut:
    case TClockRefusal::TimeServiceTimedOut:
        return ETIMEDOUT;
    case TClockRefusal::AutomaticSyncOn:
        return EBUSY;
    case TClockRefusal::NoTimeService:
        return ENOTCONN;
    case TClockRefusal::ClockUnreadable:
    case TClockRefusal::ZoneUnreadable:
    case TClockRefusal::TimeServiceError:
    case TClockRefusal::SystemError:
        break;
    }
    return EIO;
}

BOOL Fail(DWORD code)
{
    SetLastError(code);
    return 0;
}

}  // namespace

// The step the program makes, from a local time: no password prompt, nothing to abandon it, and
// the reason for a refusal only as the last error code.
BOOL SetLocalTime(const SYSTEMTIME* time)
{
    if (time == nullptr || !IsValidSystemTime(*time))
        return Fail(EINVAL);
    TIME_ZONE_INFORMATION zone{};
    const auto biasMinutes = ZoneBiasMinutes(GetTimeZoneInformation(&zone), zone);
    if (!biasMinutes)
        return 0;  // the zone's call has set the last error
    const auto target = UtcTimeOfLocal(SystemTimeToDateTime(*time), *biasMinutes);
    if (!target || !ClockCanHold(*target))
        return Fail(EINVAL);
    try {
        const TClockChangeResult result = StepClock(*target - ReadUtcClock(), {});
        return result.Changed() ? 1 : Fail(ErrorCodeOf(result.Refusal));
    } catch (const EClockError&) {
        return Fail(EIO);
    }
}

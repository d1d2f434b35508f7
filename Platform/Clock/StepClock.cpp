// Steps the Linux real-time clock: the real StepClock. Wherever the system has a time service it
// asks that service, which polkit authorises, root or not: the service knows whether the system's
// own synchronisation owns the clock, which a direct change would fight. Only a system without one
// (no system bus, or no service on it) has the clock set directly, which takes the right to set it
// (root, or CAP_SYS_TIME).
#include "Platform/Clock/TimeDateService.h"
#include "Platform/System/ClockSeam.h"
#include "Platform/System/LastError.h"
#include "Platform/System/UtcTime.h"

#include <QString>

#include <cerrno>
#include <ctime>
#include <optional>

namespace {

// The clock's reading moved by `offset`, or empty with the refusal in `refusal`.
std::optional<timespec> Target(std::chrono::nanoseconds offset, TClockChangeResult& refusal)
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        refusal = {TClockRefusal::ClockUnreadable, QString::fromStdString(SysErrorMessage(static_cast<DWORD>(errno)))};
        return std::nullopt;
    }
    const TUtcTime target = UtcTimeOf(now) + offset;
    if (!ClockCanHold(target)) {
        refusal = {TClockRefusal::TimeOutOfRange, {}};
        return std::nullopt;
    }
    return TimespecOf(target);
}

}  // namespace

TClockChangeResult StepClock(std::chrono::nanoseconds offset, const TClockChangeOptions& options)
{
    TClockChangeResult refusal;
    if (!Target(offset, refusal))
        return refusal;
    const TServiceResult service = SetTimeThroughService(offset, options);
    if (service.Answer != TServiceAnswer::Absent)
        // A time-out included: a slow service may still set the clock, and must not be raced.
        return service.Change;
    // Read again: finding the service absent took its time.
    const std::optional<timespec> target = Target(offset, refusal);
    if (!target)
        return refusal;
    if (clock_settime(CLOCK_REALTIME, &*target) == 0)
        return {};
    const int error = errno;
    if (error == EPERM) {
        // Neither way: the service's absence, as the service's answer says, is what the user can
        // act on.
        return service.Change;
    }
    return {TClockRefusal::SystemError, QString::fromStdString(SysErrorMessage(error))};
}

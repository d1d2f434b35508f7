// Sets the Linux real-time clock from a local time: the real SetLocalTime. This is the only
// place that can step the machine's clock; it is linked only into the program and into the one
// test that proves the kernel's refusal inside an unprivileged namespace.
#include "Platform/System/DateTime.h"
#include "Platform/System/LastError.h"
#include "Platform/System/LocalTime.h"
#include "Platform/System/TimeZone.h"

#include <cerrno>
#include <cmath>
#include <ctime>

BOOL SetLocalTime(const SYSTEMTIME* time)
{
    if (time == nullptr || !IsValidSystemTime(*time)) {
        SetLastError(EINVAL);
        return 0;
    }
    // The bias in force now, the same one the timestamp conversions use, so that a time read
    // from a server is set exactly, also in the hour that repeats when daylight saving ends.
    TIME_ZONE_INFORMATION zone{};
    const auto biasMinutes = ZoneBiasMinutes(GetTimeZoneInformation(&zone), zone);
    if (!biasMinutes)
        return 0;

    const TDateTime utc = SystemTimeToDateTime(*time) + *biasMinutes / 1440.0;
    const auto unixMs = static_cast<long long>(std::llround((utc - UnixEpochDateTime) * MSecsPerDay));
    timespec target{};
    target.tv_sec = static_cast<time_t>(unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000);
    target.tv_nsec = static_cast<long>((unixMs - static_cast<long long>(target.tv_sec) * 1000) * 1'000'000);
    if (clock_settime(CLOCK_REALTIME, &target) != 0) {
        SetLastError(errno);
        return 0;
    }
    return 1;
}

#include "Platform/Clock/LinuxTimeZone.h"

#include "Platform/System/DateTime.h"
#include "Platform/System/LastError.h"
#include "Platform/System/ClockSeam.h"

#include <cerrno>
#include <ctime>

namespace {


bool LocalAt(std::int64_t unixSeconds, std::tm& out)
{
    const std::time_t instant = unixSeconds;  // 64 bits wide on every target
    errno = 0;
    if (localtime_r(&instant, &out) != nullptr)
        return true;
    SetLastError(errno != 0 ? errno : EOVERFLOW);
    return false;
}

}  // namespace

DWORD TimeZoneInformationAt(std::int64_t unixSeconds, TIME_ZONE_INFORMATION* zone)
{
    tzset();  // localtime_r alone keeps the zone it first read; a changed zone must count at once
    std::tm now{};
    if (!LocalAt(unixSeconds, now))
        return TIME_ZONE_ID_INVALID;

    // Midwinter and midsummer of the same year tell whether the zone has daylight saving and
    // what its standard offset is while daylight saving is in force.
    const std::int64_t yearStart = unixSeconds - static_cast<std::int64_t>(now.tm_yday) * SecondsPerDay;
    std::tm january{};
    std::tm july{};
    if (!LocalAt(yearStart + 14 * SecondsPerDay, january) || !LocalAt(yearStart + 196 * SecondsPerDay, july))
        return TIME_ZONE_ID_INVALID;

    const bool inDaylight = now.tm_isdst > 0;
    const bool hasDaylight = inDaylight || january.tm_isdst > 0 || july.tm_isdst > 0;
    const std::tm& standard = !inDaylight ? now : (january.tm_isdst > 0 ? july : january);
    const std::tm& daylight = inDaylight ? now : (january.tm_isdst > 0 ? january : july);

    zone->Bias = static_cast<std::int32_t>(-standard.tm_gmtoff / 60);
    zone->StandardBias = 0;
    zone->DaylightBias = hasDaylight ? static_cast<std::int32_t>(-(daylight.tm_gmtoff - standard.tm_gmtoff) / 60) : 0;
    if (!hasDaylight)
        return TIME_ZONE_ID_UNKNOWN;
    return inDaylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone)
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        SetLastError(static_cast<DWORD>(errno));
        return TIME_ZONE_ID_INVALID;
    }
    return TimeZoneInformationAt(now.tv_sec, zone);
}

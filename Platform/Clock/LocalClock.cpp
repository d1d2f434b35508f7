// Reads the Linux real-time clock as local time and as UTC: the real GetLocalTime and ReadUtcClock,
// linked only into the program and the real-clock tests.
#include "Platform/System/LastError.h"
#include "Platform/System/ClockSeam.h"

#include <cerrno>
#include <ctime>

void GetLocalTime(SYSTEMTIME* time)
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        throw EClockError("The clock cannot be read: " + SysErrorMessage(static_cast<DWORD>(errno)));
    // localtime_r keeps the zone it first read; the system call this stands in for follows a change
    // of the zone at once.
    tzset();
    std::tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr)
        throw EClockError("The clock's reading has no local time: " + SysErrorMessage(static_cast<DWORD>(errno)));
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);  // no leap second in the record
    time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1'000'000);
}

TUtcTime ReadUtcClock()
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        throw EClockError("The clock cannot be read: " + SysErrorMessage(static_cast<DWORD>(errno)));
    return UtcTimeOf(now);
}

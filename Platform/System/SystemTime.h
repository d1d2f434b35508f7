// Stands in for the Win32 calendar record of a date and time of day.
#pragma once

#include "Platform/System/WinTypes.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;      // 1-12
    WORD wDayOfWeek;  // 0 = Sunday ... 6 = Saturday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// True when every field names a real calendar date and time of day (wDayOfWeek is not checked).
bool IsValidSystemTime(const SYSTEMTIME& time);

// Stands in for the Win32 calendar record and the two calls that read and set the local clock.
#pragma once

#include "Platform/WinTypes.h"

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

// The two calls below are the clock seam: the program links the real ones (LocalClock.cpp,
// SetLocalTime.cpp); tests link a fake clock instead, so no test can reach the machine's clock.

// Reads the local clock to the millisecond.
void GetLocalTime(SYSTEMTIME* time);

// Sets the local clock. Returns nonzero when the clock was set, zero when the system refused
// or the record is invalid; GetLastError() then tells why.
BOOL SetLocalTime(const SYSTEMTIME* time);

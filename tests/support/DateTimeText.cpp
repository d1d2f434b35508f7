/*
 * Converts between TDateTime and calendar fields by way of SYSTEMTIME, in both directions.
 */
#include "DateTimeText.h"

#include <cstdio>

std::string DateTimeText(TDateTime value)
{
    const SYSTEMTIME t = DateTimeToSystemTime(value);
    char text[64];
    // Zero padding keeps the widths fixed: 9:05:03 and 7 ms reads 09:05:03.007.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds);
    return text;
}

TDateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    // Fields not set below, such as the day of the week, stay zero. Arguments must fit 16 unsigned
    // bits: -1 would become 65535.
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(ms);
    return SystemTimeToDateTime(t);
}

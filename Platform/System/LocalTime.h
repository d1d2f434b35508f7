// Stands in for the two Win32 calls that read and set the local clock, beside the UTC reading the
// synchronisation works with. Reading is the clock seam, as StepClock (ClockChange.h) is for
// setting: the program links the real ones (Platform/Clock), tests, fuzzers and benchmarks link
// stand-ins, so that nothing else can reach the machine's clock.
#pragma once

#include "Platform/System/Exception.h"
#include "Platform/System/SystemTime.h"
#include "Platform/System/UtcTime.h"

// Raised, with the system's text, when the clock cannot be read: a reading of 1970 or of nothing
// would be taken for the time.
class EClockError : public Exception {
public:
    using Exception::Exception;
};

// Reads the local clock to the millisecond. Throws EClockError when the clock cannot be read, which
// the Win32 call never reports.
void GetLocalTime(SYSTEMTIME* time);

// Reads the clock in UTC, to the nanosecond. Throws EClockError when it cannot be read.
TUtcTime ReadUtcClock();

// Sets the local clock through StepClock, never asking for a password. Returns nonzero when
// the clock was set, zero when the system refused or the record is invalid; GetLastError() then
// tells why.
BOOL SetLocalTime(const SYSTEMTIME* time);

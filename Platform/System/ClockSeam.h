// The clock seam: every function that reads the machine's clock or time zone, or sets the clock,
// and nothing else. The program links the real ones (Platform/Clock); tests, fuzzers and benchmarks
// link stand-ins (tests/support/FakeClock, FakeTimeZone), so that nothing else can reach the
// machine's clock.
#pragma once

#include "Platform/System/ClockChange.h"
#include "Platform/System/Exception.h"
#include "Platform/System/SystemTime.h"
#include "Platform/System/TimeZone.h"
#include "Platform/System/UtcTime.h"

#include <chrono>
#include <cstdint>

// Raised, with the system's text, when a clock cannot be read: a reading of 1970 or of nothing
// would be taken for the time.
class EClockError : public Exception {
public:
    using Exception::Exception;
};

// Reads the clock in UTC, to the nanosecond. Throws EClockError when it cannot be read.
TUtcTime ReadUtcClock();

// Stands in for the Win32 call: reads the local clock to the millisecond. Throws EClockError when
// the clock cannot be read, which the Win32 call never reports.
void GetLocalTime(SYSTEMTIME* time);

// Stands in for the Win32 count of milliseconds since the system started: a monotonic clock that a
// change of the time of day does not move. Throws EClockError when it cannot be read.
std::uint64_t GetTickCount64();

// Stands in for the Win32 call: fills the record for the present moment and returns the zone's
// state; on failure returns TIME_ZONE_ID_INVALID with the reason in GetLastError().
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone);

// Moves the clock by `offset` from its reading at the moment of the change, so that no wait before
// it (a password prompt included) ages the time; says why not when it was not moved. A step to
// before 1970 is refused (TimeOutOfRange).
TClockChangeResult StepClock(std::chrono::nanoseconds offset, const TClockChangeOptions& options);

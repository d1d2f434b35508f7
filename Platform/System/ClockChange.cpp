#include "Platform/System/ClockChange.h"

#include "Platform/System/LastError.h"
#include "Platform/System/LocalTime.h"

#include <cerrno>

// The Win32 call as its callers know it: no password prompt, nothing to abandon it, and the reason
// for a refusal only as the last error code.
BOOL SetLocalTime(const SYSTEMTIME* time)
{
    if (time == nullptr) {
        SetLastError(EINVAL);
        return 0;
    }
    return ChangeLocalTime(*time, {}).Changed() ? 1 : 0;
}

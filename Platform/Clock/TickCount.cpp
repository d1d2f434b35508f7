// The real monotonic clock behind GetTickCount64.
#include "Platform/System/LastError.h"
#include "Platform/System/ClockSeam.h"

#include <cerrno>
#include <ctime>

std::uint64_t GetTickCount64()
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        throw EClockError("The monotonic clock cannot be read: " + SysErrorMessage(static_cast<DWORD>(errno)));
    // Milliseconds rounded down: 2 s and 345,999,999 ns give 2345. Setting the real-time clock
    // does not make this reading jump.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000;
}

// Asks the system's time service (org.freedesktop.timedate1 on the system bus, authorised by
// polkit) to set the clock: the way a program without the right of its own sets it on a desktop.
#pragma once

#include <ctime>

// How long a change waits for the service's answer. The wait holds no window (it runs on the
// synchronisation's worker thread), only that synchronisation.
inline constexpr int TimeServiceTimeoutMs = 3000;

// Sets the clock to `target` (UTC) through the service: relative to the clock's reading taken just
// before the call, so that the wait does not age the time; never asks for a password. True when the
// service set it; otherwise LastClockChangeError() and GetLastError() tell why. The wait ends early,
// refused, when the calling thread's abort signal is raised.
bool SetTimeThroughService(const timespec& target);

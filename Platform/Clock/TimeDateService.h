// Asks the system's time service (org.freedesktop.timedate1 on the system bus, authorised by
// polkit) to set the clock: the way a program without the right of its own sets it on a desktop.
#pragma once

#include <ctime>

// How long the window may be blocked waiting for the service's answer.
inline constexpr int TimeServiceTimeoutMs = 3000;

// Sets the clock to `target` (UTC) through the service: relative to the clock's reading taken just
// before the call, so that the wait does not age the time; never asks for a password. True when the
// service set it; otherwise LastClockChangeError() and GetLastError() tell why.
bool SetTimeThroughService(const timespec& target);

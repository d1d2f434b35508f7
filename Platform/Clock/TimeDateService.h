// Asks the system's time service (org.freedesktop.timedate1 on the system bus, authorised by
// polkit) to set the clock: the way a program without the right of its own sets it on a desktop.
#pragma once

#include "Platform/System/ClockChange.h"

#include <chrono>

// How long connecting to the system bus may take, up to its hello: the same for a tick and a click,
// since no password prompt can come before the bus has answered.
inline constexpr int SystemBusTimeoutMs = 3000;

// How long a change waits for the service's answer. The wait holds no window (it runs on the
// synchronisation's worker thread), only that synchronisation.
inline constexpr int TimeServiceTimeoutMs = 3000;

// The same when the user may be asked for a password: longer than the service itself gives the
// authority to answer (systemd-timedated: D-Bus's default, 25 s), so that the service's answer ends
// the wait, never ours.
inline constexpr int InteractiveTimeServiceTimeoutMs = 90'000;

enum class TServiceAnswer {
    Set,      // the service set the clock
    Refused,  // the service refused, did not answer in time, or the wait was aborted
    Absent,   // there is no time service: no system bus, or none on it that owns or can start it
};

struct TServiceResult {
    TServiceAnswer Answer = TServiceAnswer::Refused;
    TClockChangeResult Change;  // why the clock was not set, unless Answer is Set
};

// Moves the clock by `offset` through the service: its relative SetTime, applied to the clock's
// reading when the service sets it, so that the wait (a password prompt included) does not age the
// time. Where the
// options allow it (MayAsk), the service may have the desktop ask for an administrator's password:
// the call says so twice over, in its `interactive` argument and in the message's
// allow-interactive-authorization flag; otherwise it never asks.
//
// Every wait is bounded (the bus's hello by SystemBusTimeoutMs, the answer by the time-outs above)
// and ends early once the options' abort signal is raised. The waits poll the connection's socket
// and run no event loop, so nothing else queued on the calling thread runs meanwhile. Unless the
// clock was set, the result tells why.
TServiceResult SetTimeThroughService(std::chrono::nanoseconds offset, const TClockChangeOptions& options);

// The change of the clock as the synchronisation makes it (StepClock, in ClockSeam.h): what it may do
// (ask for a password, be abandoned) and why it was refused, in more detail than an error code,
// since the program tells its user what to do about each cause. And SetLocalTime, the Win32 call's
// face over the same step.
#pragma once

#include "Platform/System/AbortSignal.h"
#include "Platform/System/SystemTime.h"
#include "Platform/System/WinTypes.h"

#include <chrono>

#include <QString>

enum class TClockRefusal {
    None,              // the clock was set
    InvalidTime,       // the record names no real date and time
    TimeOutOfRange,    // an instant the clock cannot hold: before 1970-01-01 UTC
    ClockUnreadable,   // the clock could not be read, for the change relative to its reading
    ZoneUnreadable,    // the time zone could not be read to turn local time into UTC
    NoRight,           // neither this process nor the time service's authorisation allows it
    NotAuthorised,     // asked for it, the administrator did not authorise it (dismissed, wrong
                       // password, or no authentication agent to ask)
    AuthorisationTimedOut,  // asked for it, nobody answered the prompt in the service's time
    AutomaticSyncOn,   // the system's own time synchronisation owns the clock
    NoTimeService,     // no time service answered on the system bus
    TimeServiceTimedOut,  // the time service is there and did not answer within our wait
    TimeServiceError,  // the time service failed in another way
    SystemError,       // the kernel refused for another reason
};

// How a change may go.
struct TClockChangeOptions {
    // The user asked for this change: the desktop may ask for an administrator's password. A change
    // nobody asked for right then (the weekly timer's) never asks.
    bool MayAsk = false;
    // Ends the change's waits (the system bus, the time service) early; none by default.
    const TAbortSignal* Abort = nullptr;
};

struct TClockChangeResult {
    TClockRefusal Refusal = TClockRefusal::None;
    // The service's error name and message, the system's text, or how long we waited; empty when
    // there is nothing to add.
    QString Detail;

    bool Changed() const { return Refusal == TClockRefusal::None; }
};

// Stands in for the Win32 call: sets the clock to a local time, as a step from the clock's reading
// (StepClock) with the zone's bias in force, never asking for a password. Returns nonzero when the
// clock was set; zero when the record is invalid, names an instant the clock cannot hold, or the
// system refused, and GetLastError() then tells why as an errno code.
BOOL SetLocalTime(const SYSTEMTIME* time);

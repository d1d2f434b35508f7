// Why the last change of the clock was refused, in more detail than the last error code: the
// program tells its user what to do about each cause. SetLocalTime (the real one and the
// stand-ins) records it for the calling thread.
#pragma once

#include "Platform/System/SystemTime.h"

#include <QString>

#include <ctime>
#include <cstdint>

enum class TClockRefusal {
    None,              // the clock was set
    InvalidTime,       // the record names no real date and time
    ZoneUnreadable,    // the time zone could not be read to turn local time into UTC
    NoRight,           // neither this process nor the time service's authorisation allows it
    NotAuthorised,     // asked for it, the administrator did not authorise it (dismissed, wrong
                       // password, or no authentication agent to ask)
    AuthorisationTimedOut,  // asked for it, nobody answered the prompt in the service's time
    AutomaticSyncOn,   // the system's own time synchronisation owns the clock
    NoTimeService,     // no time service answered on the system bus
    TimeServiceError,  // the time service failed in another way
    SystemError,       // the kernel refused for another reason
};

struct TClockChangeError {
    TClockRefusal Refusal = TClockRefusal::None;
    // The service's error name and message, or the system's text; empty when there is nothing to add.
    QString Detail;
};

const TClockChangeError& LastClockChangeError();
void SetLastClockChangeError(TClockRefusal refusal, const QString& detail = {});

// Whether a change of the clock made on the calling thread may ask the user to authorise it (the
// desktop's password prompt): only when the user asked for the change. Off unless the thread says
// so; SetLocalTime keeps its signature, and the synchronisation a click started sets this first.
bool ClockChangeMayAsk();
void SetClockChangeMayAsk(bool mayAsk);

// The instant a local time stands for, for clock_settime: the local time plus the bias (minutes,
// UTC minus local time), rounded to the millisecond, with tv_nsec in 0..999'999'999 also before
// 1970.
timespec UtcTimespecOf(const SYSTEMTIME& local, std::int32_t biasMinutes);

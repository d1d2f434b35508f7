// The steps of one synchronisation, apart from the window that shows them: from the exchange's
// result to the set clock and the report.
#pragma once

#include "IdSNTP/IdSNTP.h"
#include "Nts/NtsClient.h"
#include "Sync/SyncReport.h"
#include "Platform/System/ClockChange.h"

// How far a synchronisation may step the clock from a time nobody authenticated: any amount, or
// at most MaxUnattendedStepSeconds (a tick after the run has set the clock once).
enum class TStepBound { None, Unattended };

// One exchange with the client's server and, when it gives a time, the clock set to it as `clock`
// and `bound` allow. A time before the program's release is refused, whoever sent it. Never
// throws: every failure ends in a report with its cause.
TSyncReport RunSync(TIdSNTP& sntp, const TClockChangeOptions& clock, TStepBound bound = TStepBound::None);

// The same with the NTS client: one key exchange and one authenticated exchange with the server it
// names. An authenticated time is not bounded. One accepted while this clock lies before a
// certificate's period is, and so is any once `clockSetUnauthenticated` (this run last set the
// clock from a time nobody authenticated): such a clock may have been moved into a stolen key's
// period, so it cannot vouch for the certificates.
TSyncReport RunNtsSync(TNtsClient& nts, const TClockChangeOptions& clock, TStepBound bound, bool clockSetUnauthenticated);

// From the server's time to the set clock, the time of the success and the next due time. The
// part of RunSync after the exchange. `bound` applies to a time that was not authenticated.
TSyncReport SetClockFromServer(TDateTime serverTime, const TClockChangeOptions& clock, TStepBound bound);

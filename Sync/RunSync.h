// The steps of one synchronisation, apart from the window that shows them: from the exchange's
// result to the set clock and the report.
#pragma once

#include "IdSNTP/IdSNTP.h"
#include "Sync/SyncReport.h"
#include "Platform/System/ClockChange.h"

// One exchange with the client's server and, when it gives a time, the clock set to it as `clock`
// allows. Never throws: every failure ends in a report with its cause.
TSyncReport RunSync(TIdSNTP& sntp, const TClockChangeOptions& clock);

// From the server's time to the set clock, the time of the success and the next due time. The
// part of RunSync after the exchange.
TSyncReport SetClockFromServer(TDateTime serverTime, const TClockChangeOptions& clock);

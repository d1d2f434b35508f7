// The steps of one synchronisation, apart from the window that shows them: from a source's
// exchange to the set clock and the report.
#pragma once

#include "IdSNTP/TimeExchange.h"
#include "Nts/NtsPanel.h"
#include "Nts/ServerEntry.h"
#include "Sync/SyncReport.h"
#include "Platform/System/ClockChange.h"
#include "Platform/System/UtcTime.h"

#include <chrono>

// How far a synchronisation may step the clock from a time nobody authenticated: any amount, or
// at most MaxUnattendedStepSeconds (a tick after the run has set the clock once).
enum class TStepBound { None, Unattended };

// What one synchronisation needs to know, as it stands when it starts.
struct TSyncRequest {
    TExchangeRequest Exchange;  // the entry, the port, the reply's wait
    // The user asked for this one: the change of the clock may ask for an administrator's password.
    bool MayAsk = false;
    // How far a time nobody authenticated may step the clock.
    TStepBound Bound = TStepBound::None;
    // This run last set the clock from a time nobody authenticated: no certificate's period can be
    // judged by it.
    bool ClockSetUnauthenticated = false;
};

// One exchange with the request's server and, when it gives a time, the clock stepped by the
// server's time minus the clock's, in UTC, as the request allows (`abort`, which may be none, ends
// the change's waits): NTPv4's offset where the source computes one (NTS), a plain server's
// transmit time minus the clock's reading otherwise. A time before the program's release is
// refused, whoever sent it. An authenticated time is not bounded, unless ClockSetUnauthenticated:
// such a clock may have been moved into a stolen key's period, so it cannot vouch for the
// certificates. Never throws: every failure ends in a report with its cause.
TSyncReport RunSync(TTimeSource& source, const TSyncRequest& request, const TAbortSignal* abort = nullptr);

// An entry of several nts:// servers: all asked together through `panel`, their answers weighed
// (Agreement.h), and the clock set to the midpoint of the agreed intersection when a majority
// agrees. Each agreeing server passed what a single nts:// server must (its verified path, its
// name, an authentic reply); the dates then judge the agreed time, not this clock: it must lie
// inside every agreeing server's periods, and after the release. Such a time is authenticated by
// the agreement, whatever this clock said or was last set from, and is not bounded.
TSyncReport RunAgreedSync(TNtsPanelSource& panel, const TServerEntry& entry, const TSyncRequest& request,
                          const TAbortSignal* abort = nullptr);

// The report of an entry that ReadServerEntry refused: nothing is asked.
TSyncReport RefusedEntry(const TServerEntry& entry, const TSyncRequest& request);

// From the step (the server's time minus this clock's) to the set clock, the time of the success
// and the next due time, into `report`: the part of RunSync after the exchange. `bound` applies to
// a time that was not authenticated.
void SetClockFromServer(std::chrono::nanoseconds step, const TClockChangeOptions& clock, TStepBound bound, TSyncReport& report);

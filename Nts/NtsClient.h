// The NTS client component: one authenticated NTPv4 request with a cookie of a session with the
// server an nts:// entry names, and the server's time when the reply authenticates. Sessions
// (NtsSession.h) are kept in memory for the next synchronisations with their server: a warm
// synchronisation is one round trip. A fresh key exchange is made without one, and (once) when only
// an NTSN came.
#pragma once

#include "IdSNTP/TimeExchange.h"
#include "Nts/NtsServerAddress.h"
#include "Nts/NtsSession.h"
#include "Platform/Net/IdUDPClient.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

// What one server of several asked together answered: its exchange, the periods of its verified
// certificate path (for the agreed time to be judged by), or what its exchange threw.
struct TNtsAnswer {
    TTimeExchange Exchange;
    std::vector<TCertificateValidity> Periods;
    std::exception_ptr Error;
};

class TNtsClient : public TIdUDPClient, public TTimeSource {
    Q_OBJECT

public:
    // The sessions are the client's own, or a store that several clients share (one per thread
    // when several servers are asked together).
    explicit TNtsClient(QObject* owner = nullptr, std::shared_ptr<TNtsSessionStore> sessions = nullptr);

    // The program's release, in seconds since 1970 UTC: a certificate whose period ended before it
    // is refused whatever the clock says. 0 (the default) refuses none for that reason.
    void SetReleaseUnixSeconds(std::int64_t seconds) { releaseSeconds_ = seconds; }

    // One exchange with the time server of the kept session of the request's nts:// server, or of a
    // fresh key exchange; BadServerAddress for an entry that names no host and port.
    // Authenticated only while this clock lies inside every certificate's period: a clock that is
    // behind cannot tell a current certificate from an expired one, whose key anyone may hold by
    // now. Waits at most for two name lookups, the key exchange's 5 s and the request's reply
    // time-out, twice when only an NTSN came the first time.
    TTimeExchange Exchange(const TExchangeRequest& request) override;

    // The same exchange with one server of several asked together, whose agreement is then
    // judged as a whole: this clock judges no certificate here (one whose period ended before the
    // release is still refused), and nothing is authenticated by itself. The server's own time must lie
    // inside its periods, as always. Throws as Exchange does.
    TNtsAnswer Ask(const TNtsServerAddress& server, int replyTimeoutMs);

private:
    // Whether this clock's reading judges the certificates' periods (one server), or the agreed
    // time will (one of several).
    enum class TClockRule { Judges, LeftToAgreement };

    TNtsAnswer ExchangeWithServer(const TNtsServerAddress& server, int replyTimeoutMs, TClockRule rule);
    // One authenticated request with one of the session's cookies (used once; the reply's new
    // ones are kept), judged by its certificates' periods against the clock of this moment.
    TTimeExchange ExchangeTime(TNtsSession& session, int replyTimeoutMs, TClockRule rule);

    std::shared_ptr<TNtsSessionStore> sessions_;
    std::int64_t releaseSeconds_ = 0;
};

// The NTS client component: one authenticated NTPv4 request with a cookie of a session with the
// server an nts:// entry names, and the server's time when the reply authenticates. The session
// (NtsKeyExchange) is kept in memory for the next synchronisations with that server, for an hour,
// while its cookies last and its exchanges succeed: a warm synchronisation is one round trip. A
// fresh key exchange is made without one, and (once) when only an NTSN came.
#pragma once

#include "IdSNTP/SntpPacket.h"
#include "Nts/NtsBytes.h"
#include "Nts/NtsKeyExchange.h"
#include "Nts/NtsOutcome.h"
#include "Nts/NtsServerAddress.h"
#include "Platform/Net/IdUDPClient.h"
#include "Platform/System/DateTime.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// A session serves later synchronisations for an hour at most, and while a cookie is left.
inline constexpr std::chrono::minutes NtsSessionLifetime{60};
bool NtsSessionUsable(std::chrono::steady_clock::duration age, std::size_t cookies);

class TNtsClient : public TIdUDPClient {
    Q_OBJECT

public:
    explicit TNtsClient(QObject* owner = nullptr);

    void SetServer(const TNtsServerAddress& server) { server_ = server; }
    const TNtsServerAddress& Server() const { return server_; }

    // The program's release, in seconds since 1970 UTC: a certificate whose period ended before it
    // is refused whatever the clock says. 0 (the default) refuses none for that reason.
    void SetReleaseUnixSeconds(std::int64_t seconds) { releaseSeconds_ = seconds; }

    // One exchange with the time server of the kept session, or of a fresh key exchange. Returns
    // the server's time as local time, or 0 (LastOutcome() says why). Waits at most for two name
    // lookups, the key exchange's 5 s and the reply's ReceiveTimeout, twice when only an NTSN came
    // the first time. Throws the network layer's exceptions for the lookups and the send,
    // EIdTimeZoneError, and EAbort when the abort signal ends a wait.
    TDateTime ServerTime();

    TNtsOutcome LastOutcome() const { return lastOutcome_; }
    // For Refused and for a NoReply: the header's verdict (Time otherwise).
    TSntpOutcome SntpOutcome() const { return sntpOutcome_; }
    // False for a time accepted although the clock lies before a certificate's validity: a clock
    // that is behind cannot tell a current certificate from an expired one, whose key anyone may
    // hold by now.
    bool Authenticated() const { return authenticated_; }
    // The library's or the server's words for a failure.
    const std::string& Detail() const { return detail_; }
    // The header of the authenticated reply (for its kiss code and stratum).
    const SntpPacket& LastReply() const { return lastReply_; }
    // The last request's and authenticated reply's bytes as they went over the wire.
    const TNtsBytes& LastRequestBytes() const { return requestBytes_; }
    const TNtsBytes& LastReplyBytes() const { return replyBytes_; }

    int ReplyWaitMs() const;

private:
    TDateTime Fail(TNtsOutcome outcome, const std::string& detail = {});
    // One authenticated request with one of the session's cookies (used once; the reply's new
    // ones are kept), judged by its certificates' periods against the clock of this moment.
    TDateTime ExchangeTime(TNtsSession& session);

    // The session of the server asked last, in memory only, and when its key exchange was made.
    std::optional<TNtsSession> session_;
    TNtsServerAddress sessionServer_;
    std::chrono::steady_clock::time_point sessionMade_;

    TNtsServerAddress server_;
    std::int64_t releaseSeconds_ = 0;
    TNtsOutcome lastOutcome_ = TNtsOutcome::None;
    TSntpOutcome sntpOutcome_ = TSntpOutcome::None;
    bool authenticated_ = false;
    std::string detail_;
    SntpPacket lastReply_{};
    TNtsBytes requestBytes_;
    TNtsBytes replyBytes_;
};

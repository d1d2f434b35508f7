// The NTS client component: one key exchange over TLS with the server an nts:// entry names, then
// one authenticated NTPv4 request with a cookie from it, and the server's time when the reply
// authenticates (and, when the server could not use the cookie, one fresh exchange of each). Nothing persists between synchronisations: each makes its own key exchange (one a
// week is nothing to a server), and the keys and cookies go with it.
#pragma once

#include "IdSNTP/SntpPacket.h"
#include "Nts/NtsBytes.h"
#include "Nts/NtsKeRecords.h"
#include "Nts/NtsServerAddress.h"
#include "Platform/Net/IdUDPClient.h"
#include "Platform/System/DateTime.h"

#include <cstdint>
#include <string>

class TTlsClient;

// The key exchange's request sent over an open TLS connection and the response read until it ends
// or the deadline passes (ETlsError); a stream closed early leaves it Incomplete.
TNtsKeResponse ExchangeNtsKeRecords(TTlsClient& tls, TIdDeadline deadline);

// How an NTS synchronisation's exchange ended.
enum class TNtsOutcome {
    None,                  // nothing has ended yet, or the last one raised
    Time,                  // an authenticated time (Authenticated says how far to trust it)
    KeyExchangeFailed,     // the key exchange was refused, not answered in time, or broken
    CertificateRejected,   // the certificate is not trusted, names another host, or expired before this program's release
    CertificateExpired,    // this clock lies after the end of a certificate's validity
    NoCommonAlgorithm,     // no TLS 1.3, ntske/1, NTPv4 or AES-SIV-CMAC-256 in common
    AuthenticationFailed,  // replies with our identifier came, none authenticated
    CookieRefused,         // only NTSN came, after a fresh key exchange too: the server could not use the cookie
    OutsideCertificate,    // the authenticated time lies outside a certificate's validity
    Refused,               // authenticated, but the header's own checks refused it: SntpOutcome says why
};

class TNtsClient : public TIdUDPClient {
    Q_OBJECT

public:
    // The connection, the handshake and the key exchange's records together.
    static constexpr int KeyExchangeTimeoutMs = 5000;

    explicit TNtsClient(QObject* owner = nullptr);

    void SetServer(const TNtsServerAddress& server) { server_ = server; }
    const TNtsServerAddress& Server() const { return server_; }

    // The program's release, in seconds since 1970 UTC: a certificate whose period ended before it
    // is refused whatever the clock says. 0 (the default) refuses none for that reason.
    void SetReleaseUnixSeconds(std::int64_t seconds) { releaseSeconds_ = seconds; }

    // One key exchange and one exchange with the time server it names. Returns the server's time
    // as local time, or 0 (LastOutcome() says why). Waits at most for two name lookups, the key
    // exchange's 5 s and the reply's ReceiveTimeout, twice when only an NTSN came the first time. Throws the network layer's exceptions for the
    // lookups and the send, EIdTimeZoneError, and EAbort when the abort signal ends a wait.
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
    struct TKeys;
    TDateTime Fail(TNtsOutcome outcome, const std::string& detail = {});
    bool Refuse(TNtsOutcome outcome, const std::string& detail = {});
    bool ExchangeKeys(const std::vector<TIdPeer>& peers, TKeys& keys);
    TDateTime ExchangeTime(const TKeys& keys);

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

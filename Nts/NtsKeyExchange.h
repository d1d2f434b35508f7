// The NTS key exchange (RFC 8915, section 4): a TLS 1.3 connection to the key-exchange server, its
// certificate path verified, the records exchanged and the keys exported. What it yields is a
// session, which the time exchange uses.
#pragma once

#include "IdSNTP/IdSNTP.h"
#include "Nts/CertificateValidity.h"
#include "Nts/NtsBytes.h"
#include "Nts/NtsKeRecords.h"
#include "Nts/NtsOutcome.h"
#include "Nts/NtsPacket.h"
#include "Nts/NtsServerAddress.h"
#include "Platform/Net/IdPeer.h"
#include "Platform/Net/SocketAddress.h"
#include "Platform/System/AbortSignal.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TTlsClient;

// What one key exchange gave: the two directions' keys (inside their ciphers, whose state GnuTLS
// wipes when they go), the cookies, the time server, and the validity periods of the verified
// certificate path, which every time exchange judges against the clock of its own moment. Held in
// memory only.
struct TNtsSession {
    std::unique_ptr<TNtsAead> ClientToServer;
    std::unique_ptr<TNtsAead> ServerToClient;
    std::vector<TNtsBytes> Cookies;
    QString Host;
    int Port = TIdSNTP::NtpPort;
    std::vector<TCertificateValidity> Periods;
};

struct TNtsKeyExchangeResult {
    // None when a session was made; otherwise KeyExchangeFailed, CertificateRejected or
    // NoCommonAlgorithm.
    TNtsOutcome Outcome = TNtsOutcome::None;
    std::string Detail;  // the library's or the server's words for a failure
    std::optional<TNtsSession> Session;
};

// The connection, the handshake and the records together.
inline constexpr int NtsKeyExchangeTimeoutMs = 5000;

// One key exchange with the first of `peers` that takes the connection, for `server`, within
// NtsKeyExchangeTimeoutMs. Nothing is sent to a server whose certificate fails. Throws EAbort when
// `abort` ends a wait.
TNtsKeyExchangeResult ExchangeNtsKeys(const std::vector<TIdPeer>& peers, const TNtsServerAddress& server,
                                      const TAbortSignal* abort);

// The key exchange's request sent over an open TLS connection and the response read until it ends
// or the deadline passes (ETlsError); a stream closed early leaves it Incomplete.
TNtsKeResponse ExchangeNtsKeRecords(TTlsClient& tls, TIdDeadline deadline);

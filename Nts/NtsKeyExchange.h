// The NTS key exchange (RFC 8915, section 4): a TLS 1.3 connection to the key-exchange server, its
// certificate path verified, the records exchanged and the keys exported. What it yields is a
// session (NtsSession.h), which the time exchanges use.
#pragma once

#include "IdSNTP/TimeExchange.h"
#include "Nts/NtsKeRecords.h"
#include "Nts/NtsSession.h"
#include "Nts/NtsServerAddress.h"
#include "Platform/Net/IdPeer.h"
#include "Platform/Net/SocketWait.h"
#include "Platform/System/AbortSignal.h"

#include <optional>
#include <string>
#include <vector>

class TTlsClient;

struct TNtsKeyExchangeResult {
    // Without a session: KeyExchangeFailed, CertificateRejected or NoCommonAlgorithm.
    TExchangeOutcome Outcome = TExchangeOutcome::KeyExchangeFailed;
    std::string Detail;  // the library's or the server's words for a failure
    std::optional<TNtsSession> Session;
};

// The connection, the handshake and the records together.
inline constexpr int NtsKeyExchangeTimeoutMs = 5000;

// One key exchange with `server` at `peers` (tried as Happy Eyeballs has it; the first that takes
// the connection is the one), within NtsKeyExchangeTimeoutMs. Nothing is sent to a server whose certificate fails. Throws EAbort when
// `abort` ends a wait.
TNtsKeyExchangeResult ExchangeNtsKeys(const std::vector<TIdPeer>& peers, const TNtsServerAddress& server,
                                      const TAbortSignal* abort);

// The key exchange's request sent over an open TLS connection and the response read until it ends
// or the deadline passes (ETlsError); a stream closed early leaves it Incomplete.
TNtsKeResponse ExchangeNtsKeRecords(TTlsClient& tls, TIdDeadline deadline);

/*
 * Runs one key exchange over TLS and turns it into a session that time requests can use. A single
 * deadline covers the connection, the certificate check and the records, so a slow step leaves
 * less time for the next. The session is filled in as the steps succeed: first the certificate
 * periods, then the two keys, the cookies and the time server's address. TLS errors and refused
 * responses come back as a result without a session.
 */
#include "Nts/NtsKeyExchange.h"

#include "Platform/Net/AesSivCmac256.h"
#include "Platform/Net/TlsClient.h"
#include "Platform/System/WipedBytes.h"

#include <chrono>
#include <utility>

namespace {

class TSivKey : public TNtsAead {
public:
    explicit TSivKey(TIdByteSpan key) : cipher_(key) {}
    TIdBytes Seal(TIdByteSpan nonce, TIdByteSpan associated, TIdByteSpan plaintext) const override
    {
        return cipher_.Seal(nonce, associated, plaintext);
    }
    std::optional<TIdBytes> Open(TIdByteSpan nonce, TIdByteSpan associated, TIdByteSpan ciphertext) const override
    {
        return cipher_.Open(nonce, associated, ciphertext);
    }

private:
    TAesSivCmac256 cipher_;
};

TNtsKeyExchangeResult Failed(TExchangeOutcome outcome, std::string detail)
{
    return {outcome, std::move(detail), std::nullopt};
}

// One direction's key, exported into bytes that are wiped once the cipher holds it.
std::unique_ptr<TNtsAead> ExportedKey(const TTlsClient& tls, TNtsKeyDirection direction)
{
    TWipedBytes<TAesSivCmac256::KeySize> key;
    tls.ExportKey(NtsKe::ExporterLabel, NtsExporterContext(direction), key.Span());
    return std::make_unique<TSivKey>(key.Span());
}

}  // namespace

// Feeds whatever pieces arrive to the reader until it reaches a decision. An empty read ends the
// loop early, and the response then still says Incomplete, which ExchangeNtsKeys reports as
// KeyExchangeFailed.
TNtsKeResponse ExchangeNtsKeRecords(TTlsClient& tls, TIdDeadline deadline)
{
    tls.Send(BuildNtsKeRequest(), deadline);
    TNtsKeReader reader;
    TNtsKeOutcome outcome = TNtsKeOutcome::Incomplete;
    while (outcome == TNtsKeOutcome::Incomplete) {
        const TIdBytes more = tls.Receive(deadline);
        if (more.empty())
            break;
        outcome = reader.Feed(more);
    }
    return reader.Response();
}

TNtsKeyExchangeResult ExchangeNtsKeys(const std::vector<TIdPeer>& peers, const TNtsServerAddress& server,
                                      const TAbortSignal* abort)
{
    try {
        TTlsClient tls(abort);
        const TIdDeadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(NtsKeyExchangeTimeoutMs);
        const TIdPeer connected = tls.Connect(peers, server.Host.toStdString(), NtsKe::Alpn, deadline);

        // Nothing is sent to a server whose certificate fails; its periods are the time
        // exchange's to judge.
        const TTlsPeerCheck check = tls.CheckPeer();
        if (!check.Trusted)
            return Failed(TExchangeOutcome::CertificateRejected, check.Problem);
        TNtsSession session;
        for (const TIdBytes& der : check.Path) {
            const std::optional<TCertificateValidity> period = ReadCertificateValidity(der);
            if (!period)
                return Failed(TExchangeOutcome::CertificateRejected, "a certificate's validity cannot be read");
            session.Periods.push_back(*period);
        }

        TNtsKeResponse response = ExchangeNtsKeRecords(tls, deadline);
        switch (response.Outcome) {
        case TNtsKeOutcome::Agreed:
            break;
        case TNtsKeOutcome::NoCommonProtocol:
        case TNtsKeOutcome::NoCommonAlgorithm:
            return Failed(TExchangeOutcome::NoCommonAlgorithm, NtsKeOutcomeText(response));
        default:
            return Failed(TExchangeOutcome::KeyExchangeFailed, NtsKeOutcomeText(response));
        }
        // Exported only once the outcome is Agreed, because the exporter context always names
        // NTPv4 and AES-SIV-CMAC-256.
        session.ClientToServer = ExportedKey(tls, TNtsKeyDirection::ClientToServer);
        session.ServerToClient = ExportedKey(tls, TNtsKeyDirection::ServerToClient);
        session.Cookies = std::move(response.Cookies);
        session.Host = response.Server.empty() ? server.Host : QString::fromStdString(response.Server);
        session.Port = response.Port.value_or(session.Port);
        // With no server named, time requests go to the address that took the TLS connection, with
        // only its port changed: connected on 4460 and given a Port record of 1123, the session's
        // address gets 1123. When a server is named, that address belongs to another host and is
        // not used.
        if (response.Server.empty()) {
            session.Address = connected;
            session.Address->Port = static_cast<std::uint16_t>(session.Port);
        }
        session.Made = std::chrono::steady_clock::now();
        return {TExchangeOutcome::Time, {}, std::move(session)};
    } catch (const ETlsError& error) {
        // No shared application protocol counts as nothing in common, like a response that chose
        // another algorithm. Exceptions other than ETlsError, such as an abort, pass through to
        // the caller.
        const bool noCommon = error.Failure() == TTlsFailure::NoCommonProtocol;
        return Failed(noCommon ? TExchangeOutcome::NoCommonAlgorithm : TExchangeOutcome::KeyExchangeFailed, error.Message());
    }
}

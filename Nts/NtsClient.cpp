#include "Nts/NtsClient.h"

#include "IdSNTP/IdSNTP.h"
#include "IdSNTP/NtpTimestamp.h"
#include "Nts/CertificateValidity.h"
#include "Nts/NtsKeRecords.h"
#include "Nts/NtsPacket.h"
#include "Platform/Net/AesSivCmac256.h"
#include "Platform/Net/IdStack.h"
#include "Platform/Net/TlsClient.h"
#include "Platform/System/RandomBytes.h"
#include "Platform/System/WholeNumber.h"
#include "Platform/System/WipedBytes.h"

#include <chrono>
#include <memory>
#include <utility>

namespace {

constexpr double SecondsPerDay = 86'400.0;

// The receive buffer: an NTS reply with a few cookies is a few hundred bytes.
constexpr int ReplyBufferSize = 4096;

class TSivKey : public TNtsAead {
public:
    explicit TSivKey(TNtsByteSpan key) : cipher_(key) {}
    TNtsBytes Seal(TNtsByteSpan nonce, TNtsByteSpan associated, TNtsByteSpan plaintext) const override
    {
        return cipher_.Seal(nonce, associated, plaintext);
    }
    std::optional<TNtsBytes> Open(TNtsByteSpan nonce, TNtsByteSpan associated, TNtsByteSpan ciphertext) const override
    {
        return cipher_.Open(nonce, associated, ciphertext);
    }

private:
    TAesSivCmac256 cipher_;
};

// Seconds since 1970 in UTC: the clock's local time with the zone's bias.
std::int64_t UnixSecondsOfLocal(TDateTime local)
{
    return FloorToInt64((local + UtcBiasDays() - UnixEpochDateTime) * SecondsPerDay);
}

TNtsOutcome OutcomeOf(TTlsFailure failure)
{
    return failure == TTlsFailure::NoCommonProtocol ? TNtsOutcome::NoCommonAlgorithm : TNtsOutcome::KeyExchangeFailed;
}

}  // namespace

TNtsKeResponse ExchangeNtsKeRecords(TTlsClient& tls, TIdDeadline deadline)
{
    tls.Send(BuildNtsKeRequest(), deadline);
    TNtsKeReader reader;
    TNtsKeOutcome outcome = TNtsKeOutcome::Incomplete;
    while (outcome == TNtsKeOutcome::Incomplete) {
        const std::vector<std::uint8_t> more = tls.Receive(deadline);
        if (more.empty())
            break;
        outcome = reader.Feed(more);
    }
    return reader.Response();
}

// What the key exchange gave: the two keys, the cookies, the time server, and the verified path's
// validity periods, which the clock may lie before.
struct TNtsClient::TKeys {
    std::unique_ptr<TSivKey> ClientToServer;
    std::unique_ptr<TSivKey> ServerToClient;
    std::vector<TNtsBytes> Cookies;
    QString Host;
    int Port = TIdSNTP::NtpPort;
    std::vector<TCertificateValidity> Periods;
    bool ClockInsideEveryPeriod = false;
};

TNtsClient::TNtsClient(QObject* owner) : TIdUDPClient(owner)
{
    SetReceiveTimeout(TIdSNTP::ReplyTimeoutMs);
}

int TNtsClient::ReplyWaitMs() const
{
    return ReceiveTimeout() > 0 ? ReceiveTimeout() : TIdSNTP::ReplyTimeoutMs;
}

TDateTime TNtsClient::Fail(TNtsOutcome outcome, const std::string& detail)
{
    lastOutcome_ = outcome;
    detail_ = detail;
    return 0;
}

bool TNtsClient::Refuse(TNtsOutcome outcome, const std::string& detail)
{
    Fail(outcome, detail);
    return false;
}

TDateTime TNtsClient::ServerTime()
{
    lastOutcome_ = TNtsOutcome::None;
    sntpOutcome_ = TSntpOutcome::None;
    authenticated_ = false;
    detail_.clear();
    requestBytes_.clear();
    replyBytes_.clear();

    std::vector<TIdPeer> peers = TIdStack::Resolve(server_.Host, AbortSignal());
    for (TIdPeer& peer : peers)
        peer.Port = static_cast<std::uint16_t>(server_.Port);

    // RFC 8915, 5.7: a server that cannot use the cookie says NTSN. Anyone on the path can say it
    // too, so it ends no wait; if nothing else came, one fresh key exchange and one request more.
    for (int attempt = 0;; ++attempt) {
        TKeys keys;
        if (!ExchangeKeys(peers, keys))
            return 0;
        const TDateTime time = ExchangeTime(keys);
        if (lastOutcome_ != TNtsOutcome::CookieRefused || attempt == 1)
            return time;
    }
}

// The key exchange with the first of `peers` that takes the connection: false when it failed
// (LastOutcome() says why), otherwise `keys` holds what it gave.
bool TNtsClient::ExchangeKeys(const std::vector<TIdPeer>& peers, TKeys& keys)
{
    try {
        TTlsClient tls(AbortSignal());
        const TIdDeadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(KeyExchangeTimeoutMs);
        tls.Connect(peers, server_.Host.toStdString(), NtsKe::Alpn, deadline);

        // Nothing is sent to a server whose certificate fails; its periods are judged below.
        const TTlsPeerCheck check = tls.CheckPeer();
        if (!check.Trusted)
            return Refuse(TNtsOutcome::CertificateRejected, check.Problem);
        for (const std::vector<std::uint8_t>& der : check.Path) {
            const std::optional<TCertificateValidity> period = ReadCertificateValidity(der);
            if (!period)
                return Refuse(TNtsOutcome::CertificateRejected, "a certificate's validity cannot be read");
            keys.Periods.push_back(*period);
        }
        switch (JudgeClock(keys.Periods, UnixSecondsOfLocal(Now()), releaseSeconds_)) {
        case TClockAgainstPeriods::EndedBeforeRelease:
            return Refuse(TNtsOutcome::CertificateRejected, "expired before this program was released");
        case TClockAgainstPeriods::After:
            // Going back into an expired certificate's period is exactly what a stolen old key
            // would ask of this clock.
            return Refuse(TNtsOutcome::CertificateExpired);
        case TClockAgainstPeriods::Before:
            keys.ClockInsideEveryPeriod = false;
            break;
        case TClockAgainstPeriods::Inside:
            keys.ClockInsideEveryPeriod = true;
            break;
        }

        TNtsKeResponse response = ExchangeNtsKeRecords(tls, deadline);
        switch (response.Outcome) {
        case TNtsKeOutcome::Agreed:
            break;
        case TNtsKeOutcome::NoCommonProtocol:
        case TNtsKeOutcome::NoCommonAlgorithm:
            return Refuse(TNtsOutcome::NoCommonAlgorithm, NtsKeOutcomeText(response));
        default:
            return Refuse(TNtsOutcome::KeyExchangeFailed, NtsKeOutcomeText(response));
        }
        // The exported keys live only here and in the ciphers' own state, which GnuTLS wipes
        // when the ciphers go; this copy is wiped when it goes out of scope.
        TWipedBytes<TAesSivCmac256::KeySize> key;
        tls.ExportKey(NtsKe::ExporterLabel, NtsExporterContext(TNtsKeyDirection::ClientToServer), key.Span());
        keys.ClientToServer = std::make_unique<TSivKey>(key.Span());
        tls.ExportKey(NtsKe::ExporterLabel, NtsExporterContext(TNtsKeyDirection::ServerToClient), key.Span());
        keys.ServerToClient = std::make_unique<TSivKey>(key.Span());
        keys.Cookies = std::move(response.Cookies);
        keys.Host = response.Server.empty() ? server_.Host : QString::fromStdString(response.Server);
        keys.Port = response.Port.value_or(TIdSNTP::NtpPort);
    } catch (const ETlsError& error) {
        return Refuse(OutcomeOf(error.Failure()), error.Message());
    }
    return true;
}

TDateTime TNtsClient::ExchangeTime(const TKeys& keys)
{
    SetHost(keys.Host);
    SetPort(keys.Port);
    const TNtsBytes uniqueId = RandomBytes(NtsUniqueIdSize);
    // A random transmit time: the server echoes it, and it tells an observer nothing of our clock.
    const TNtsBytes transmitBytes = RandomBytes(8);
    const TNtpTimestamp transmit{ReadUint32(transmitBytes, 0), ReadUint32(transmitBytes, 4)};
    requestBytes_ = BuildNtsRequest(transmit, uniqueId, keys.Cookies.front(), RandomBytes(NtsNonceSize), *keys.ClientToServer);
    const SntpPacket requestHeader = NtsRequestHeader(requestBytes_);

    SetBufferSize(ReplyBufferSize);
    DiscardPending();
    SendBuffer(requestBytes_);

    const TIdDeadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ReplyWaitMs());
    bool forged = false;
    bool refused = false;
    for (;;) {
        std::optional<TIdBytes> datagram;
        try {
            datagram = ReceiveBuffer(deadline);
        } catch (const EIdSocketError& error) {
            if (error.LastError() != Id_WSAEMSGSIZE)
                throw;
            continue;  // too long for any reply of ours: dropped like any other stranger's datagram
        }
        if (!datagram) {
            if (forged)
                return Fail(TNtsOutcome::AuthenticationFailed);
            if (refused)
                return Fail(TNtsOutcome::CookieRefused, "NTSN");
            sntpOutcome_ = TSntpOutcome::NoReply;
            return Fail(TNtsOutcome::Refused);
        }
        const TNtsReply reply = ReadNtsReply(*datagram, requestHeader, uniqueId, *keys.ServerToClient);
        switch (reply.Kind) {
        case TNtsReplyKind::NotOurs:
        case TNtsReplyKind::Unauthenticated:
            continue;  // anyone could have sent it: the wait goes on
        case TNtsReplyKind::AuthenticationFailed:
            forged = true;  // remembered, in case no authentic reply follows
            continue;
        case TNtsReplyKind::CookieRefused:
            refused = true;  // unauthenticated: the wait goes on for an authentic reply
            continue;
        case TNtsReplyKind::Authentic:
            break;
        }
        // New cookies in reply.Cookies are not kept: the next synchronisation makes its own exchange.
        lastReply_ = reply.Header;
        replyBytes_ = *datagram;
        sntpOutcome_ = JudgeSntpReply(reply.Header);
        if (sntpOutcome_ != TSntpOutcome::Time)
            return Fail(TNtsOutcome::Refused);
        const TNtpTimestamp time = ReadTimestamp(reply.Header, SntpField::TransmitTimestamp);
        // Whatever the clock says, no authenticated time outside the certificates' periods.
        if (!EveryPeriodCovers(keys.Periods, NtpToUnixSeconds(time)))
            return Fail(TNtsOutcome::OutsideCertificate);
        authenticated_ = keys.ClockInsideEveryPeriod;
        lastOutcome_ = TNtsOutcome::Time;
        return NtpToLocalTime(time.Seconds, time.Fraction);
    }
}

#include "Nts/NtsClient.h"

#include "IdSNTP/ClockOffset.h"
#include "IdSNTP/IdSNTP.h"
#include "IdSNTP/NtpTimestamp.h"
#include "Nts/CertificateValidity.h"
#include "Nts/NtsKeyExchange.h"
#include "Nts/NtsPacket.h"
#include "Platform/Net/IdStack.h"
#include "Platform/System/LocalTime.h"
#include "Platform/System/RandomBytes.h"

#include <QString>

#include <chrono>

namespace {

// The receive buffer: an NTS reply with a few cookies is a few hundred bytes.
constexpr int ReplyBufferSize = 4096;

TTimeExchange Ended(TExchangeOutcome outcome, std::string detail = {})
{
    TTimeExchange exchange;
    exchange.Outcome = outcome;
    exchange.Detail = std::move(detail);
    return exchange;
}

// The server answered with a reply it authenticated, whether it gave a time or not: the session
// serves on.
bool Answered(TExchangeOutcome outcome)
{
    switch (outcome) {
    case TExchangeOutcome::Time:
    case TExchangeOutcome::LeapAlarm:
    case TExchangeOutcome::KissOfDeath:
    case TExchangeOutcome::StratumTooHigh:
    case TExchangeOutcome::NoTransmitTime:
    case TExchangeOutcome::ImpossibleTimes:
    case TExchangeOutcome::BoundTooLarge:
        return true;
    default:
        return false;
    }
}

}  // namespace

TNtsClient::TNtsClient(QObject* owner) : TIdUDPClient(owner)
{
    SetReceiveTimeout(TIdSNTP::ReplyTimeoutMs);
}

TTimeExchange TNtsClient::Exchange()
{
    std::optional<TNtsSession> session = sessions_.Take(server_);
    // RFC 8915, 5.7: a server that cannot use the cookie says NTSN. Anyone on the path can say it
    // too, so it ends no wait; if nothing else came, one fresh key exchange and one request more.
    for (int attempt = 0;; ++attempt) {
        if (!session) {
            std::vector<TIdPeer> peers = TIdStack::Resolve(server_.Host, AbortSignal());
            for (TIdPeer& peer : peers)
                peer.Port = static_cast<std::uint16_t>(server_.Port);
            TNtsKeyExchangeResult keys = ExchangeNtsKeys(peers, server_, AbortSignal());
            if (!keys.Session) {
                TTimeExchange failed = Ended(keys.Outcome, std::move(keys.Detail));
                failed.Server = server_.Host.toStdString();
                return failed;
            }
            session = std::move(keys.Session);
        }
        TTimeExchange exchange = ExchangeTime(*session);
        if (Answered(exchange.Outcome))
            sessions_.Keep(server_, std::move(*session));
        if (exchange.Outcome != TExchangeOutcome::CookieRefused || attempt == 1)
            return exchange;
        session.reset();
    }
}

TTimeExchange TNtsClient::ExchangeTime(TNtsSession& session)
{
    // The certificates' periods against the clock of this moment.
    const TUtcTime now = ReadUtcClock();
    bool clockInsideEveryPeriod = false;
    switch (JudgeClock(session.Periods, std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count(), releaseSeconds_)) {
    case TClockAgainstPeriods::EndedBeforeRelease:
        return Ended(TExchangeOutcome::CertificateRejected, "expired before this program was released");
    case TClockAgainstPeriods::After:
        // Going back into an expired certificate's period is exactly what a stolen old key would
        // ask of this clock.
        return Ended(TExchangeOutcome::CertificateExpired);
    case TClockAgainstPeriods::Before:
        break;
    case TClockAgainstPeriods::Inside:
        clockInsideEveryPeriod = true;
        break;
    }

    SetHost(session.Host);
    SetPort(session.Port);
    const TNtsBytes uniqueId = RandomBytes(NtsUniqueIdSize);
    // A random transmit time: the server echoes it, and it tells an observer nothing of our clock.
    const TNtsBytes transmitBytes = RandomBytes(8);
    const TNtpTimestamp transmit{ReadUint32(transmitBytes, 0), ReadUint32(transmitBytes, 4)};
    // Each cookie once: a second use would let an observer link the two requests.
    const TNtsBytes cookie = std::move(session.Cookies.front());
    session.Cookies.erase(session.Cookies.begin());
    const TNtsBytes request = BuildNtsRequest(transmit, uniqueId, cookie, RandomBytes(NtsNonceSize), *session.ClientToServer,
                                              NtsPlaceholderCount(session.Cookies.size(), cookie.size()));
    const SntpPacket requestHeader = NtsRequestHeader(request);

    SetBufferSize(ReplyBufferSize);
    DiscardPending();
    const TUtcTime originate = ReadUtcClock();
    SendBuffer(request);

    const TIdDeadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ReplyWaitMs(*this));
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
            TTimeExchange ended = forged ? Ended(TExchangeOutcome::AuthenticationFailed)
                : refused                ? Ended(TExchangeOutcome::CookieRefused, "NTSN")
                                         : Ended(TExchangeOutcome::NoReply, QString::number(ReplyWaitMs(*this) / 1000.0).toStdString());
            ended.Server = session.Host.toStdString();
            ended.Times.Originate = originate;
            return ended;
        }
        const TNtsReply reply = ReadNtsReply(*datagram, requestHeader, uniqueId, *session.ServerToClient);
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
        TTimeExchange exchange = ReadSntpReply(reply.Header, originate, ReadUtcClock());
        exchange.Server = session.Host.toStdString();
        for (const TNtsBytes& fresh : reply.Cookies) {
            if (session.Cookies.size() < NtsMaxCookies)
                session.Cookies.push_back(fresh);
        }
        if (!exchange.GaveTime())
            return exchange;
        const TOffsetEstimate estimate = EstimateOffset(exchange.Times, ReadServerClock(reply.Header));
        switch (estimate.Refusal) {
        case TOffsetRefusal::None:
            break;
        case TOffsetRefusal::ServerTimesReversed:
            exchange.Outcome = TExchangeOutcome::ImpossibleTimes;
            exchange.Detail = "the server sent its reply before it received the request";
            return exchange;
        case TOffsetRefusal::NegativeDelay:
            exchange.Outcome = TExchangeOutcome::ImpossibleTimes;
            exchange.Detail = "the server held the request longer than the round trip took";
            return exchange;
        case TOffsetRefusal::BoundTooLarge:
            exchange.Outcome = TExchangeOutcome::BoundTooLarge;
            exchange.Offset = estimate.Value;
            return exchange;
        }
        exchange.Offset = estimate.Value;
        // Whatever the clock says, no authenticated time outside the certificates' periods. The
        // release date is the synchronisation's to judge, for every source alike.
        if (JudgeTime(exchange.ServerTime(), session.Periods, releaseSeconds_) == TTimeAgainstDates::OutsidePeriods) {
            exchange.Outcome = TExchangeOutcome::OutsideCertificate;
            return exchange;
        }
        exchange.Authenticated = clockInsideEveryPeriod;
        return exchange;
    }
}

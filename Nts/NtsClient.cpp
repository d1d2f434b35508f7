#include "Nts/NtsClient.h"

#include "IdSNTP/IdSNTP.h"
#include "IdSNTP/NtpTimestamp.h"
#include "Nts/CertificateValidity.h"
#include "Nts/NtsPacket.h"
#include "Platform/Net/IdStack.h"
#include "Platform/System/RandomBytes.h"
#include "Platform/System/WholeNumber.h"

#include <chrono>

namespace {

constexpr double SecondsPerDay = 86'400.0;

// The receive buffer: an NTS reply with a few cookies is a few hundred bytes.
constexpr int ReplyBufferSize = 4096;

// Seconds since 1970 in UTC: the clock's local time with the zone's bias.
std::int64_t UnixSecondsOfLocal(TDateTime local)
{
    return FloorToInt64((local + UtcBiasDays() - UnixEpochDateTime) * SecondsPerDay);
}

}  // namespace

bool NtsSessionUsable(std::chrono::steady_clock::duration age, std::size_t cookies)
{
    return age >= std::chrono::steady_clock::duration::zero() && age < NtsSessionLifetime && cookies > 0;
}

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

TDateTime TNtsClient::ServerTime()
{
    lastOutcome_ = TNtsOutcome::None;
    sntpOutcome_ = TSntpOutcome::None;
    authenticated_ = false;
    detail_.clear();
    requestBytes_.clear();
    replyBytes_.clear();

    if (session_ && (sessionServer_ != server_ || !NtsSessionUsable(std::chrono::steady_clock::now() - sessionMade_, session_->Cookies.size())))
        session_.reset();

    // RFC 8915, 5.7: a server that cannot use the cookie says NTSN. Anyone on the path can say it
    // too, so it ends no wait; if nothing else came, one fresh key exchange and one request more.
    for (int attempt = 0;; ++attempt) {
        if (!session_) {
            std::vector<TIdPeer> peers = TIdStack::Resolve(server_.Host, AbortSignal());
            for (TIdPeer& peer : peers)
                peer.Port = static_cast<std::uint16_t>(server_.Port);
            TNtsKeyExchangeResult exchange = ExchangeNtsKeys(peers, server_, AbortSignal());
            if (!exchange.Session)
                return Fail(exchange.Outcome, exchange.Detail);
            session_ = std::move(exchange.Session);
            sessionServer_ = server_;
            sessionMade_ = std::chrono::steady_clock::now();
        }
        const TDateTime time = ExchangeTime(*session_);
        // An answer the server authenticated keeps the session; anything else (an NTSN, a forged
        // or missing reply, dates that do not fit) makes the next exchange a fresh key exchange.
        const bool answered = lastOutcome_ == TNtsOutcome::Time
            || (lastOutcome_ == TNtsOutcome::Refused && sntpOutcome_ != TSntpOutcome::NoReply);
        if (!answered)
            session_.reset();
        if (lastOutcome_ != TNtsOutcome::CookieRefused || attempt == 1)
            return time;
    }
}

TDateTime TNtsClient::ExchangeTime(TNtsSession& session)
{
    // The certificates' periods against the clock of this moment.
    bool clockInsideEveryPeriod = false;
    switch (JudgeClock(session.Periods, UnixSecondsOfLocal(Now()), releaseSeconds_)) {
    case TClockAgainstPeriods::EndedBeforeRelease:
        return Fail(TNtsOutcome::CertificateRejected, "expired before this program was released");
    case TClockAgainstPeriods::After:
        // Going back into an expired certificate's period is exactly what a stolen old key would
        // ask of this clock.
        return Fail(TNtsOutcome::CertificateExpired);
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
    requestBytes_ = BuildNtsRequest(transmit, uniqueId, cookie, RandomBytes(NtsNonceSize), *session.ClientToServer,
                                    NtsPlaceholderCount(session.Cookies.size(), cookie.size()));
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
        for (const TNtsBytes& fresh : reply.Cookies) {
            if (session.Cookies.size() < NtsMaxCookies)
                session.Cookies.push_back(fresh);
        }
        lastReply_ = reply.Header;
        replyBytes_ = *datagram;
        sntpOutcome_ = JudgeSntpReply(reply.Header);
        if (sntpOutcome_ != TSntpOutcome::Time)
            return Fail(TNtsOutcome::Refused);
        const TNtpTimestamp time = ReadTimestamp(reply.Header, SntpField::TransmitTimestamp);
        // Whatever the clock says, no authenticated time outside the certificates' periods.
        if (!EveryPeriodCovers(session.Periods, NtpToUnixSeconds(time)))
            return Fail(TNtsOutcome::OutsideCertificate);
        authenticated_ = clockInsideEveryPeriod;
        lastOutcome_ = TNtsOutcome::Time;
        return NtpToLocalTime(time.Seconds, time.Fraction);
    }
}

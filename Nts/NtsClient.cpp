#include "Nts/NtsClient.h"

#include "IdSNTP/ClockOffset.h"
#include "IdSNTP/SntpPacket.h"
#include "IdSNTP/NtpTimestamp.h"
#include "Nts/CertificateValidity.h"
#include "Nts/NtsKeyExchange.h"
#include "Nts/NtsPacket.h"
#include "Platform/System/ClockSeam.h"
#include "Platform/Net/RandomBytes.h"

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

// The requests of one time exchange, one for each address asked, each with a cookie of the
// session's, an identifier, a nonce and a transmit time of its own, and this clock's reading of
// the moment before it goes (T1); and the first datagram that authenticates as a reply to one.
class TNtsRequests : public TIdRequester {
public:
    struct TSent {
        TIdBytes UniqueId;
        SntpPacket Header;
        TUtcTime Originate;
    };

    explicit TNtsRequests(TNtsSession& session) : session_(session) {}

    // One cookie for each address asked: with none left, no further address is.
    std::optional<TIdBytes> Request(std::size_t) override
    {
        if (session_.Cookies.empty())
            return std::nullopt;
        const TIdBytes uniqueId = RandomBytes(NtsUniqueIdSize);
        // A random transmit time: the server echoes it, and it tells an observer nothing of our clock.
        const TIdBytes transmitBytes = RandomBytes(8);
        const TNtpTimestamp transmit{ReadUint32(transmitBytes, 0), ReadUint32(transmitBytes, 4)};
        // Each cookie once: a second use would let an observer link the two requests.
        const TIdBytes cookie = std::move(session_.Cookies.front());
        session_.Cookies.erase(session_.Cookies.begin());
        TIdBytes request = BuildNtsRequest(transmit, uniqueId, cookie, RandomBytes(NtsNonceSize), *session_.ClientToServer,
                                            NtsPlaceholderCount(session_.Cookies.size(), cookie.size()));
        sent_.push_back({uniqueId, NtsRequestHeader(request), ReadUtcClock()});
        return request;
    }

    bool Answers(const TIdDatagram& datagram) override
    {
        if (datagram.Length > datagram.Bytes.size())
            return false;  // too long for any reply of ours: dropped like any other stranger's datagram
        const TSent& sent = sent_[datagram.Attempt];
        TNtsReply reply = ReadNtsReply(datagram.Bytes, sent.Header, sent.UniqueId, *session_.ServerToClient);
        switch (reply.Kind) {
        case TNtsReplyKind::NotOurs:
        case TNtsReplyKind::Unauthenticated:
            return false;  // anyone could have sent it: the wait goes on
        case TNtsReplyKind::AuthenticationFailed:
            forged_ = true;  // remembered, in case no authentic reply follows
            return false;
        case TNtsReplyKind::CookieRefused:
            refused_ = true;  // unauthenticated: the wait goes on for an authentic reply
            return false;
        case TNtsReplyKind::Authentic:
            break;
        }
        reply_ = std::move(reply);
        answered_ = datagram.Attempt;
        received_ = datagram.Received;
        return true;
    }

    // The request the authentic reply answered; none without one.
    const TSent* Answered() const { return answered_ ? &sent_[*answered_] : nullptr; }
    const TNtsReply& Reply() const { return reply_; }
    TUtcTime Received() const { return received_; }
    bool Forged() const { return forged_; }
    bool Refused() const { return refused_; }

private:
    TNtsSession& session_;
    std::vector<TSent> sent_;
    TNtsReply reply_;
    std::optional<std::size_t> answered_;
    TUtcTime received_{};
    bool forged_ = false;
    bool refused_ = false;
};

}  // namespace

TNtsClient::TNtsClient(QObject* owner, std::shared_ptr<TNtsSessionStore> sessions)
    : TIdUDPClient(owner), sessions_(sessions ? std::move(sessions) : std::make_shared<TNtsSessionStore>())
{
}

TTimeExchange TNtsClient::Exchange(const TExchangeRequest& request)
{
    const std::optional<TNtsServerAddress> server = ParseNtsServer(request.Server);
    if (!server)
        return Ended(TExchangeOutcome::BadServerAddress);
    return ExchangeWithServer(*server, request.ReplyTimeoutMs, TClockRule::Judges).Exchange;
}

TNtsAnswer TNtsClient::Ask(const TNtsServerAddress& server, int replyTimeoutMs)
{
    return ExchangeWithServer(server, replyTimeoutMs, TClockRule::LeftToAgreement);
}

TNtsAnswer TNtsClient::ExchangeWithServer(const TNtsServerAddress& server, int replyTimeoutMs, TClockRule rule)
{
    std::optional<TNtsSession> session = sessions_->Take(server);
    // RFC 8915, 5.7: a server that cannot use the cookie says NTSN. Anyone on the path can say it
    // too, so it ends no wait; if nothing else came, one fresh key exchange and one request more.
    for (int attempt = 0;; ++attempt) {
        if (!session) {
            TNtsKeyExchangeResult keys = ExchangeNtsKeys(AddressesOf(server.Host, server.Port), server, AbortSignal());
            if (!keys.Session) {
                TNtsAnswer failed;
                failed.Exchange = Ended(keys.Outcome, std::move(keys.Detail));
                failed.Exchange.Server = server.Host.toStdString();
                return failed;
            }
            session = std::move(keys.Session);
        }
        TNtsAnswer answer;
        answer.Exchange = ExchangeTime(*session, replyTimeoutMs, rule);
        answer.Periods = session->Periods;
        if (Answered(answer.Exchange.Outcome))
            sessions_->Keep(server, std::move(*session));
        if (answer.Exchange.Outcome != TExchangeOutcome::CookieRefused || attempt == 1)
            return answer;
        session.reset();
    }
}

TTimeExchange TNtsClient::ExchangeTime(TNtsSession& session, int replyTimeoutMs, TClockRule rule)
{
    // The certificates' periods against the clock of this moment.
    const TUtcTime now = ReadUtcClock();
    bool clockInsideEveryPeriod = false;
    switch (JudgeClock(session.Periods, std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count(), releaseSeconds_)) {
    case TClockAgainstPeriods::EndedBeforeRelease:
        return Ended(TExchangeOutcome::CertificateRejected, "expired before this program was released");
    case TClockAgainstPeriods::After:
        // Going back into an expired certificate's period is exactly what a stolen old key would
        // ask of this clock. Among several servers, the others outvote such a key.
        if (rule == TClockRule::LeftToAgreement)
            break;
        return Ended(TExchangeOutcome::CertificateExpired);
    case TClockAgainstPeriods::Before:
        break;
    case TClockAgainstPeriods::Inside:
        clockInsideEveryPeriod = true;
        break;
    }

    // The time server the key exchange connected to, or the one it named, resolved and tried as
    // Happy Eyeballs has it.
    const std::vector<TIdPeer> addresses = session.Address ? std::vector<TIdPeer>{*session.Address}
                                                           : AddressesOf(session.Host, session.Port);
    SetBufferSize(ReplyBufferSize);
    TNtsRequests requests(session);
    const TIdDeadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(replyTimeoutMs);
    const TNtsRequests::TSent* sent = ExchangeWith(addresses, requests, deadline) ? requests.Answered() : nullptr;
    if (sent == nullptr) {
        TTimeExchange ended = requests.Forged() ? Ended(TExchangeOutcome::AuthenticationFailed)
            : requests.Refused()                 ? Ended(TExchangeOutcome::CookieRefused, "NTSN")
                                                 : Ended(TExchangeOutcome::NoReply, QString::number(replyTimeoutMs / 1000.0).toStdString());
        ended.Server = session.Host.toStdString();
        return ended;
    }
    const TNtsReply& reply = requests.Reply();
    TTimeExchange exchange = ReadSntpReply(reply.Header, sent->Originate, requests.Received());
    exchange.Server = session.Host.toStdString();
    for (const TIdBytes& fresh : reply.Cookies) {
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
    if (JudgeTime(exchange.ServerTimeUtc(), session.Periods, releaseSeconds_) == TTimeAgainstDates::OutsidePeriods) {
        exchange.Outcome = TExchangeOutcome::OutsideCertificate;
        return exchange;
    }
    exchange.Authenticated = clockInsideEveryPeriod && rule == TClockRule::Judges;
    return exchange;
}

#include "IdSNTP/IdSNTP.h"

#include "Platform/Net/IdException.h"
#include "Platform/System/ClockSeam.h"

#include <chrono>
#include <vector>

namespace {

// The plain exchange's requests, one for each address asked, each carrying this clock's reading
// of its own moment, and what the first datagram that ends the exchange says.
class TSntpRequests : public TIdRequester {
public:
    std::optional<TIdBytes> Request(std::size_t) override
    {
        const TUtcTime originate = ReadUtcClock();
        sent_.push_back({BuildSntpRequest(UtcToNtp(originate)), originate});
        return TIdBytes(sent_.back().Request.begin(), sent_.back().Request.end());
    }

    bool Answers(const TIdDatagram& datagram) override
    {
        // Over 48 bytes from the server: no SNTP reply, and an error, whatever it holds.
        if (datagram.Length > SntpPacketSize)
            throw MessageTooLongError();
        const TSent& sent = sent_[datagram.Attempt];
        SntpPacket reply{};
        switch (ClassifySntpDatagram(datagram.Bytes, sent.Request, reply)) {
        case TSntpDatagram::TooShort:
            result_.Outcome = TExchangeOutcome::ShortReply;
            return true;
        case TSntpDatagram::TooLong:
            throw MessageTooLongError();
        case TSntpDatagram::NotOurs:
            return false;  // a late or forged reply: the wait goes on for ours
        case TSntpDatagram::Reply:
            result_ = ReadSntpReply(reply, sent.Originate, datagram.Received);
            return true;
        }
        return false;
    }

    TTimeExchange& Result() { return result_; }

private:
    struct TSent {
        SntpPacket Request;
        TUtcTime Originate;
    };
    std::vector<TSent> sent_;
    TTimeExchange result_;
};

}  // namespace

TIdSNTP::TIdSNTP(QObject* owner) : TIdUDPClient(owner)
{
    SetPort(NtpPort);
    SetReceiveTimeout(ReplyTimeoutMs);
}

TTimeExchange TIdSNTP::Exchange(const TExchangeRequest& request)
{
    SetBufferSize(SntpPacketSize);
    const std::vector<TIdPeer> addresses = AddressesOf(request.Server, request.Port);
    TSntpRequests requests;
    const TIdDeadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(request.ReplyTimeoutMs);
    TTimeExchange exchange;
    if (ExchangeWith(addresses, requests, deadline)) {
        exchange = std::move(requests.Result());
    } else {
        exchange.Outcome = TExchangeOutcome::NoReply;
        exchange.Detail = QString::number(request.ReplyTimeoutMs / 1000.0).toStdString();
    }
    exchange.Server = request.Server.toStdString();
    return exchange;
}

TDateTime TIdSNTP::ServerTime()
{
    const std::int32_t biasMinutes = UtcBiasMinutes();
    const TTimeExchange exchange = Exchange({.Server = Host(), .Port = Port(), .ReplyTimeoutMs = ReplyWaitMs(*this)});
    return exchange.GaveTime() ? LocalTimeOf(exchange.ServerTimeUtc(), biasMinutes) : 0;
}

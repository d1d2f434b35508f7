// The SNTP client component: one request, one reply, the server's time.
#pragma once

#include "IdSNTP/SntpPacket.h"
#include "IdSNTP/TimeExchange.h"
#include "Platform/Net/IdUDPClient.h"
#include "Platform/System/DateTime.h"

class TIdSNTP : public TIdUDPClient, public TTimeSource {
    Q_OBJECT

public:
    static constexpr int NtpPort = ::NtpPort;
    static constexpr int ReplyTimeoutMs = NtpReplyTimeoutMs;

    explicit TIdSNTP(QObject* owner = nullptr);

    // One exchange with the request's server and port, its transmit time this clock's UTC reading. A name with several
    // addresses is asked as Happy Eyeballs has it (ExchangeWith): a request to the next address
    // when the last has not answered within AttemptDelay; one with a single address gets exactly
    // one request. The first reply that answers the request sent to its address ends the exchange,
    // whatever it says. A datagram over 48 bytes from an address asked raises the network layer's
    // 10040.
    TTimeExchange Exchange(const TExchangeRequest& request) override;

    // The same exchange with Host:Port, waiting ReplyWaitMs, as the server's transmit time in local
    // time, cut to the millisecond, or 0 when no usable reply came within the time-out. Throws what Exchange throws, and
    // EIdTimeZoneError, before anything is sent, when the time zone cannot be read.
    TDateTime ServerTime();

};

// How long the component's exchange waits for its reply, in milliseconds: its ReceiveTimeout, or
// TIdSNTP::ReplyTimeoutMs where that sets no limit, since an exchange must end.
inline int ReplyWaitMs(const TIdUDPClient& client)
{
    return client.ReceiveTimeout() > 0 ? client.ReceiveTimeout() : TIdSNTP::ReplyTimeoutMs;
}

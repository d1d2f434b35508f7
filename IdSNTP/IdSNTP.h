// The SNTP client component: one request, one reply, the server's time as local time.
#pragma once

#include "IdSNTP/SntpPacket.h"
#include "Platform/System/DateTime.h"
#include "Platform/Net/IdUDPClient.h"

class TIdSNTP : public TIdUDPClient {
    Q_OBJECT

public:
    static constexpr int NtpPort = 123;

    // The window is frozen while it waits and a failed attempt is retried at the next tick, so
    // the wait must be short; two seconds are ample for a server anywhere on the Internet.
    static constexpr int ReplyTimeoutMs = 2000;

    explicit TIdSNTP(QObject* owner = nullptr);

    // One exchange with Host:Port. Returns the server's transmit time as local time, cut to the
    // millisecond, or 0 when no usable reply came within the time-out. Throws the network layer's
    // exceptions and EIdException when the time zone cannot be read.
    TDateTime ServerTime();

private:
    bool IsReplyUnusable(const SntpPacket& reply) const;
};

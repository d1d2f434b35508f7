// The SNTP client component: one request, one reply, the server's time as local time.
#pragma once

#include "IdSNTP/SntpPacket.h"
#include "Platform/Net/IdUDPClient.h"
#include "Platform/System/DateTime.h"

class TIdSNTP : public TIdUDPClient {
    Q_OBJECT

public:
    static constexpr int NtpPort = 123;

    // Two seconds are ample for a server anywhere on the Internet; a reply later than that is too
    // old to set a clock by.
    static constexpr int ReplyTimeoutMs = 2000;

    explicit TIdSNTP(QObject* owner = nullptr);

    // One exchange with Host:Port. Returns the server's transmit time as local time, cut to the
    // millisecond, or 0 when no usable reply came within the time-out (LastOutcome() tells why).
    // Throws the network layer's exceptions (a datagram over 48 bytes among them: 10040),
    // EIdTimeZoneError when the time zone cannot be read, and EAbort when the component's abort
    // signal (AbortSignal) ends a wait.
    TDateTime ServerTime();

    // The time a reply that answers our request gives, as local time, or 0 when it must not be
    // used; sets LastOutcome(). The step of ServerTime after the wait.
    TDateTime TimeOfReply(const SntpPacket& reply);

    // How long an exchange waits for its reply, in milliseconds: ReceiveTimeout, or ReplyTimeoutMs
    // where that sets no limit, since an exchange must end.
    int ReplyWaitMs() const { return ReceiveTimeout() > 0 ? ReceiveTimeout() : ReplyTimeoutMs; }

    TSntpOutcome LastOutcome() const { return lastOutcome_; }
    // The last reply that answered our request, whether usable or not.
    const SntpPacket& LastReply() const { return lastReply_; }

private:
    TSntpOutcome lastOutcome_ = TSntpOutcome::None;
    SntpPacket lastReply_{};
};

#include "IdSNTP/IdSNTP.h"

#include "Platform/Net/IdException.h"

#include <chrono>

TIdSNTP::TIdSNTP(QObject* owner) : TIdUDPClient(owner)
{
    SetPort(NtpPort);
    SetReceiveTimeout(ReplyTimeoutMs);
}

TDateTime TIdSNTP::ServerTime()
{
    std::uint32_t seconds = 0;
    std::uint32_t fraction = 0;
    LocalTimeToNtp(Now(), seconds, fraction);
    const SntpPacket request = BuildSntpRequest({seconds, fraction});

    SetBufferSize(SntpPacketSize);
    // Whatever waits on the socket now answers an earlier exchange.
    DiscardPending();
    SendBuffer(TIdBytes(request.begin(), request.end()));

    // The wait blocks the window, so it is never unbounded, whatever ReceiveTimeout says.
    const int timeoutMs = ReceiveTimeout() > 0 ? ReceiveTimeout() : ReplyTimeoutMs;
    const TIdDeadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    SntpPacket reply{};
    for (;;) {
        const std::optional<TIdBytes> datagram = ReceiveBuffer(deadline);
        if (!datagram)
            return 0;
        switch (ClassifySntpDatagram(*datagram, request, reply)) {
        case TSntpDatagram::TooShort:
            return 0;
        case TSntpDatagram::TooLong:  // the receive already refuses these; kept for completeness
            throw EIdSocketError(Id_WSAEMSGSIZE, "Message too long.");
        case TSntpDatagram::NotOurs:
            continue;  // a late or forged reply: keep waiting for ours within the same deadline
        case TSntpDatagram::Reply:
            break;
        }
        if (IsReplyUnusable(reply))
            return 0;
        const TNtpTimestamp transmit = ReadTimestamp(reply, SntpField::TransmitTimestamp);
        return NtpToLocalTime(transmit.Seconds, transmit.Fraction);
    }
}

bool TIdSNTP::IsReplyUnusable(const SntpPacket& reply) const
{
    return JudgeSntpReply(reply) != TSntpReplyProblem::None;
}

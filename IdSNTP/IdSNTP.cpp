#include "IdSNTP/IdSNTP.h"

#include <chrono>

TIdSNTP::TIdSNTP(QObject* owner) : TIdUDPClient(owner)
{
    SetPort(NtpPort);
    SetReceiveTimeout(ReplyTimeoutMs);
}

TDateTime TIdSNTP::ServerTime()
{
    lastOutcome_ = TSntpOutcome::None;
    TNtpTimestamp transmit{};
    LocalTimeToNtp(Now(), transmit.Seconds, transmit.Fraction);
    const SntpPacket request = BuildSntpRequest(transmit);

    SetBufferSize(SntpPacketSize);
    // Whatever waits on the socket now answers an earlier exchange.
    DiscardPending();
    SendBuffer(TIdBytes(request.begin(), request.end()));

    const TIdDeadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ReplyWaitMs());
    for (;;) {
        const std::optional<TIdBytes> datagram = ReceiveBuffer(deadline);
        if (!datagram) {
            lastOutcome_ = TSntpOutcome::NoReply;
            return 0;
        }
        SntpPacket reply{};
        switch (ClassifySntpDatagram(*datagram, request, reply)) {
        case TSntpDatagram::TooShort:
            lastOutcome_ = TSntpOutcome::ShortReply;
            return 0;
        case TSntpDatagram::TooLong:
            // Not reached while BufferSize is 48: the receive itself raises 10040 for a longer
            // datagram from the server. Whatever the buffer, a longer one is no SNTP reply.
            throw MessageTooLongError();
        case TSntpDatagram::NotOurs:
            continue;  // a late or forged reply: keep waiting for ours within the same deadline
        case TSntpDatagram::Reply:
            return TimeOfReply(reply);
        }
    }
}

TDateTime TIdSNTP::TimeOfReply(const SntpPacket& reply)
{
    lastReply_ = reply;
    lastOutcome_ = JudgeSntpReply(reply);
    if (lastOutcome_ != TSntpOutcome::Time)
        return 0;
    const TNtpTimestamp transmit = ReadTimestamp(reply, SntpField::TransmitTimestamp);
    return NtpToLocalTime(transmit.Seconds, transmit.Fraction);
}

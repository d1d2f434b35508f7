#include "IdSNTP/SntpPacket.h"

#include <algorithm>

namespace {

std::uint32_t ReadBigEndian32(const SntpPacket& packet, std::size_t offset)
{
    return std::uint32_t{packet[offset]} << 24 | std::uint32_t{packet[offset + 1]} << 16
        | std::uint32_t{packet[offset + 2]} << 8 | std::uint32_t{packet[offset + 3]};
}

void WriteBigEndian32(SntpPacket& packet, std::size_t offset, std::uint32_t value)
{
    packet[offset] = static_cast<std::uint8_t>(value >> 24);
    packet[offset + 1] = static_cast<std::uint8_t>(value >> 16);
    packet[offset + 2] = static_cast<std::uint8_t>(value >> 8);
    packet[offset + 3] = static_cast<std::uint8_t>(value);
}

}  // namespace

SntpPacket BuildSntpRequest(TNtpTimestamp transmit)
{
    SntpPacket request{};
    request[SntpField::LeapVersionMode] = SntpClientHeader;
    WriteTimestamp(request, SntpField::TransmitTimestamp, transmit);
    return request;
}

TNtpTimestamp ReadTimestamp(const SntpPacket& packet, std::size_t offset)
{
    return {ReadBigEndian32(packet, offset), ReadBigEndian32(packet, offset + 4)};
}

void WriteTimestamp(SntpPacket& packet, std::size_t offset, TNtpTimestamp timestamp)
{
    WriteBigEndian32(packet, offset, timestamp.Seconds);
    WriteBigEndian32(packet, offset + 4, timestamp.Fraction);
}

TExchangeOutcome JudgeSntpReply(const SntpPacket& reply)
{
    if ((reply[SntpField::LeapVersionMode] >> 6) == 3)
        return TExchangeOutcome::LeapAlarm;
    if (ReadTimestamp(reply, SntpField::TransmitTimestamp) == TNtpTimestamp{0, 0})
        return TExchangeOutcome::NoTransmitTime;
    const std::uint8_t stratum = reply[SntpField::Stratum];
    if (stratum == 0)
        return TExchangeOutcome::KissOfDeath;
    if (stratum > 15)
        return TExchangeOutcome::StratumTooHigh;
    return TExchangeOutcome::Time;
}

TTimeExchange ReadSntpReply(const SntpPacket& reply, TUtcTime originate, TUtcTime destination)
{
    TTimeExchange exchange;
    exchange.Outcome = JudgeSntpReply(reply);
    if (exchange.Outcome == TExchangeOutcome::KissOfDeath)
        exchange.Detail = KissCode(reply);
    else if (exchange.Outcome == TExchangeOutcome::StratumTooHigh)
        exchange.Detail = std::to_string(reply[SntpField::Stratum]);
    exchange.Times = {originate, NtpToUtc(ReadTimestamp(reply, SntpField::ReceiveTimestamp)),
                      NtpToUtc(ReadTimestamp(reply, SntpField::TransmitTimestamp)), destination};
    return exchange;
}

TServerClock ReadServerClock(const SntpPacket& reply)
{
    return {static_cast<std::int8_t>(reply[SntpField::Precision]), ReadBigEndian32(reply, SntpField::RootDelay),
            ReadBigEndian32(reply, SntpField::RootDispersion)};
}

std::string KissCode(const SntpPacket& reply)
{
    std::string code;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = static_cast<char>(reply[SntpField::ReferenceId + i]);
        if (c == 0 && i > 0)
            break;  // shorter codes are padded with zeros
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return {};
        code += c;
    }
    return code;
}

TKissRequest KissRequestOf(const std::string& code)
{
    if (code == "DENY" || code == "RSTR")
        return TKissRequest::Stop;
    if (code == "RATE")
        return TKissRequest::SlowDown;
    return TKissRequest::None;
}

bool AnswersRequest(const SntpPacket& reply, const SntpPacket& request)
{
    return ReadTimestamp(reply, SntpField::OriginateTimestamp)
        == ReadTimestamp(request, SntpField::TransmitTimestamp);
}

TSntpDatagram ClassifySntpDatagram(const std::vector<std::uint8_t>& datagram, const SntpPacket& request,
                                   SntpPacket& reply)
{
    if (datagram.size() < SntpPacketSize)
        return TSntpDatagram::TooShort;
    if (datagram.size() > SntpPacketSize)
        return TSntpDatagram::TooLong;
    std::copy_n(datagram.begin(), SntpPacketSize, reply.begin());
    return AnswersRequest(reply, request) ? TSntpDatagram::Reply : TSntpDatagram::NotOurs;
}

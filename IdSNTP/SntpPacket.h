// The 48-byte SNTP message (RFC 2030): the request the client sends and the checks on the reply.
#pragma once

#include "IdSNTP/ClockOffset.h"
#include "IdSNTP/NtpTimestamp.h"
#include "IdSNTP/TimeExchange.h"
#include "Platform/Net/IdBytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t SntpPacketSize = 48;
using SntpPacket = std::array<std::uint8_t, SntpPacketSize>;

namespace SntpField {
inline constexpr std::size_t LeapVersionMode = 0;
inline constexpr std::size_t Stratum = 1;
inline constexpr std::size_t Precision = 3;
inline constexpr std::size_t RootDelay = 4;
inline constexpr std::size_t RootDispersion = 8;
inline constexpr std::size_t ReferenceId = 12;
inline constexpr std::size_t OriginateTimestamp = 24;
inline constexpr std::size_t ReceiveTimestamp = 32;
inline constexpr std::size_t TransmitTimestamp = 40;
}  // namespace SntpField
static_assert(SntpField::TransmitTimestamp + 8 == SntpPacketSize, "the Transmit Timestamp ends the message");

// Leap Indicator 0, Version 3, Mode 3 (client).
inline constexpr std::uint8_t SntpClientHeader = 0x1B;

// The header byte, 39 zero bytes and the client's transmit time.
SntpPacket BuildSntpRequest(TNtpTimestamp transmit);

TNtpTimestamp ReadTimestamp(const SntpPacket& packet, std::size_t offset);
void WriteTimestamp(SntpPacket& packet, std::size_t offset, TNtpTimestamp timestamp);

// The checks on the fields the client reads; the Version and Mode are not judged. Time for a reply
// whose time may be used, otherwise the reason it must not be.
TExchangeOutcome JudgeSntpReply(const SntpPacket& reply);

// What a reply that answers our request says, as an exchange sent at `originate` and answered at
// `destination` (this clock's readings): its judged outcome, with the kiss code or the stratum as the
// detail, and the server's two timestamps.
TTimeExchange ReadSntpReply(const SntpPacket& reply, TUtcTime originate, TUtcTime destination);

// The server's precision, root delay and root dispersion, for the error bound.
TServerClock ReadServerClock(const SntpPacket& reply);

// The kiss code of a stratum-0 reply: its Reference ID as four ASCII letters or digits ("RATE",
// "DENY"); empty when those bytes are not printable.
std::string KissCode(const SntpPacket& reply);

// What a kiss code asks of the client (RFC 5905, 7.4): DENY and RSTR to stop sending to the
// server, RATE to send less often. Any other code, or none, asks nothing in particular.
enum class TKissRequest { None, Stop, SlowDown };
TKissRequest KissRequestOf(const std::string& code);

// True when the reply's Originate Timestamp repeats the request's Transmit Timestamp, so that it
// answers this request and not an earlier one, nor comes from a sender who never saw it.
bool AnswersRequest(const SntpPacket& reply, const SntpPacket& request);

// What a datagram from the server is to the exchange that sent `request`.
enum class TSntpDatagram {
    TooShort,  // fewer than 48 bytes, none included: the exchange gives no time
    TooLong,   // more than 48 bytes: an error
    NotOurs,   // 48 bytes answering another request: dropped, the wait goes on
    Reply,     // the reply to this request, copied to `reply`
};
TSntpDatagram ClassifySntpDatagram(const TIdBytes& datagram, const SntpPacket& request,
                                   SntpPacket& reply);

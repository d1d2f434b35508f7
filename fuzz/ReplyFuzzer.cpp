// Feeds raw datagrams (0 to 100 bytes) to the reply path: the length rule, the match with the
// request, the checks on the reply and the decoding of its time.
#include "IdSNTP/NtpTimestamp.h"
#include "IdSNTP/SntpPacket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const SntpPacket Request = BuildSntpRequest({0xE9AB1234, 0x12345678});

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 100)
        return 0;
    const TIdBytes datagram(data, data + size);
    SntpPacket reply{};
    const TSntpDatagram kind = ClassifySntpDatagram(datagram, Request, reply);
    Check((kind == TSntpDatagram::TooShort) == (size < SntpPacketSize));
    Check((kind == TSntpDatagram::TooLong) == (size > SntpPacketSize));
    if (kind != TSntpDatagram::Reply)
        return 0;
    Check(AnswersRequest(reply, Request));

    const TExchangeOutcome outcome = JudgeSntpReply(reply);
    if (outcome != TExchangeOutcome::Time)
        return 0;
    const TNtpTimestamp transmit = ReadTimestamp(reply, SntpField::TransmitTimestamp);
    Check(!(transmit == TNtpTimestamp{0, 0}));
    const TDateTime time = LocalTimeOf(NtpToUtc(transmit), 0);
    const SYSTEMTIME fields = DateTimeToSystemTime(time);
    // Every usable reply lies between 1968-01-20 and 2104-02-26, whatever its bytes.
    Check(fields.wYear >= 1968 && fields.wYear <= 2104);
    return 0;
}

// Feeds raw datagrams to the reading of NTS replies: the match with the request, the extension
// fields, the authenticator's layout and the encrypted fields inside it. The AEAD is a stand-in
// that opens any ciphertext whose first 16 bytes are zero, so that the fuzzer reaches the inner
// fields; the real cipher is the client's tests' concern.
#include "Nts/NtsPacket.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class ZeroTagAead : public TNtsAead {
public:
    TIdBytes Seal(TIdByteSpan, TIdByteSpan, TIdByteSpan plaintext) const override
    {
        TIdBytes sealed(16, 0);
        Append(sealed, plaintext);
        return sealed;
    }
    std::optional<TIdBytes> Open(TIdByteSpan, TIdByteSpan, TIdByteSpan ciphertext) const override
    {
        if (ciphertext.size() < 16 || !std::all_of(ciphertext.begin(), ciphertext.begin() + 16, [](std::uint8_t b) { return b == 0; }))
            return std::nullopt;
        return TIdBytes(ciphertext.begin() + 16, ciphertext.end());
    }
};

const ZeroTagAead Aead;
const TIdBytes UniqueId(NtsUniqueIdSize, 0x42);
const SntpPacket Request = NtsRequestHeader(BuildNtsRequest({0xE9AB1234, 0x12345678}, UniqueId, {{1, 2, 3, 4}},
                                                            TIdBytes(NtsNonceSize, 7), Aead));

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 2048)
        return 0;
    const TNtsReply reply = ReadNtsReply(TIdByteSpan(data, size), Request, UniqueId, Aead);
    if (reply.Kind == TNtsReplyKind::NotOurs)
        return 0;
    // Whatever it is, it answers our request and carries our identifier.
    Check(size >= SntpPacketSize + 4 + NtsUniqueIdSize);
    Check(AnswersRequest(reply.Header, Request));
    Check(std::search(data + SntpPacketSize, data + size, UniqueId.begin(), UniqueId.end()) != data + size);
    Check(reply.Kind == TNtsReplyKind::Authentic || reply.Cookies.empty());
    for (const TIdBytes& cookie : reply.Cookies)
        Check(cookie.size() < size);
    return 0;
}

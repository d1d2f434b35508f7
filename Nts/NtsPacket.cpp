#include "Nts/NtsPacket.h"

#include <algorithm>

namespace {

constexpr std::size_t FieldHeaderSize = 4;

std::size_t Padded(std::size_t length)
{
    return (length + 3) / 4 * 4;
}

void AppendField(TIdBytes& bytes, std::uint16_t type, TIdByteSpan body)
{
    AppendUint16(bytes, type);
    AppendUint16(bytes, static_cast<std::uint16_t>(FieldHeaderSize + Padded(body.size())));
    Append(bytes, body);
    bytes.resize(bytes.size() + Padded(body.size()) - body.size(), 0);
}

constexpr std::size_t MinExtensionFieldSize = 16;

// One extension field of a datagram: where it starts, its type and its body (padding included).
struct TField {
    std::size_t Offset;
    std::uint16_t Type;
    TIdByteSpan Body;
};

// The fields from `offset` on, or nullopt when the bytes there are not whole fields: each a multiple
// of four bytes, at least `shortest`. A datagram's extension fields are at least 16 (RFC 7822; a
// legacy MAC after them is no part of an NTS reply); the encrypted ones inside an authenticator may
// be as short as their header.
std::optional<std::vector<TField>> SplitFields(TIdByteSpan bytes, std::size_t offset, std::size_t shortest)
{
    std::vector<TField> fields;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < FieldHeaderSize)
            return std::nullopt;
        const std::size_t length = ReadUint16(bytes, offset + 2);
        if (length < shortest || length % 4 != 0 || length > bytes.size() - offset)
            return std::nullopt;
        fields.push_back({offset, ReadUint16(bytes, offset), bytes.subspan(offset + FieldHeaderSize, length - FieldHeaderSize)});
        offset += length;
    }
    return fields;
}

// The authenticator's body: the nonce and the ciphertext, each padded to four bytes, then padding.
struct TAuthenticator {
    TIdByteSpan Nonce;
    TIdByteSpan Ciphertext;
};
std::optional<TAuthenticator> ReadAuthenticator(TIdByteSpan body)
{
    if (body.size() < 4)
        return std::nullopt;
    const std::size_t nonceLength = ReadUint16(body, 0);
    const std::size_t ciphertextLength = ReadUint16(body, 2);
    if (nonceLength == 0 || Padded(nonceLength) + Padded(ciphertextLength) > body.size() - 4)
        return std::nullopt;
    return TAuthenticator{body.subspan(4, nonceLength), body.subspan(4 + Padded(nonceLength), ciphertextLength)};
}

bool SameBytes(TIdByteSpan a, TIdByteSpan b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

TIdBytes BuildNtsRequest(TNtpTimestamp transmit, TIdByteSpan uniqueId, TIdByteSpan cookie, TIdByteSpan nonce,
                          const TNtsAead& clientToServer, std::size_t placeholders)
{
    SntpPacket header = BuildSntpRequest(transmit);
    header[SntpField::LeapVersionMode] = NtpV4ClientHeader;
    TIdBytes request(header.begin(), header.end());
    AppendField(request, NtsField::UniqueIdentifier, uniqueId);
    AppendField(request, NtsField::Cookie, cookie);
    // As long as the cookie, so that the reply is no larger than the request (RFC 8915, 5.7).
    const TIdBytes placeholder(cookie.size(), 0);
    for (std::size_t i = 0; i < placeholders; ++i)
        AppendField(request, NtsField::CookiePlaceholder, placeholder);

    const TIdBytes ciphertext = clientToServer.Seal(nonce, request, {});
    TIdBytes body;
    AppendUint16(body, static_cast<std::uint16_t>(nonce.size()));
    AppendUint16(body, static_cast<std::uint16_t>(ciphertext.size()));
    Append(body, nonce);
    body.resize(4 + Padded(nonce.size()), 0);
    Append(body, ciphertext);
    body.resize(4 + Padded(nonce.size()) + Padded(ciphertext.size()), 0);
    AppendField(request, NtsField::Authenticator, body);
    return request;
}

std::size_t NtsPlaceholderCount(std::size_t cookiesHeld, std::size_t cookieSize)
{
    // The reply brings one cookie for the one sent and one for each placeholder.
    const std::size_t wanted = cookiesHeld + 1 < NtsMaxCookies ? NtsMaxCookies - 1 - cookiesHeld : 0;
    const std::size_t field = FieldHeaderSize + Padded(cookieSize);
    const std::size_t authenticator = FieldHeaderSize + 4 + NtsNonceSize + 16;
    const std::size_t base = SntpPacketSize + FieldHeaderSize + NtsUniqueIdSize + field + authenticator;
    const std::size_t room = base < NtsMaxRequestSize ? (NtsMaxRequestSize - base) / field : 0;
    return std::min(wanted, room);
}

SntpPacket NtsRequestHeader(TIdByteSpan request)
{
    SntpPacket header{};
    std::copy_n(request.begin(), std::min(request.size(), SntpPacketSize), header.begin());
    return header;
}

TNtsReply ReadNtsReply(TIdByteSpan datagram, const SntpPacket& requestHeader, TIdByteSpan uniqueId,
                       const TNtsAead& serverToClient)
{
    TNtsReply reply;
    if (datagram.size() < SntpPacketSize)
        return reply;
    SntpPacket header{};
    std::copy_n(datagram.begin(), SntpPacketSize, header.begin());
    if (!AnswersRequest(header, requestHeader))
        return reply;
    const std::optional<std::vector<TField>> fields = SplitFields(datagram, SntpPacketSize, MinExtensionFieldSize);
    if (!fields)
        return reply;

    // Our identifier, before any authenticator, so that the authenticator covers it.
    const auto authenticator = std::find_if(fields->begin(), fields->end(),
                                            [](const TField& f) { return f.Type == NtsField::Authenticator; });
    const auto identifier = std::find_if(fields->begin(), authenticator,
                                         [](const TField& f) { return f.Type == NtsField::UniqueIdentifier; });
    if (identifier == authenticator || !SameBytes(identifier->Body, uniqueId))
        return reply;
    reply.Header = header;

    if (authenticator == fields->end()) {
        const bool nak = header[SntpField::Stratum] == 0 && KissCode(header) == "NTSN";
        reply.Kind = nak ? TNtsReplyKind::CookieRefused : TNtsReplyKind::Unauthenticated;
        return reply;
    }
    reply.Kind = TNtsReplyKind::AuthenticationFailed;
    const std::optional<TAuthenticator> sealed = ReadAuthenticator(authenticator->Body);
    if (!sealed)
        return reply;
    const std::optional<TIdBytes> plaintext
        = serverToClient.Open(sealed->Nonce, datagram.first(authenticator->Offset), sealed->Ciphertext);
    if (!plaintext)
        return reply;
    reply.Kind = TNtsReplyKind::Authentic;
    if (const auto inner = SplitFields(*plaintext, 0, FieldHeaderSize)) {
        for (const TField& field : *inner) {
            if (field.Type == NtsField::Cookie)
                reply.Cookies.emplace_back(field.Body.begin(), field.Body.end());
        }
    }
    return reply;
}

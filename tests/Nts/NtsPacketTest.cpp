// The protected request and the reading of replies, with a stand-in AEAD whose tag is a checksum
// of everything it covers: the layout and the checks, not the cipher (the client's tests run the
// real one against a real server).
#include "Nts/NtsPacket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

namespace {

// Seal: a 16-byte tag (a running sum over the key, the nonce, the associated data and the
// plaintext), then the plaintext with each byte added to the key. Open undoes it or refuses.
class SumAead : public TNtsAead {
public:
    // The key is a single byte that both fills the tag at the start and shifts the plaintext.
    explicit SumAead(std::uint8_t key) : key_(key) {}

    TIdBytes Seal(TIdByteSpan nonce, TIdByteSpan associated, TIdByteSpan plaintext) const override
    {
        // The tag is taken over the plaintext, not the shifted bytes. An empty plaintext still
        // gives these 16 bytes, which is all a request's authenticator seals.
        TIdBytes sealed = Tag(nonce, associated, plaintext);
        for (const std::uint8_t b : plaintext)
            sealed.push_back(static_cast<std::uint8_t>(b + key_));
        return sealed;
    }
    std::optional<TIdBytes> Open(TIdByteSpan nonce, TIdByteSpan associated, TIdByteSpan ciphertext) const override
    {
        // Without this check subspan(16) would be undefined for a shorter input. Exactly 16 bytes
        // are valid and open to an empty plaintext.
        if (ciphertext.size() < 16)
            return std::nullopt;
        TIdBytes plaintext;
        for (const std::uint8_t b : ciphertext.subspan(16))
            plaintext.push_back(static_cast<std::uint8_t>(b - key_));
        // The plaintext must be recovered first because the tag covers it. A changed ciphertext
        // byte gives another plaintext byte and so another tag.
        const TIdBytes tag = Tag(nonce, associated, plaintext);
        if (!std::equal(tag.begin(), tag.end(), ciphertext.begin()))
            return std::nullopt;
        return plaintext;
    }

private:
    TIdBytes Tag(TIdByteSpan nonce, TIdByteSpan associated, TIdByteSpan plaintext) const
    {
        TIdBytes tag(16, key_);
        // Runs on across the three parts, so each byte goes into the tag byte at its position
        // modulo 16.
        std::size_t i = 0;
        for (const TIdByteSpan part : {nonce, associated, plaintext})
            for (const std::uint8_t b : part)
            {
                // Modulo 256: with key 0x11 and a first nonce byte 0x5A, 17 * 31 + 90 = 617 gives
                // 0x69. As 31 is odd, a change to one single byte is never cancelled by the bytes
                // that follow it.
                tag[i % 16] = static_cast<std::uint8_t>(tag[i % 16] * 31 + b);
                ++i;
            }
        return tag;
    }
    std::uint8_t key_;
};

// Requests are sealed with the first key and replies with the second. They differ so that a reply
// sealed with the client's key is seen to fail.
const SumAead ClientKey(0x11);
const SumAead ServerKey(0x22);
const TNtpTimestamp Transmit{0xE9A1B2C3, 0x12345678};
// Rising bytes from 0xA0, all different, so an identifier copied with a shift or in part does not
// compare equal.
const TIdBytes UniqueId = [] {
    TIdBytes id(NtsUniqueIdSize);
    std::iota(id.begin(), id.end(), std::uint8_t{0xA0});
    return id;
}();
// Fixed, so that a test can seal the same input again and compare the bytes.
const TIdBytes Nonce(NtsNonceSize, 0x5A);

TIdBytes Field(std::uint16_t type, TIdBytes body)
{
    // Rounds the body up to a multiple of four with zeros: 5 bytes become 8, and an empty body
    // stays empty.
    body.resize((body.size() + 3) / 4 * 4, 0);
    TIdBytes field;
    AppendUint16(field, type);
    // Unlike a key exchange record's, this length includes the four bytes of type and length, and
    // the padding as well: a 5-byte body gives 12. The reader therefore cannot tell padding from
    // body.
    AppendUint16(field, static_cast<std::uint16_t>(4 + body.size()));
    Append(field, body);
    return field;
}

// A server's reply: the header answering `origin`, the fields before the authenticator, and the
// authenticator sealing `inner` over them (none when `sealed` is false).
struct ReplyParts {
    // The defaults make an authentic reply, and each case changes only what it is about. Stratum 0
    // marks a reply that gives no time but a four-letter code in the reference field.
    std::uint8_t stratum = 1;
    std::array<std::uint8_t, 4> reference = {'N', 'T', 'S', ' '};
    TNtpTimestamp origin = Transmit;
    TIdBytes before = Field(NtsField::UniqueIdentifier, UniqueId);
    TIdBytes inner = Field(NtsField::Cookie, {1, 2, 3, 4, 5});
    bool sealed = true;
    // Appended once the seal is made, so the authenticator does not cover it.
    TIdBytes after;
};

TIdBytes Reply(const ReplyParts& parts, const TNtsAead& key = ServerKey)
{
    // Zeroed, so the header fields not set below are the same in each reply.
    SntpPacket header{};
    header[SntpField::LeapVersionMode] = 0x24;  // version 4, server
    header[SntpField::Stratum] = parts.stratum;
    std::copy(parts.reference.begin(), parts.reference.end(), header.begin() + SntpField::ReferenceId);
    WriteTimestamp(header, SntpField::OriginateTimestamp, parts.origin);
    WriteTimestamp(header, SntpField::TransmitTimestamp, {0xE9A1B2C4, 0});
    TIdBytes reply(header.begin(), header.end());
    Append(reply, parts.before);
    if (parts.sealed) {
        // The associated data is the reply as it stands, header and earlier fields, so this must
        // come before the authenticator is appended.
        const TIdBytes ciphertext = key.Seal(Nonce, reply, parts.inner);
        TIdBytes body;
        // Both lengths come first, then the nonce and the ciphertext. With the default cookie the
        // ciphertext is 16 + 12 = 28 bytes, so the body is 4 + 16 + 28 = 48 and needs no padding.
        AppendUint16(body, static_cast<std::uint16_t>(Nonce.size()));
        AppendUint16(body, static_cast<std::uint16_t>(ciphertext.size()));
        Append(body, Nonce);
        Append(body, ciphertext);
        Append(reply, Field(NtsField::Authenticator, body));
    }
    Append(reply, parts.after);
    return reply;
}

// Replies are matched against this header's transmit timestamp, which their origin must repeat.
// The cookie used here does not matter, since only the header is kept.
const SntpPacket RequestHeader = NtsRequestHeader(BuildNtsRequest(Transmit, UniqueId, {{7, 7, 7}}, Nonce, ClientKey));

TEST(NtsPacketTest, TheRequestIsTheHeaderTheIdentifierTheCookieAndTheAuthenticator)
{
    const TIdBytes cookie(100, 0xC0);
    const TIdBytes request = BuildNtsRequest(Transmit, UniqueId, cookie, Nonce, ClientKey);
    // The identifier is 4 + 32 bytes, the cookie 4 + 100, and the authenticator 4 for its type and
    // length, 4 for the two inner lengths, 16 of nonce and 16 of tag.
    ASSERT_EQ(request.size(), 48u + 36 + 104 + 40);
    EXPECT_EQ(request[0], 0x23) << "NTPv4, client";
    // Everything from the stratum to the receive timestamp is zero, so the request tells nothing
    // of the client's clock beyond the transmit timestamp in bytes 40 to 47.
    EXPECT_TRUE(std::all_of(request.begin() + 1, request.begin() + 40, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(ReadTimestamp(NtsRequestHeader(request), SntpField::TransmitTimestamp), Transmit);

    const TIdBytes identifier(request.begin() + 48, request.begin() + 84);
    EXPECT_EQ(identifier, Field(NtsField::UniqueIdentifier, UniqueId));
    const TIdBytes cookieField(request.begin() + 84, request.begin() + 188);
    EXPECT_EQ(cookieField, Field(NtsField::Cookie, cookie));

    // 0404, length 40; nonce length 16, ciphertext length 16 (the tag over nothing); nonce; tag.
    const TIdBytes authenticator(request.begin() + 188, request.end());
    EXPECT_EQ(TIdBytes(authenticator.begin(), authenticator.begin() + 8), (TIdBytes{0x04, 0x04, 0, 40, 0, 16, 0, 16}));
    EXPECT_EQ(TIdBytes(authenticator.begin() + 8, authenticator.begin() + 24), Nonce);
    EXPECT_EQ(TIdBytes(authenticator.begin() + 24, authenticator.end()),
              ClientKey.Seal(Nonce, TIdByteSpan(request).first(188), {})) << "sealed over the header and both fields";

    // Five bytes are padded to eight, which makes a field of 12.
    const TIdBytes oddCookie(5, 1);
    EXPECT_EQ(BuildNtsRequest(Transmit, UniqueId, oddCookie, Nonce, ClientKey).size(), 48u + 36 + 12 + 40) << "padded";
}

TEST(NtsPacketTest, PlaceholdersRefillThePoolWithinOneSmallDatagram)
{
    // The cookies held, the one this request spends and the placeholders add up to eight: 3 + 1 +
    // 4. With nine held the count must stop at 0 and not wrap around. For a cookie of 256 bytes
    // the size decides: the request is 384 bytes, three placeholders make 1164, and a fourth would
    // make 1424.
    const struct {
        std::size_t held;
        std::size_t cookieSize;
        std::size_t placeholders;
    } cases[] = {
        {0, 100, 7}, {3, 100, 4}, {6, 100, 1}, {7, 100, 0}, {9, 100, 0},
        // Without placeholders a request is 48 + 36 + (4 + cookie) + 40 bytes: 1232 leaves room
        // for 9 fields of 104 (7 wanted), 3 of 260, none of 1028.
        {0, 256, 3}, {0, 1024, 0}, {0, 101, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NtsPlaceholderCount(c.held, c.cookieSize), c.placeholders) << c.held << " held, " << c.cookieSize << " bytes";
        const TIdBytes request = BuildNtsRequest(Transmit, UniqueId, TIdBytes(c.cookieSize, 1), Nonce, ClientKey, c.placeholders);
        // Measured on the built request, so the count and the builder cannot disagree about
        // padding or field sizes.
        EXPECT_LE(request.size(), NtsMaxRequestSize);
    }
}

// Placeholders as long as the cookie, after it and inside what the authenticator covers.
TEST(NtsPacketTest, PlaceholdersAskForMoreCookies)
{
    const TIdBytes cookie(100, 0xC0);
    const TIdBytes request = BuildNtsRequest(Transmit, UniqueId, cookie, Nonce, ClientKey, 2);
    ASSERT_EQ(request.size(), 48u + 36 + 104 + 2 * 104 + 40);
    // The first placeholder starts where the cookie field ends, 48 + 36 + 104 = 188, and the
    // second 104 bytes later. The equal length means that the cookies asked for do not make the
    // reply much larger than the request.
    for (std::size_t at : {188u, 292u})
        EXPECT_EQ(TIdBytes(request.begin() + at, request.begin() + at + 104), Field(NtsField::CookiePlaceholder, TIdBytes(100, 0)));
    // The authenticator starts at 292 + 104 = 396, so the tag covers both placeholders.
    EXPECT_EQ(TIdBytes(request.end() - 16, request.end()), ClientKey.Seal(Nonce, TIdByteSpan(request).first(396), {}));
}

TEST(NtsPacketTest, AnAuthenticReplyGivesItsHeaderAndItsCookies)
{
    ReplyParts parts;
    parts.inner = Field(NtsField::Cookie, {1, 2, 3, 4, 5});
    Append(parts.inner, Field(NtsField::Cookie, {9, 9, 9, 9}));
    // A sealed field that is not a cookie, which must be passed over and not counted as one.
    Append(parts.inner, Field(NtsField::CookiePlaceholder, {}));
    const TNtsReply reply = ReadNtsReply(Reply(parts), RequestHeader, UniqueId, ServerKey);
    ASSERT_EQ(reply.Kind, TNtsReplyKind::Authentic);
    EXPECT_EQ(reply.Header[SntpField::Stratum], 1);
    // The first cookie comes back with its padding, as the field's length covers it.
    EXPECT_EQ(reply.Cookies, (std::vector<TIdBytes>{{1, 2, 3, 4, 5, 0, 0, 0}, {9, 9, 9, 9}}));

    ReplyParts trailing;
    trailing.after = Field(0x7777, TIdBytes(12, 1));
    EXPECT_EQ(ReadNtsReply(Reply(trailing), RequestHeader, UniqueId, ServerKey).Kind, TNtsReplyKind::Authentic)
        << "a field after the authenticator is not read";
}

struct ReplyCase {
    const char* name;
    TIdBytes datagram;
    TNtsReplyKind kind;
};

TEST(NtsPacketTest, EachReplyIsJudgedByItsOriginIdentifierAndAuthenticator)
{
    using K = TNtsReplyKind;
    const TIdBytes authentic = Reply({});
    // Flips the lowest bit of one byte. At 48 + 3 that is the identifier field's length, which
    // goes from 36 to 37.
    const auto changed = [&](std::size_t at) {
        TIdBytes bytes = authentic;
        bytes[at] ^= 0x01;
        return bytes;
    };
    TIdBytes otherId = UniqueId;
    // Only the last byte differs, so a comparison that stops early would take it for ours.
    otherId[31] ^= 0xFF;
    // The identifier is present but outside the seal, where anyone on the path could have added
    // it; it must not make the reply ours.
    const TIdBytes idAfter = [] {
        ReplyParts parts;
        parts.before = Field(0x7777, TIdBytes(12, 0));
        parts.after = Field(NtsField::UniqueIdentifier, UniqueId);
        return Reply(parts);
    }();
    // Whether a reply is ours is decided before its seal: a wrong origin is NotOurs even when
    // properly sealed. Without an authenticator, a matching reply is CookieRefused for NTSN and
    // Unauthenticated otherwise. Changing the last byte alters the sealed cookie field, which then
    // no longer fits the tag.
    const ReplyCase cases[] = {
        {"authentic", authentic, K::Authentic},
        {"a byte of the header changed", changed(SntpField::TransmitTimestamp + 7), K::AuthenticationFailed},
        {"a byte of the tag changed", changed(authentic.size() - 1), K::AuthenticationFailed},
        {"sealed with another key", Reply({}, ClientKey), K::AuthenticationFailed},
        {"another request's origin", Reply({.origin = {1, 2}}), K::NotOurs},
        {"another identifier (a replay)", Reply({.before = Field(NtsField::UniqueIdentifier, otherId)}), K::NotOurs},
        {"no identifier", Reply({.before = Field(0x7777, TIdBytes(12, 0))}), K::NotOurs},
        {"the identifier only after the authenticator", idAfter, K::NotOurs},
        {"the 48-byte header alone", TIdBytes(authentic.begin(), authentic.begin() + 48), K::NotOurs},
        {"shorter than a header", TIdBytes(authentic.begin(), authentic.begin() + 47), K::NotOurs},
        {"cut inside a field", TIdBytes(authentic.begin(), authentic.end() - 2), K::NotOurs},
        {"a field length not a multiple of four", changed(48 + 3), K::NotOurs},
        {"NTSN with our identifier", Reply({.stratum = 0, .reference = {'N', 'T', 'S', 'N'}, .sealed = false}), K::CookieRefused},
        {"NTSN without an identifier",
         Reply({.stratum = 0, .reference = {'N', 'T', 'S', 'N'}, .before = {}, .sealed = false}), K::NotOurs},
        {"DENY unauthenticated", Reply({.stratum = 0, .reference = {'D', 'E', 'N', 'Y'}, .sealed = false}), K::Unauthenticated},
        {"a time unauthenticated", Reply({.sealed = false}), K::Unauthenticated},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TNtsReply reply = ReadNtsReply(c.datagram, RequestHeader, UniqueId, ServerKey);
        EXPECT_EQ(reply.Kind, c.kind);
        // A reply refused for any reason must leave no cookie behind for a later request.
        if (reply.Kind != K::Authentic) {
            EXPECT_TRUE(reply.Cookies.empty());
        }
    }
}

TEST(NtsPacketTest, AnAuthenticatorThatDoesNotFitItsFieldFailsUnopened)
{
    TIdBytes reply = Reply({});
    // Where the authenticator starts, after the header and the identifier field. The nonce's
    // length is at +4 and the ciphertext's at +6, each of two bytes.
    const std::size_t authenticator = 48 + 36;
    // The length becomes 0xFF00 + 28 = 65308. Used unchecked, it would have the reader go far past
    // the datagram.
    reply[authenticator + 6] = 0xFF;  // a ciphertext length past the field's end
    EXPECT_EQ(ReadNtsReply(reply, RequestHeader, UniqueId, ServerKey).Kind, TNtsReplyKind::AuthenticationFailed);
    // Restores the ciphertext length of 28, so that both lengths fit the field and only the
    // missing nonce is left to refuse.
    reply[authenticator + 6] = 0;
    reply[authenticator + 4] = 0;
    reply[authenticator + 5] = 0;  // no nonce
    EXPECT_EQ(ReadNtsReply(reply, RequestHeader, UniqueId, ServerKey).Kind, TNtsReplyKind::AuthenticationFailed);
}

}  // namespace

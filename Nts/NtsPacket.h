// The NTS-protected time request and its reply (RFC 8915, section 5): the 48-byte NTPv4 header,
// then extension fields (RFC 7822): the Unique Identifier, one cookie, and the authenticator, whose
// AEAD covers the header and every field before it. The reply echoes the identifier and carries its
// new cookies encrypted inside its authenticator.
#pragma once

#include "IdSNTP/SntpPacket.h"
#include "Platform/Net/IdBytes.h"

#include <optional>

namespace NtsField {
inline constexpr std::uint16_t UniqueIdentifier = 0x0104;
inline constexpr std::uint16_t Cookie = 0x0204;
inline constexpr std::uint16_t CookiePlaceholder = 0x0304;
inline constexpr std::uint16_t Authenticator = 0x0404;
}  // namespace NtsField

inline constexpr std::size_t NtsUniqueIdSize = 32;
inline constexpr std::size_t NtsNonceSize = 16;

// Leap Indicator 0, Version 4, Mode 3 (client).
inline constexpr std::uint8_t NtpV4ClientHeader = 0x23;

// The AEAD of one direction's key. Seal returns the ciphertext as the extension field carries it
// (for AES-SIV, the synthetic IV and then the encrypted bytes); Open returns the plaintext, or
// nullopt when the ciphertext does not authenticate.
class TNtsAead {
public:
    virtual ~TNtsAead() = default;
    virtual TIdBytes Seal(TIdByteSpan nonce, TIdByteSpan associated, TIdByteSpan plaintext) const = 0;
    virtual std::optional<TIdBytes> Open(TIdByteSpan nonce, TIdByteSpan associated, TIdByteSpan ciphertext) const = 0;
};

// The request: the NTPv4 client header with `transmit`, then the identifier, the cookie,
// `placeholders` Cookie Placeholders of the cookie's size (each asks the server for one more
// cookie, RFC 8915 5.7) and the authenticator over them with `nonce` (nothing encrypted), sealed
// with the client-to-server key.
TIdBytes BuildNtsRequest(TNtpTimestamp transmit, TIdByteSpan uniqueId, TIdByteSpan cookie, TIdByteSpan nonce,
                          const TNtsAead& clientToServer, std::size_t placeholders = 0);

// A client keeps at most this many cookies (RFC 8915, 5.7).
inline constexpr std::size_t NtsMaxCookies = 8;
// A request fits one unfragmented datagram on any path: IPv6's minimum MTU less its headers.
inline constexpr std::size_t NtsMaxRequestSize = 1232;

// How many placeholders a request with a cookie of `cookieSize` bytes carries when `cookiesHeld`
// more are left: enough to bring the pool back to NtsMaxCookies, as far as NtsMaxRequestSize allows.
std::size_t NtsPlaceholderCount(std::size_t cookiesHeld, std::size_t cookieSize);

// The request's first 48 bytes: what a reply's Originate Timestamp must echo.
SntpPacket NtsRequestHeader(TIdByteSpan request);

// What a datagram from the time server is to the request with `uniqueId` and `requestHeader`.
enum class TNtsReplyKind {
    NotOurs,               // too short, malformed, or for another request (origin or identifier): dropped
    Unauthenticated,       // ours by its identifier but without an authenticator (a forged kiss code): dropped
    CookieRefused,         // kiss code NTSN with our identifier: the server could not use the cookie
    AuthenticationFailed,  // ours by its identifier, and its authenticator does not verify
    Authentic,             // the authenticator verifies over the header and our identifier
};

struct TNtsReply {
    TNtsReplyKind Kind = TNtsReplyKind::NotOurs;
    SntpPacket Header{};             // for every kind but NotOurs
    std::vector<TIdBytes> Cookies;  // the new cookies the authentic reply carried, encrypted
};

// Reads a datagram with the server-to-client key. Only the header and the fields before the
// authenticator are authenticated; fields after it are not read.
TNtsReply ReadNtsReply(TIdByteSpan datagram, const SntpPacket& requestHeader, TIdByteSpan uniqueId,
                       const TNtsAead& serverToClient);

// The records of the NTS key exchange (RFC 8915, section 4): the request the client sends over
// TLS, and the response read as it arrives. Each record is a 16-bit type whose top bit marks it
// critical, a 16-bit body length and the body.
#pragma once

#include "Platform/Net/IdBytes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace NtsKe {
inline constexpr std::uint16_t CriticalBit = 0x8000;
inline constexpr std::uint16_t EndOfMessage = 0;
inline constexpr std::uint16_t NextProtocol = 1;
inline constexpr std::uint16_t Error = 2;
inline constexpr std::uint16_t Warning = 3;
inline constexpr std::uint16_t AeadAlgorithm = 4;
inline constexpr std::uint16_t NewCookie = 5;
inline constexpr std::uint16_t Server = 6;
inline constexpr std::uint16_t Port = 7;

// The only next protocol and algorithm this client speaks: NTPv4 and AEAD_AES_SIV_CMAC_256.
inline constexpr std::uint16_t NtpV4 = 0;
inline constexpr std::uint16_t AesSivCmac256 = 15;

// The TLS application protocol, the port and the label the keys are exported under.
inline constexpr char Alpn[] = "ntske/1";
inline constexpr int DefaultPort = 4460;
inline constexpr char ExporterLabel[] = "EXPORTER-network-time-security";

// A response longer than this is no honest server's: eight cookies of a few hundred bytes at most.
inline constexpr std::size_t MaxResponseSize = 16 * 1024;
// A cookie longer than this is no honest server's either (servers send about a hundred bytes), and
// each one is sent back in a request, which must stay one unfragmented datagram.
inline constexpr std::size_t MaxCookieSize = 1024;
}  // namespace NtsKe

// NTPv4 with AES-SIV-CMAC-256, both critical, then the end of the message.
TIdBytes BuildNtsKeRequest();

// The exporter's context for one direction's key (RFC 8915, 5.1): the protocol, the algorithm and
// 0 for the client-to-server key, 1 for the server-to-client key.
enum class TNtsKeyDirection : std::uint8_t { ClientToServer = 0, ServerToClient = 1 };
TIdBytes NtsExporterContext(TNtsKeyDirection direction);

enum class TNtsKeOutcome {
    Incomplete,         // no End of Message yet: more bytes are needed
    Agreed,             // NTPv4, AES-SIV-CMAC-256 and at least one cookie
    ServerError,        // the server sent an Error record (ErrorCode)
    NoCommonProtocol,   // the server chose no protocol this client speaks
    NoCommonAlgorithm,  // the server chose no algorithm this client speaks
    NoCookie,           // agreed, but not one cookie came
    Malformed,          // a record broken, repeated or unknown and critical, a cookie too long, port 0, or
                        // the response too long
};

struct TNtsKeResponse {
    TNtsKeOutcome Outcome = TNtsKeOutcome::Incomplete;
    std::uint16_t ErrorCode = 0;   // ServerError's code
    std::vector<TIdBytes> Cookies;  // the first NtsMaxCookies of those the server sent
    std::string Server;            // the time server the response names; empty for the key-exchange host
    std::optional<std::uint16_t> Port;  // the time server's port; none for 123
};

// What a Next Protocol or AEAD Algorithm record chose: one value, or none (the empty list: nothing
// in common).
struct TNtsKeChoice {
    std::optional<std::uint16_t> Value;
};

// Reads a response as it arrives, each record once, whatever pieces it comes in. Records after the
// End of Message are not read.
class TNtsKeReader {
public:
    // Adds the bytes that arrived next; returns the outcome so far.
    TNtsKeOutcome Feed(TIdByteSpan bytes);
    // The response so far: nothing but its outcome until that is decided.
    TNtsKeResponse Response() const;

private:
    // Reads one whole record; its outcome, Incomplete while the response goes on.
    TNtsKeOutcome Read(std::uint16_t typeWord, TIdByteSpan body);
    TNtsKeOutcome Fail(TNtsKeOutcome outcome);
    TNtsKeOutcome Choose(std::optional<TNtsKeChoice>& choice, TIdByteSpan body);

    TNtsKeResponse response_;
    TIdBytes pending_;          // the start of a record not yet whole
    std::size_t consumed_ = 0;   // the bytes of the whole records read
    std::optional<TNtsKeChoice> protocol_;
    std::optional<TNtsKeChoice> algorithm_;
    bool serverSeen_ = false;
};

// A readable name for an outcome, for the report's detail.
const char* NtsKeOutcomeText(const TNtsKeResponse& response);

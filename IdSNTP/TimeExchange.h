// One exchange with a time server, as a value: how it ended, the server asked, the four timestamps
// of the exchange in UTC and whether the time was authenticated. The SNTP and NTS clients are two
// sources of such values behind one interface; the synchronisation turns any source's value into its
// report.
#pragma once

#include "Platform/System/UtcTime.h"

#include <QString>

#include <chrono>
#include <optional>
#include <string>

enum class TExchangeOutcome {
    Time,                  // a usable time: Times.Transmit is the server's
    NoReply,               // nothing answered this request within the time-out (Detail: seconds waited)
    ShortReply,            // the server's datagram was shorter than 48 bytes
    LeapAlarm,             // Leap Indicator 3: the server says its clock is not synchronised
    KissOfDeath,           // Stratum 0: the server sends no time (Detail: its kiss code, if printable)
    StratumTooHigh,        // Stratum above 15 (Detail: the stratum)
    NoTransmitTime,        // the Transmit Timestamp is zero: the server sent no time
    // NTS only
    BadServerAddress,      // an nts:// entry that names no host and port
    KeyExchangeFailed,     // the key exchange was refused, not answered in time, or broken
    CertificateRejected,   // the certificate is not trusted, names another host, or expired before this program's release
    CertificateExpired,    // this clock lies after the end of a certificate's validity
    NoCommonAlgorithm,     // no TLS 1.3, ntske/1, NTPv4 or AES-SIV-CMAC-256 in common
    AuthenticationFailed,  // replies with our identifier came, none authenticated
    CookieRefused,         // only NTSN came, after a fresh key exchange too: the server could not use the cookie
    OutsideCertificate,    // the authenticated time lies outside a certificate's validity (ServerTimeUtc() is it)
    ImpossibleTimes,       // the four timestamps cannot be of one exchange (Detail: which rule)
    BoundTooLarge,         // the error bound exceeds RFC 5905's MAXDIST, 1 s (Offset holds it)
};

// RFC 5905's T1 to T4.
struct TExchangeTimes {
    TUtcTime Originate{};    // this clock when the request went
    TUtcTime Receive{};      // the server's clock when the request came
    TUtcTime Transmit{};     // the server's clock when the reply went
    TUtcTime Destination{};  // this clock when the reply came
};

// What NTPv4 makes of the four timestamps (ClockOffset.h).
struct TClockOffset {
    std::chrono::nanoseconds Offset{};  // θ: the server's clock minus this one
    std::chrono::nanoseconds Delay{};   // δ: the round trip less the server's hold
    std::chrono::nanoseconds Bound{};   // λ: the root distance, a bound on θ's error
};

struct TTimeExchange {
    TExchangeOutcome Outcome = TExchangeOutcome::NoReply;
    std::string Detail;  // the library's or the server's words, a kiss code, a stratum, seconds waited
    std::string Server;  // the host of the server that answered (or was asked last)
    TExchangeTimes Times;  // as far as a reply gave them
    // The server authenticated the time (NTS), under certificates whose periods hold this clock.
    bool Authenticated = false;
    // From a source that computes the time as NTPv4 does (NTS); none for plain SNTP, whose time is
    // the server's transmit time as such.
    std::optional<TClockOffset> Offset;

    bool GaveTime() const { return Outcome == TExchangeOutcome::Time; }
    // The time a synchronisation sets: this clock's reading at the reply corrected by θ, or the
    // transmit time as such.
    TUtcTime ServerTimeUtc() const { return Offset ? Times.Destination + Offset->Offset : Times.Transmit; }
};

// NTP's port, and the wait for a reply: two seconds are ample for a server anywhere on the
// Internet, and a reply later than that is too old to set a clock by.
inline constexpr int NtpPort = 123;
inline constexpr int NtpReplyTimeoutMs = 2000;

// What one exchange asks, as the synchronisation hands it over.
struct TExchangeRequest {
    QString Server;  // the server box's entry: a host, or an nts:// address for an NTS source
    int Port = NtpPort;  // a plain server's port (an nts:// entry carries its own)
    int ReplyTimeoutMs = NtpReplyTimeoutMs;  // the wait for each reply
};

class TTimeSource {
public:
    virtual ~TTimeSource() = default;
    // One exchange with the request's server. Throws the network layer's exceptions (the name
    // lookup's and the socket's), EClockError when this clock cannot be read, and EAbort when the
    // source's abort signal ends a wait; every other ending is the value's outcome.
    virtual TTimeExchange Exchange(const TExchangeRequest& request) = 0;
};

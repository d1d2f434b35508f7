// The validity period of an X.509 certificate, read from its DER encoding: the key exchange judges
// it against the program's own clock and the authenticated time, not the library's reading of the
// system clock. Read here rather than through the TLS library, whose calls for it take a time_t
// (a 32-bit one in a 32-bit library).
#pragma once

#include "Platform/Net/IdBytes.h"
#include "Platform/System/UtcTime.h"

#include <cstdint>
#include <optional>
#include <span>

// Seconds since 1970-01-01 00:00:00 UTC, both ends included (RFC 5280, 4.1.2.5).
struct TCertificateValidity {
    std::int64_t NotBefore;
    std::int64_t NotAfter;

    bool Covers(std::int64_t unixSeconds) const { return NotBefore <= unixSeconds && unixSeconds <= NotAfter; }
    bool operator==(const TCertificateValidity&) const = default;
};

// Nullopt when the bytes are no certificate, or its validity is not UTCTime or GeneralizedTime in
// the form RFC 5280 requires (seconds, "Z").
std::optional<TCertificateValidity> ReadCertificateValidity(TIdByteSpan der);

// Where this clock lies against the periods of a verified path, the rules in the order they are
// applied (the first that holds decides):
enum class TClockAgainstPeriods {
    EndedBeforeRelease,  // a period ended before the program's release: the certificate is dead, whatever the clock says
    After,               // the clock lies after a period's end: to this clock the certificate has expired
    Before,              // the clock lies before a period's start: the clock is behind (a board without a
                         // battery-backed clock), and a time can be taken, but not as authenticated
    Inside,              // the clock lies inside every period
};
TClockAgainstPeriods JudgeClock(std::span<const TCertificateValidity> periods, std::int64_t clockSeconds,
                                std::int64_t releaseSeconds);

// What the dates say of the time a synchronisation would set, judged once that time is known (for
// NTS, this clock's reading at the reply corrected by the offset), the rules in the order they are
// applied:
enum class TTimeAgainstDates {
    BeforeRelease,   // before the program's release: wrong, whoever sent it and however it was authenticated
    OutsidePeriods,  // outside a period of the verified path: refused, whatever the clock says
    Usable,
};
// `periods` empty for a time no certificate vouches for (plain SNTP).
TTimeAgainstDates JudgeTime(TUtcTime time, std::span<const TCertificateValidity> periods, std::int64_t releaseSeconds);

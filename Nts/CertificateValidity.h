// The validity period of an X.509 certificate, read from its DER encoding: the key exchange judges
// it against the program's own clock and the authenticated time, not the library's reading of the
// system clock. Read here rather than through the TLS library, whose calls for it take a time_t
// (a 32-bit one in a 32-bit library).
#pragma once

#include "Nts/NtsBytes.h"

#include <cstdint>
#include <optional>

// Seconds since 1970-01-01 00:00:00 UTC, both ends included (RFC 5280, 4.1.2.5).
struct TCertificateValidity {
    std::int64_t NotBefore;
    std::int64_t NotAfter;

    bool Covers(std::int64_t unixSeconds) const { return NotBefore <= unixSeconds && unixSeconds <= NotAfter; }
    bool operator==(const TCertificateValidity&) const = default;
};

// Nullopt when the bytes are no certificate, or its validity is not UTCTime or GeneralizedTime in
// the form RFC 5280 requires (seconds, "Z").
std::optional<TCertificateValidity> ReadCertificateValidity(TNtsByteSpan der);

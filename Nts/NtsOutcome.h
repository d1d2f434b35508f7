// How an NTS synchronisation's exchange ended: the key exchange's causes and the time exchange's.
#pragma once

enum class TNtsOutcome {
    None,                  // nothing has ended yet, or the last one raised
    Time,                  // an authenticated time (Authenticated says how far to trust it)
    KeyExchangeFailed,     // the key exchange was refused, not answered in time, or broken
    CertificateRejected,   // the certificate is not trusted, names another host, or expired before this program's release
    CertificateExpired,    // this clock lies after the end of a certificate's validity
    NoCommonAlgorithm,     // no TLS 1.3, ntske/1, NTPv4 or AES-SIV-CMAC-256 in common
    AuthenticationFailed,  // replies with our identifier came, none authenticated
    CookieRefused,         // only NTSN came, after a fresh key exchange too: the server could not use the cookie
    OutsideCertificate,    // the authenticated time lies outside a certificate's validity
    Refused,               // authenticated, but the header's own checks refused it: SntpOutcome says why
};

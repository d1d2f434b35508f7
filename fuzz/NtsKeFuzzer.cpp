// Feeds raw bytes to what the client reads from a key-exchange server: the response's records,
// as far as they go, and a certificate's validity period.
#include "Nts/CertificateValidity.h"
#include "Nts/NtsKeRecords.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TIdByteSpan bytes(data, size);
    TNtsKeReader whole;
    whole.Feed(bytes);
    const TNtsKeResponse response = whole.Response();
    // Cookies come only with an agreement, at most eight, and none is empty or longer than the cap.
    Check((response.Outcome == TNtsKeOutcome::Agreed) == !response.Cookies.empty());
    Check(response.Cookies.size() <= NtsMaxCookies);
    for (const TIdBytes& cookie : response.Cookies)
        Check(!cookie.empty() && cookie.size() <= NtsKe::MaxCookieSize);
    Check(!response.Port || *response.Port != 0);

    // The same bytes in pieces, as TLS records may cut them (the first byte sets their size), read
    // the same as whole.
    if (size > 0) {
        const std::size_t piece = data[0] % 7 + 1;
        TNtsKeReader reader;
        for (std::size_t at = 0; at < size; at += piece)
            reader.Feed(bytes.subspan(at, std::min(piece, size - at)));
        const TNtsKeResponse pieces = reader.Response();
        Check(pieces.Outcome == response.Outcome && pieces.Cookies == response.Cookies && pieces.Server == response.Server
              && pieces.Port == response.Port && pieces.ErrorCode == response.ErrorCode);
    }
    Check(response.Server.size() <= 255);
    Check(response.Outcome != TNtsKeOutcome::Incomplete || size < NtsKe::MaxResponseSize);

    if (const auto validity = ReadCertificateValidity(bytes)) {
        // Any period a certificate can state lies between 1950 and the end of 9999.
        Check(validity->NotBefore >= -631'152'000 && validity->NotAfter <= 253'402'300'799);
    }
    return 0;
}

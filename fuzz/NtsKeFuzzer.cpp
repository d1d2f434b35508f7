// Feeds raw bytes to what the client reads from a key-exchange server: the response's records,
// as far as they go, and a certificate's validity period.
#include "Nts/CertificateValidity.h"
#include "Nts/NtsKeRecords.h"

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
    const TNtsByteSpan bytes(data, size);
    const TNtsKeResponse response = ParseNtsKeResponse(bytes);
    // Cookies come only with an agreement, and none is empty.
    Check((response.Outcome == TNtsKeOutcome::Agreed) == !response.Cookies.empty());
    for (const TNtsBytes& cookie : response.Cookies)
        Check(!cookie.empty() && cookie.size() <= size);
    Check(response.Server.size() <= 255);
    Check(response.Outcome != TNtsKeOutcome::Incomplete || size < NtsKe::MaxResponseSize);

    if (const auto validity = ReadCertificateValidity(bytes)) {
        // Any period a certificate can state lies between 1950 and the end of 9999.
        Check(validity->NotBefore >= -631'152'000 && validity->NotAfter <= 253'402'300'799);
    }
    return 0;
}

#include "Platform/System/TimeZone.h"

namespace {

// Wraps like the 32-bit sum of the original platform rather than overflowing.
std::int32_t Sum32(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

std::optional<std::int32_t> ZoneBiasMinutes(DWORD state, const TIME_ZONE_INFORMATION& zone)
{
    switch (state) {
    case TIME_ZONE_ID_UNKNOWN:
        return zone.Bias;
    case TIME_ZONE_ID_STANDARD:
        return Sum32(zone.Bias, zone.StandardBias);
    case TIME_ZONE_ID_DAYLIGHT:
        return Sum32(zone.Bias, zone.DaylightBias);
    default:
        return std::nullopt;
    }
}

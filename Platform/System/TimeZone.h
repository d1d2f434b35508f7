// Stands in for the Win32 time-zone record (GetTimeZoneInformation, in ClockSeam.h, fills it).
#pragma once

#include "Platform/System/WinTypes.h"

#include <cstdint>
#include <optional>

// Minutes, UTC minus local time; only the three biases of the Win32 record are kept.
struct TIME_ZONE_INFORMATION {
    std::int32_t Bias;
    std::int32_t StandardBias;
    std::int32_t DaylightBias;
};

inline constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;   // the zone has no daylight saving
inline constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
inline constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
inline constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

// The bias in force, in minutes, for a state and record as GetTimeZoneInformation returns them:
// Bias, plus StandardBias or DaylightBias by state, summed as signed 32-bit numbers. Empty for a
// state that reports a failure.
std::optional<std::int32_t> ZoneBiasMinutes(DWORD state, const TIME_ZONE_INFORMATION& zone);

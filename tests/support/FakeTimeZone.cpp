/*
 * Answers time zone queries from one file-wide record, so what Set, Fail or Reset stores there
 * shows at the very next query.
 */
#include "FakeTimeZone.h"

#include "Platform/System/ClockSeam.h"
#include "Platform/System/LastError.h"

namespace {

struct State {
    DWORD state = TIME_ZONE_ID_UNKNOWN;
    TIME_ZONE_INFORMATION zone{};
    DWORD error = 0;
};
State fake;

}  // namespace

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone)
{
    if (fake.error != 0) {
        SetLastError(fake.error);
        return TIME_ZONE_ID_INVALID;
    }
    *zone = fake.zone;
    return fake.state;
}

namespace FakeTimeZone {

void Set(DWORD state, std::int32_t bias, std::int32_t standardBias, std::int32_t daylightBias)
{
    // The closing 0 clears a failure set by Fail, so queries succeed again.
    fake = State{state, {bias, standardBias, daylightBias}, 0};
}

void Fail(DWORD errorCode)
{
    fake.error = errorCode;
}

void Reset()
{
    fake = State{};
}

}  // namespace FakeTimeZone

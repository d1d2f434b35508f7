#include "FakeClock.h"

#include "FakeTimeZone.h"
#include "Platform/System/LastError.h"
#include "Platform/System/LocalTime.h"
#include "Platform/System/TimeZone.h"

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace {

struct State {
    TDateTime now = FakeClock::DefaultTime;
    bool followReal = false;
    bool refuse = false;
    int readsUntilThrow = 0;
    int changes = 0;
};
State state;

TDateTime RealLocalTime()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const double utc = UnixEpochDateTime
        + std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() / MSecsPerDay;
    TIME_ZONE_INFORMATION zone{};
    const auto bias = ZoneBiasMinutes(GetTimeZoneInformation(&zone), zone);
    return utc - bias.value_or(0) / 1440.0;
}


}  // namespace

void GetLocalTime(SYSTEMTIME* time)
{
    if (state.readsUntilThrow > 0 && --state.readsUntilThrow == 0)
        throw std::runtime_error("fake clock: read failed");
    *time = DateTimeToSystemTime(state.followReal ? RealLocalTime() : state.now);
}

BOOL SetLocalTime(const SYSTEMTIME* time)
{
    if (state.refuse) {
        SetLastError(EPERM);
        return 0;
    }
    if (time == nullptr || !IsValidSystemTime(*time)) {
        SetLastError(EINVAL);
        return 0;
    }
    state.now = SystemTimeToDateTime(*time);
    state.followReal = false;
    ++state.changes;
    return 1;
}

namespace FakeClock {

void Set(TDateTime localTime)
{
    state.now = localTime;
    state.followReal = false;
}

void FollowRealTime()
{
    state.followReal = true;
}

void RefuseChanges()
{
    state.refuse = true;
}

void ThrowOnRead(int n)
{
    state.readsUntilThrow = n;
}

int ChangeCount()
{
    return state.changes;
}

void Reset()
{
    state = State{};
}

}  // namespace FakeClock

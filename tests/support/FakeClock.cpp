#include "FakeClock.h"

#include "FakeTimeZone.h"
#include "Platform/System/LastError.h"
#include "Platform/System/LocalTime.h"
#include "Platform/System/TickCount.h"
#include "Platform/System/TimeZone.h"
#include "Platform/System/UtcTimespec.h"

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

struct State {
    TDateTime now = FakeClock::DefaultTime;
    bool followReal = false;
    TClockRefusal refusal = TClockRefusal::None;
    QString refusalDetail;
    int failingReadAfterChange = 0;
    int readsUntilThrow = 0;
    int changes = 0;
    std::uint64_t ticks = FakeClock::DefaultTicks;
    int changeDelayMs = 0;
    bool readsFail = false;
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
    if (state.readsFail)
        throw EClockError("The clock cannot be read: Value too large for defined data type");
    if (state.readsUntilThrow > 0 && --state.readsUntilThrow == 0)
        throw std::runtime_error("fake clock: read failed");
    *time = DateTimeToSystemTime(state.followReal ? RealLocalTime() : state.now);
}

TClockChangeResult ChangeLocalTime(const SYSTEMTIME& time, const TClockChangeOptions&)
{
    if (!IsValidSystemTime(time)) {
        SetLastError(EINVAL);
        return {TClockRefusal::InvalidTime, {}};
    }
    // The real clock's range, in the stand-in zone.
    TIME_ZONE_INFORMATION zone{};
    const auto bias = ZoneBiasMinutes(GetTimeZoneInformation(&zone), zone);
    if (bias && !ClockCanHold(UtcTimespecOf(time, *bias))) {
        SetLastError(EINVAL);
        return {TClockRefusal::TimeOutOfRange, {}};
    }
    if (state.changeDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(state.changeDelayMs));
    if (state.refusal != TClockRefusal::None) {
        SetLastError(EPERM);
        return {state.refusal, state.refusalDetail};
    }
    state.now = SystemTimeToDateTime(time);
    state.followReal = false;
    ++state.changes;
    state.readsUntilThrow = state.failingReadAfterChange;
    state.failingReadAfterChange = 0;
    SetLastError(0);
    return {};
}

std::uint64_t GetTickCount64()
{
    return state.ticks;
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

void RefuseChanges(TClockRefusal refusal, const QString& detail)
{
    state.refusal = refusal;
    state.refusalDetail = detail;
}

void FailReads()
{
    state.readsFail = true;
}

void FailReadAfterChange(int n)
{
    state.failingReadAfterChange = n;
}

int ChangeCount()
{
    return state.changes;
}

std::uint64_t Ticks()
{
    return state.ticks;
}

void AdvanceTicks(std::uint64_t milliseconds)
{
    state.ticks += milliseconds;
}

void SlowChanges(int milliseconds)
{
    state.changeDelayMs = milliseconds;
}

void Reset()
{
    state = State{};
}

}  // namespace FakeClock

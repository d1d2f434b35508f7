#include "FakeClock.h"

#include "FakeTimeZone.h"
#include "TestNamespace.h"
#include "Platform/System/ClockSeam.h"
#include "Platform/System/TimeZone.h"
#include "Platform/System/UtcTime.h"

#include <chrono>
#include <functional>
#include <utility>
#include <stdexcept>
#include <thread>

namespace {

// The fake zone's bias in force, in minutes; none when it cannot be read.
std::int32_t BiasMinutes()
{
    TIME_ZONE_INFORMATION zone{};
    return ZoneBiasMinutes(GetTimeZoneInformation(&zone), zone).value_or(0);
}

TUtcTime UtcOfLocal(TDateTime localTime)
{
    return UtcTimeOfLocal(localTime, BiasMinutes()).value();
}

struct State {
    // The clock runs in UTC, as the real one does: a change of the fake zone moves its local time.
    TUtcTime utc = UtcOfLocal(FakeClock::DefaultTime);
    // Following the real clock: runs at its pace, `realOffset` from it (changes move the offset).
    bool followReal = false;
    std::chrono::nanoseconds realOffset{};
    TClockRefusal refusal = TClockRefusal::None;
    QString refusalDetail;
    int failingReadAfterChange = 0;
    int readsUntilThrow = 0;
    int changes = 0;
    std::uint64_t ticks = FakeClock::DefaultTicks;
    int changeDelayMs = 0;
    std::function<void()> duringChange;
    bool readsFail = false;
};
State state;

// This clock cannot set the machine's: say so to the namespace guard.
const bool markedAsStandIn = (MarkStandInClockLinked(), true);

TUtcTime RealTime()
{
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

// The clock's time now, without the failures a test asks of the read seams.
TUtcTime ClockTime()
{
    if (state.followReal)
        return RealTime() + state.realOffset;
    return state.utc;
}

TUtcTime Reading()
{
    if (state.readsFail)
        throw EClockError("The clock cannot be read: Value too large for defined data type");
    if (state.readsUntilThrow > 0 && --state.readsUntilThrow == 0)
        throw std::runtime_error("fake clock: read failed");
    return ClockTime();
}

}  // namespace

void GetLocalTime(SYSTEMTIME* time)
{
    *time = DateTimeToSystemTime(LocalTimeOf(Reading(), BiasMinutes()));
}

TUtcTime ReadUtcClock()
{
    return Reading();
}

TClockChangeResult StepClock(std::chrono::nanoseconds offset, const TClockChangeOptions&)
{
    // Relative to the clock at this moment, as the real one is; a step to before 1970 fails there.
    if (!ClockCanHold(ClockTime() + offset))
        return {TClockRefusal::TimeOutOfRange, {}};
    if (state.changeDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(state.changeDelayMs));
    if (state.duringChange)
        std::exchange(state.duringChange, nullptr)();
    const TUtcTime from = ClockTime();
    if (state.refusal != TClockRefusal::None)
        return {state.refusal, state.refusalDetail};
    // A running clock keeps running from the time set, as the real one does.
    if (state.followReal)
        state.realOffset += offset;
    else
        state.utc = from + offset;
    ++state.changes;
    state.readsUntilThrow = state.failingReadAfterChange;
    state.failingReadAfterChange = 0;
    return {};
}

std::uint64_t GetTickCount64()
{
    return state.ticks;
}

namespace FakeClock {

void Set(TDateTime localTime)
{
    state.utc = UtcOfLocal(localTime);
    state.followReal = false;
}

void SetUtc(TUtcTime utc)
{
    state.utc = utc;
    state.followReal = false;
}

TUtcTime Utc()
{
    return ClockTime();
}

void DuringNextChange(std::function<void()> action)
{
    state.duringChange = std::move(action);
}

void FollowRealTime()
{
    state.followReal = true;
    state.realOffset = {};
}

void RunFrom(TDateTime localTime)
{
    state.followReal = true;
    state.realOffset = UtcOfLocal(localTime) - RealTime();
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

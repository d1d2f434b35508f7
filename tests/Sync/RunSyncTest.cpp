// The synchronisation's pipeline from a source's exchange to the clock, on the stand-in clock and
// zone: it works in UTC, so a change of the zone while the clock's change waits (a password prompt
// open across the change of daylight saving) moves nothing, and local time is for display only.
#include "DateTimeText.h"
#include "FakeClock.h"
#include "FakeTimeZone.h"
#include "Sync/RunSync.h"
#include "Platform/System/ClockSeam.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <utility>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A source whose exchange gives the time it is told, and runs `afterReply` as its reply comes.
class FixedSource : public TTimeSource {
public:
    explicit FixedSource(TUtcTime serverTime, std::function<void()> afterReply = {}) : afterReply_(std::move(afterReply))
    {
        exchange_.Outcome = TExchangeOutcome::Time;
        exchange_.Server = "127.0.0.1";
        exchange_.Times.Transmit = serverTime;
    }
    TTimeExchange Exchange(const TExchangeRequest&) override
    {
        exchange_.Times.Originate = exchange_.Times.Destination = ReadUtcClock();
        if (afterReply_)
            afterReply_();
        return exchange_;
    }

private:
    TTimeExchange exchange_;
    std::function<void()> afterReply_;
};

// Central Europe: CET is UTC+1 (bias -60), CEST adds an hour (daylight bias -60).
void CentralEurope(DWORD state)
{
    FakeTimeZone::Set(state, -60, 0, -60);
}

enum class When { AsTheReplyComes, WhileTheChangeWaits };

struct ZoneChangeCase {
    const char* name;
    When when;
    DWORD before;  // the zone's state when the synchronisation starts
    DWORD after;   // and from `when` on
    TUtcTime clock;
    TUtcTime server;
    double step;
    const char* serverLocal;  // the report's server time, in the zone after the reply
    const char* clockLocal;   // the set clock's local time, in the zone at the end
};

TEST(RunSyncTest, AChangeOfTheZoneBetweenTheReplyAndTheSetMovesNothing)
{
    // 2024-10-27 01:00:00 UTC: CEST ends, and local 02:00 to 03:00 comes twice.
    const TUtcTime autumn{seconds{1'729'990'800}};
    // 2024-03-31 01:00:00 UTC: CEST begins, and local 02:00 to 03:00 never comes.
    const TUtcTime spring{seconds{1'711'846'800}};
    const ZoneChangeCase cases[] = {
        {"daylight saving ends while a password prompt is open", When::WhileTheChangeWaits, TIME_ZONE_ID_DAYLIGHT,
         TIME_ZONE_ID_STANDARD, autumn - seconds{1}, autumn + milliseconds{1'250}, 2.25, "2024-10-27 03:00:01.250",
         "2024-10-27 02:00:01.250"},
        {"daylight saving ends as the reply comes", When::AsTheReplyComes, TIME_ZONE_ID_DAYLIGHT, TIME_ZONE_ID_STANDARD,
         autumn - seconds{1}, autumn + milliseconds{1'250}, 2.25, "2024-10-27 02:00:01.250", "2024-10-27 02:00:01.250"},
        {"daylight saving begins while a password prompt is open", When::WhileTheChangeWaits, TIME_ZONE_ID_STANDARD,
         TIME_ZONE_ID_DAYLIGHT, spring - seconds{30}, spring + seconds{30}, 60, "2024-03-31 02:00:30.000",
         "2024-03-31 03:00:30.000"},
        {"an hour behind, into the repeated hour", When::WhileTheChangeWaits, TIME_ZONE_ID_DAYLIGHT, TIME_ZONE_ID_STANDARD,
         autumn - seconds{1800}, autumn + seconds{1800}, 3600, "2024-10-27 03:30:00.000", "2024-10-27 02:30:00.000"},
        {"inside the repeated hour, no change", When::WhileTheChangeWaits, TIME_ZONE_ID_STANDARD, TIME_ZONE_ID_STANDARD,
         autumn + seconds{1800}, autumn + seconds{1801}, 1, "2024-10-27 02:30:01.000", "2024-10-27 02:30:01.000"},
    };
    for (const ZoneChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CentralEurope(c.before);
        FakeClock::SetUtc(c.clock);
        const auto changeZone = [&c] { CentralEurope(c.after); };
        if (c.when == When::WhileTheChangeWaits)
            FakeClock::DuringNextChange(changeZone);
        FixedSource source(c.server, c.when == When::AsTheReplyComes ? std::function<void()>(changeZone) : nullptr);

        const TSyncReport report = RunSync(source, {});

        ASSERT_EQ(report.Cause, TSyncCause::Synchronised) << SyncCauseName(report.Cause);
        EXPECT_EQ(FakeClock::Utc(), c.server) << "the clock holds the server's time";
        EXPECT_DOUBLE_EQ(report.StepSeconds, c.step);
        EXPECT_EQ(DateTimeText(report.ServerTime), c.serverLocal);
        EXPECT_EQ(DateTimeText(Now()), c.clockLocal);
        EXPECT_EQ(report.SyncedAt, Now());
    }
}

// The zone is read for the report before the clock is touched: when it cannot be read, nothing is.
TEST(RunSyncTest, AZoneThatCannotBeReadLeavesTheClockAlone)
{
    const TUtcTime before = FakeClock::Utc();
    FakeTimeZone::Fail(EIO);
    FixedSource source(before + seconds{90});
    const TSyncReport report = RunSync(source, {});
    EXPECT_EQ(report.Cause, TSyncCause::ZoneUnreadable);
    EXPECT_FALSE(report.Detail.isEmpty());
    EXPECT_EQ(FakeClock::ChangeCount(), 0);
    EXPECT_EQ(FakeClock::Utc(), before);
}

// Each way the clock's change can be refused ends in its own cause, with the refusal's words.
TEST(RunSyncTest, EachRefusalOfTheClockEndsInItsCause)
{
    using R = TClockRefusal;
    using C = TSyncCause;
    const std::pair<R, C> table[] = {
        {R::InvalidTime, C::ClockError},
        {R::TimeOutOfRange, C::TimeOutOfRange},
        {R::ClockUnreadable, C::ClockUnreadable},
        {R::ZoneUnreadable, C::ZoneUnreadable},
        {R::NoRight, C::NoRight},
        {R::NotAuthorised, C::NotAuthorised},
        {R::AuthorisationTimedOut, C::AuthorisationTimedOut},
        {R::AutomaticSyncOn, C::AutomaticSyncOn},
        {R::NoTimeService, C::NoTimeService},
        {R::TimeServiceTimedOut, C::TimeServiceTimedOut},
        {R::TimeServiceError, C::TimeServiceError},
        {R::SystemError, C::ClockError},
    };
    for (const auto& [refusal, cause] : table) {
        SCOPED_TRACE(SyncCauseName(cause));
        FakeClock::Reset();
        FakeClock::RefuseChanges(refusal, QStringLiteral("the words"));
        FixedSource source(FakeClock::Utc() + seconds{90});
        const TSyncReport report = RunSync(source, {});
        EXPECT_EQ(report.Cause, cause);
        EXPECT_EQ(report.Detail, QStringLiteral("the words"));
        EXPECT_EQ(report.SyncedAt, 0);
    }
}

}  // namespace

// When the schedule starts a synchronisation: one at a time, a click remembered, the waits after
// failures and what each kiss code asks.
#include "MainWindow/SyncSchedule.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString Server = QStringLiteral("pool.ntp.org");
// A second server, to tell a wait that holds for whichever server is asked from a stop that holds
// for one server only.
const QString Other = QStringLiteral("time.nist.gov");
constexpr TDateTime Today = 45'345.5;  // 2024-02-23 12:00

// Only a success carries SyncedAt, which the schedule then reports as its LastSyncTime.
TSyncReport Ended(TSyncCause cause, const QString& server = Server)
{
    TSyncReport report;
    report.Cause = cause;
    report.Server = server;
    if (cause == TSyncCause::Synchronised)
        report.SyncedAt = Today;
    return report;
}

TEST(SyncScheduleTest, RetryWaitsDoubleFromSixteenSecondsToAtMost1024)
{
    // The wait is 16 s doubled for each further failure: the seventh gives 16 * 64 = 1024 s, the
    // cap. The count of 1000 checks that a long run of failures stays there instead of overflowing
    // the doubling.
    const std::pair<int, std::uint64_t> cases[] = {
        {1, 16'000}, {2, 32'000}, {3, 64'000}, {4, 128'000}, {5, 256'000},
        {6, 512'000}, {7, 1'024'000}, {8, 1'024'000}, {1000, 1'024'000},
    };
    for (const auto& [failures, wait] : cases)
        EXPECT_EQ(RetryWaitMs(failures), wait) << failures;
}

TEST(SyncScheduleTest, OneRunsAtATimeATickDuringItIsDroppedAndOneClickWaits)
{
    using S = TSyncStart;
    TSyncSchedule schedule;
    EXPECT_EQ(schedule.Tick(Today, 0, Server), S::Tick) << "never synchronised: due";
    EXPECT_TRUE(schedule.InFlight());
    EXPECT_EQ(schedule.Tick(Today, 1'000, Server), S::None) << "dropped";
    EXPECT_EQ(schedule.Click(), S::None);
    EXPECT_EQ(schedule.Click(), S::None);
    EXPECT_TRUE(schedule.ClickWaiting());

    // The remembered click starts the next run at once, without the 16 s wait the failure would
    // impose on a tick. The return value is the start itself: the schedule is already in flight
    // again, so the caller must run it and report its end.
    EXPECT_EQ(schedule.Finished(Ended(TSyncCause::NoReply), 2'000), S::Click) << "the clicks, as one";
    EXPECT_TRUE(schedule.InFlight());
    EXPECT_FALSE(schedule.ClickWaiting());
    EXPECT_EQ(schedule.Finished(Ended(TSyncCause::Synchronised), 3'000), S::None);
    EXPECT_FALSE(schedule.InFlight());
    EXPECT_EQ(schedule.LastSyncTime(), Today);
    EXPECT_EQ(schedule.FailuresInARow(), 0);

    // Whether a success is due again goes by the date in the first argument, here one day later,
    // not by the milliseconds in the second.
    EXPECT_EQ(schedule.Tick(Today + 1, 4'000, Server), S::None) << "not due for a week";
    EXPECT_EQ(schedule.Click(), S::Click) << "a click is never held back when none runs";
}

struct AfterCase {
    const char* name;
    TSyncCause cause;
    std::optional<std::uint64_t> nextTickMs;  // the first tick that asks the same server; none: never
    std::optional<std::uint64_t> otherServerMs;
};

// What one failure at monotonic time 0 does to the next automatic attempts.
TEST(SyncScheduleTest, EachFailureHasItsWaitAndAServerThatSaysStopIsNotAskedAgain)
{
    using C = TSyncCause;
    // RATE goes straight to the longest wait after a single failure, and for the other server too.
    // A stop silences only the server that sent it; another one waits the ordinary 16 s.
    const AfterCase cases[] = {
        {"no reply", C::NoReply, 16'000, 16'000},
        {"stratum 0, unknown or unprintable code", C::KissOfDeath, 16'000, 16'000},
        {"RATE", C::ServerSaysSlowDown, 1'024'000, 1'024'000},
        {"DENY or RSTR", C::ServerSaysStop, std::nullopt, 16'000},
    };
    for (const AfterCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSyncSchedule schedule;
        ASSERT_EQ(schedule.Click(), TSyncStart::Click);
        // Ending the run at time 0 makes each due time in the table equal to the wait itself.
        ASSERT_EQ(schedule.Finished(Ended(c.cause), 0), TSyncStart::None);
        for (const auto& [server, due] : {std::pair{Server, c.nextTickMs}, std::pair{Other, c.otherServerMs}}) {
            SCOPED_TRACE(server.toStdString());
            // A tick that starts a run leaves the schedule in flight, and further ticks would then
            // be dropped. Each server is therefore tried on its own copy of the state after the
            // failure.
            TSyncSchedule copy = schedule;
            if (due) {
                EXPECT_EQ(copy.Tick(Today, *due - 1, server), TSyncStart::None) << "a millisecond early";
                EXPECT_EQ(copy.Tick(Today, *due, server), TSyncStart::Tick);
            } else {
                // About eleven days, far beyond the longest wait of 1024 s, so only the remembered
                // stop can hold this tick back.
                EXPECT_EQ(copy.Tick(Today, 1'000'000'000, server), TSyncStart::None);
            }
        }
    }
}

TEST(SyncScheduleTest, AClickStillAsksAServerThatSaidStopAndASuccessForgetsIt)
{
    TSyncSchedule schedule;
    schedule.Click();
    schedule.Finished(Ended(TSyncCause::ServerSaysStop), 0);
    ASSERT_TRUE(schedule.SaidStop(Server));

    EXPECT_EQ(schedule.Click(), TSyncStart::Click) << "the user asked";
    schedule.Finished(Ended(TSyncCause::ServerSaysStop), 1'000);
    EXPECT_TRUE(schedule.SaidStop(Server));

    schedule.Click();
    schedule.Finished(Ended(TSyncCause::Synchronised), 2'000);
    EXPECT_FALSE(schedule.SaidStop(Server));
    // The period's end is inclusive: exactly SyncPeriodDays after the success the tick starts. Had
    // the stop been kept, this tick would return None.
    EXPECT_EQ(schedule.Tick(Today + SyncPeriodDays, 3'000, Server), TSyncStart::Tick) << "due a week later";
}

}  // namespace

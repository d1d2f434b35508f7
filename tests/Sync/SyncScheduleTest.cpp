// When the schedule starts a synchronisation: one at a time, a click remembered, the week between
// successes, the waits after failures and what each kiss code asks. The window's own tests show
// only that it feeds the schedule the clock's time, the monotonic count and the reports.
#include "Sync/SyncSchedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString Server = QStringLiteral("pool.ntp.org");
const QString Other = QStringLiteral("time.nist.gov");
constexpr TDateTime Today = 45'345.5;  // 2024-02-23 12:00

TSyncReport Ended(TSyncCause cause, const QString& server = Server)
{
    TSyncReport report;
    report.Cause = cause;
    report.Entry = server;
    if (cause == TSyncCause::Synchronised)
        report.SyncedAt = Today;
    return report;
}

TEST(SyncScheduleTest, RetryWaitsDoubleFromSixteenSecondsToAtMost1024)
{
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

    EXPECT_EQ(schedule.Finished(Ended(TSyncCause::NoReply), 2'000), S::Click) << "the clicks, as one";
    EXPECT_TRUE(schedule.InFlight());
    EXPECT_FALSE(schedule.ClickWaiting());
    EXPECT_EQ(schedule.Finished(Ended(TSyncCause::Synchronised), 3'000), S::None);
    EXPECT_FALSE(schedule.InFlight());
    EXPECT_EQ(schedule.LastSyncTime(), Today);
    EXPECT_EQ(schedule.FailuresInARow(), 0);

    EXPECT_EQ(schedule.Tick(Today + 1, 4'000, Server), S::None) << "not due for a week";
    EXPECT_EQ(schedule.Click(), S::Click) << "a click is never held back when none runs";
}

// When a tick starts a synchronisation, after the ones before it. Every earlier one was started by a
// click and ended at monotonic time 0 and time of day Today; then the tick comes at `tickMs` and
// `tickDays` from Today, for `server`. The rules: a week between successes either way (by the time
// of day); after failures a wait of 16 s doubling up to 1024 s (by the monotonic count, which a step
// of the clock does not move); RATE waits the longest; DENY and RSTR stop the timer for that server.
struct TickCase {
    const char* name;
    std::vector<TSyncCause> before;
    double tickDays;
    std::uint64_t tickMs;
    TSyncStart expected;
    QString server = Server;
};

TEST(SyncScheduleTest, WhenATickStartsOne)
{
    using C = TSyncCause;
    using S = TSyncStart;
    const double ms = 1.0 / 86'400'000;
    const std::vector<C> ok{C::Synchronised};
    const std::vector<C> silent{C::NoReply};
    const std::vector<C> threeSilent{C::NoReply, C::NoReply, C::NoReply};
    const std::vector<C> eightSilent(8, C::NoReply);
    const std::vector<C> deny{C::ServerSaysStop};
    const TickCase cases[] = {
        {"never synchronised", {}, 0, 0, S::Tick},
        {"a success, a week less a millisecond later", ok, 7 - ms, 1, S::None},
        {"a success, a week later", ok, 7, 1, S::Tick},
        {"a success, the clock a week less a millisecond back", ok, -7 + ms, 1, S::None},
        {"a success, the clock a week back", ok, -7, 1, S::Tick},
        {"a success, the same day", ok, 0, 1, S::None},
        {"a failure, a millisecond before 16 s", silent, 0, 15'999, S::None},
        {"a failure, 16 s", silent, 0, 16'000, S::Tick},
        {"a failure, the clock a day ahead, not yet 16 s", silent, 1, 15'999, S::None},
        {"a failure, another server, 16 s", silent, 0, 16'000, S::Tick, Other},
        {"three failures, a millisecond before 64 s", threeSilent, 0, 63'999, S::None},
        {"three failures, 64 s", threeSilent, 0, 64'000, S::Tick},
        {"eight failures, at most 1024 s", eightSilent, 0, 1'024'000, S::Tick},
        {"failures, a success, a failure: 16 s again", {C::NoReply, C::NoReply, C::NoReply, C::Synchronised, C::NoReply}, 7,
         16'000, S::Tick},
        {"a stratum-0 answer with an unknown code, 16 s", {C::KissOfDeath}, 0, 16'000, S::Tick},
        {"RATE, a millisecond before 1024 s", {C::ServerSaysSlowDown}, 0, 1'023'999, S::None},
        {"RATE, 1024 s", {C::ServerSaysSlowDown}, 0, 1'024'000, S::Tick},
        {"DENY or RSTR, long after", deny, 7, 1'000'000'000, S::None},
        {"DENY or RSTR, another server, 16 s", deny, 0, 16'000, S::Tick, Other},
        {"a step too large for a tick, long after", {C::Synchronised, C::StepTooLarge}, 7, 1'000'000'000, S::None},
        {"a step too large for a tick, another server", {C::Synchronised, C::StepTooLarge}, 7, 16'000, S::Tick, Other},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSyncSchedule schedule;
        for (const TSyncCause cause : c.before) {
            ASSERT_EQ(schedule.Click(), S::Click);
            ASSERT_EQ(schedule.Finished(Ended(cause), 0), S::None);
        }
        EXPECT_EQ(schedule.Tick(Today + c.tickDays, c.tickMs, c.server), c.expected);
    }
}

TEST(SyncScheduleTest, AClickStillAsksAServerThatSaidStopAndASuccessForgetsIt)
{
    TSyncSchedule schedule;
    schedule.Click();
    schedule.Finished(Ended(TSyncCause::ServerSaysStop), 0);
    ASSERT_TRUE(schedule.TimerAsksNoMore(Server));

    EXPECT_EQ(schedule.Click(), TSyncStart::Click) << "the user asked";
    schedule.Finished(Ended(TSyncCause::ServerSaysStop), 1'000);
    EXPECT_TRUE(schedule.TimerAsksNoMore(Server));

    schedule.Click();
    schedule.Finished(Ended(TSyncCause::Synchronised), 2'000);
    EXPECT_FALSE(schedule.TimerAsksNoMore(Server));
    EXPECT_EQ(schedule.Tick(Today + SyncPeriodDays, 3'000, Server), TSyncStart::Tick) << "due a week later";
}

// Only a tick after the run's first success is bounded: the first synchronisation of a run may
// step any amount, and so may a click.
TEST(SyncScheduleTest, OnlyATickAfterTheRunsFirstSuccessIsBounded)
{
    TSyncSchedule schedule;
    EXPECT_EQ(schedule.StepBound(TSyncStart::Tick), TStepBound::None);
    schedule.Click();
    schedule.Finished(Ended(TSyncCause::NoReply), 0);
    EXPECT_EQ(schedule.StepBound(TSyncStart::Tick), TStepBound::None) << "a failure set nothing";

    schedule.Click();
    TSyncReport setThenFailed = Ended(TSyncCause::ClockUnreadable);
    setThenFailed.SyncedAt = Today;  // the clock was set, then could not be read back
    schedule.Finished(setThenFailed, 1'000);
    EXPECT_EQ(schedule.StepBound(TSyncStart::Tick), TStepBound::Unattended);
    EXPECT_EQ(schedule.StepBound(TSyncStart::Click), TStepBound::None);
}

// Whether the clock was last set from a time nobody authenticated: each set decides, a failure
// that set nothing leaves it.
TEST(SyncScheduleTest, RemembersWhetherTheClockWasLastSetFromAnUnauthenticatedTime)
{
    TSyncSchedule schedule;
    EXPECT_FALSE(schedule.ClockSetUnauthenticated());
    TSyncReport authenticated = Ended(TSyncCause::Synchronised);
    authenticated.Authenticated = true;
    const struct {
        TSyncReport report;
        bool unauthenticated;
    } steps[] = {
        {Ended(TSyncCause::Synchronised), true},
        {Ended(TSyncCause::NoReply), true},
        {authenticated, false},
        {Ended(TSyncCause::NtsCertificateExpired), false},
        {Ended(TSyncCause::Synchronised), true},
    };
    for (const auto& step : steps) {
        schedule.Click();
        schedule.Finished(step.report, 0);
        EXPECT_EQ(schedule.ClockSetUnauthenticated(), step.unauthenticated) << SyncCauseName(step.report.Cause);
    }
}

}  // namespace

// The synchronisation cycle of the main window with the fake clock and a scripted SNTP server on
// 127.0.0.1:123.
#include "MainWindow/SyncReportText.h"
#include "DateTimeText.h"
#include "FakeClock.h"
#include "FakeTimeZone.h"
#include "IdSNTP/NtpTimestamp.h"
#include "Platform/System/FormatDateTime.h"
#include "ScriptedPeer.h"
#include "StatusTexts.h"
#include "SyncEnded.h"
#include "TestForm.h"

#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <array>
#include <functional>
#include <memory>

namespace {

const TDateTime ServerTime = MakeDateTime(2024, 2, 26, 10, 0, 0, 250);
const QString SuccessText = QStringLiteral("下次同步时间为：2024-03-04 10:00:00");

class SyncCycleTest : public testing::Test {
public:  // the failure table arranges its cases through the fixture
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());  // ':' between the hour and the minute
        FakeClock::Set(MakeDateTime(2024, 2, 20, 8, 0, 0));
    }
    void TearDown() override { QLocale::setDefault(savedLocale); }

    // The server answers every request with this time (bias 0: local is UTC), or not at all.
    void ServerAnswers(TDateTime time, int stratum = 1)
    {
        peer.reset();
        peer = std::make_unique<ScriptedPeer>(AnswerWith({.Stratum = stratum, .Transmit = NtpOf(time)}));
    }
    void ServerIsSilent()
    {
        peer.reset();
        peer = std::make_unique<ScriptedPeer>([](const TIdBytes&, int) { return std::vector<PeerSend>{}; });
    }

    QString Status() const { return form.sb->SimpleText(); }

    void Finish() { ASSERT_TRUE(SyncEnded(form)) << "the synchronisation never ended"; }
    void Click()
    {
        form.Button1Click();
        Finish();
    }
    void Tick()
    {
        form.Timer1Timer();
        Finish();
    }

    const QLocale savedLocale;
    // Ticks come only when a test calls the handler.
    TTestForm form{200};
    std::unique_ptr<ScriptedPeer> peer;
};

TEST_F(SyncCycleTest, ASuccessSetsTheClockAndShowsTheNextDueTime)
{
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(form.lastSyncTime(), 0.0);
    ServerAnswers(ServerTime);

    QTest::mouseClick(form.Button1, Qt::LeftButton);  // Button1Click, through the layout's binding
    Finish();

    EXPECT_EQ(peer->RequestCount(), 1);
    EXPECT_EQ(FakeClock::ChangeCount(), 1);
    EXPECT_EQ(DateTimeText(Now()), "2024-02-26 10:00:00.250");
    EXPECT_EQ(form.lastSyncTime(), ServerTime);
    EXPECT_EQ(Status(), SuccessText);  // month end and leap day crossed, milliseconds dropped
    EXPECT_EQ(form.IdSNTP->Host(), "127.0.0.1");
}

struct CycleZoneCase {
    const char* name;
    DWORD state;
    std::int32_t bias;
    TDateTime serverUtc;
    const char* clockSetTo;  // local time
    const char* status;
};

// The whole cycle away from UTC: the server sends UTC, the clock is stepped in UTC, and the time
// shown is local in the zone in force.
TEST_F(SyncCycleTest, TheClockIsSetToLocalTimeInTheZoneInForce)
{
    const CycleZoneCase cases[] = {
        {"UTC+8", TIME_ZONE_ID_UNKNOWN, -480, MakeDateTime(2024, 2, 26, 2, 0, 0, 250), "2024-02-26 10:00:00.250",
         "下次同步时间为：2024-03-04 10:00:00"},
        {"New York, standard", TIME_ZONE_ID_STANDARD, 300, MakeDateTime(2024, 2, 26, 15, 0, 0, 250),
         "2024-02-26 10:00:00.250", "下次同步时间为：2024-03-04 10:00:00"},
        {"New York, daylight", TIME_ZONE_ID_DAYLIGHT, 300, MakeDateTime(2024, 7, 1, 14, 0, 0, 250),
         "2024-07-01 10:00:00.250", "下次同步时间为：2024-07-08 10:00:00"},
    };
    for (const CycleZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTimeZone::Set(c.state, c.bias, 0, c.state == TIME_ZONE_ID_UNKNOWN ? 0 : -60);
        ServerAnswers(c.serverUtc);
        Click();
        EXPECT_EQ(DateTimeText(Now()), c.clockSetTo);
        EXPECT_EQ(Status(), c.status);
    }
}

// A server's time past 2038-01-19 (of the second NTP era) is set as it is, and the next due time
// follows it.
TEST_F(SyncCycleTest, AServerTimePast2038SetsTheClockUnwrapped)
{
    ServerAnswers(MakeDateTime(2040, 7, 1, 12, 0, 0, 500));
    Click();
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::Synchronised);
    EXPECT_EQ(DateTimeText(Now()), "2040-07-01 12:00:00.500");
    EXPECT_EQ(Status(), QStringLiteral("下次同步时间为：2040-07-08 12:00:00"));
}

TEST_F(SyncCycleTest, TheStatusUsesTheUsersTimeSeparator)
{
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));  // "H.mm"
    ServerAnswers(ServerTime);
    Click();
    EXPECT_EQ(Status(), QStringLiteral("下次同步时间为：2024-03-04 10.00.00"));
}

struct FailureCase {
    const char* name;
    std::function<void(SyncCycleTest&)> arrange;
    TSyncCause cause;
    bool clockSet;
    bool lastSyncIsNew;  // the success was recorded before the failure
};

TEST_F(SyncCycleTest, EveryFailureShowsTheFailureTextAndItsCause)
{
    const TDateTime earlier = MakeDateTime(2024, 2, 1, 9, 0, 0);
    using C = TSyncCause;
    const FailureCase cases[] = {
        {"lookup failure", [](SyncCycleTest& t) { t.form.cbServer->setEditText(""); }, C::HostNotFound, false, false},
        {"silent server", [](SyncCycleTest& t) { t.ServerIsSilent(); }, C::NoReply, false, false},
        {"stratum 0", [](SyncCycleTest& t) { t.ServerAnswers(ServerTime, 0); }, C::KissOfDeath, false, false},
        {"stratum 16", [](SyncCycleTest& t) { t.ServerAnswers(ServerTime, 16); }, C::StratumTooHigh, false, false},
        {"zone unreadable", [](SyncCycleTest&) { FakeTimeZone::Fail(EIO); }, C::ZoneUnreadable, false, false},
        {"no right", [](SyncCycleTest&) { FakeClock::RefuseChanges(TClockRefusal::NoRight); }, C::NoRight, false, false},
        {"automatic synchronisation on", [](SyncCycleTest&) { FakeClock::RefuseChanges(TClockRefusal::AutomaticSyncOn); },
         C::AutomaticSyncOn, false, false},
        {"no time service", [](SyncCycleTest&) { FakeClock::RefuseChanges(TClockRefusal::NoTimeService); },
         C::NoTimeService, false, false},
        {"time service error", [](SyncCycleTest&) { FakeClock::RefuseChanges(TClockRefusal::TimeServiceError, "x.Failed: no"); },
         C::TimeServiceError, false, false},
        {"not authorised at the prompt", [](SyncCycleTest&) { FakeClock::RefuseChanges(TClockRefusal::NotAuthorised); },
         C::NotAuthorised, false, false},
        {"the prompt unanswered", [](SyncCycleTest&) { FakeClock::RefuseChanges(TClockRefusal::AuthorisationTimedOut); },
         C::AuthorisationTimedOut, false, false},
        {"the system refuses", [](SyncCycleTest&) { FakeClock::RefuseChanges(TClockRefusal::SystemError, "EIO"); },
         C::ClockError, false, false},
        // The tests' release date is 2020-01-01 00:00:00 UTC; a time before 1970 is refused as early.
        {"a server time a second before the release", [](SyncCycleTest& t) { t.ServerAnswers(MakeDateTime(2019, 12, 31, 23, 59, 59)); },
         C::TimeBeforeRelease, false, false},
        {"a server time before 1970", [](SyncCycleTest& t) { t.ServerAnswers(MakeDateTime(1969, 12, 31, 23, 0, 0)); },
         C::TimeBeforeRelease, false, false},
        {"the clock unreadable", [](SyncCycleTest&) { FakeClock::FailReads(); }, C::ClockUnreadable, false, false},
        {"error recording the time", [](SyncCycleTest&) { FakeClock::FailReadAfterChange(1); }, C::UnexpectedError, true, false},
        {"error building the text", [](SyncCycleTest&) { FakeClock::FailReadAfterChange(2); }, C::UnexpectedError, true, true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock::Reset();
        FakeTimeZone::Reset();
        // A first success leaves LastSyncTime at an earlier time.
        FakeClock::Set(earlier);
        ServerAnswers(earlier);
        form.cbServer->setEditText("127.0.0.1");
        Click();
        ASSERT_EQ(form.lastSyncTime(), earlier);
        ServerAnswers(ServerTime);
        const int changesBefore = FakeClock::ChangeCount();

        c.arrange(*this);
        Click();

        EXPECT_EQ(Status(), FailureText);
        EXPECT_EQ(form.lastReport().Cause, c.cause);
        EXPECT_EQ(form.sb->toolTip(), SyncReportText(form.lastReport(), UserFormatSettings()));
        EXPECT_EQ(FakeClock::ChangeCount() - changesBefore, c.clockSet ? 1 : 0);
        EXPECT_EQ(form.lastSyncTime(), c.lastSyncIsNew ? ServerTime : earlier);
    }
}

TEST_F(SyncCycleTest, TheTooltipTellsWhatWasSetAndByHowMuch)
{
    FakeClock::Set(ServerTime - 1.5 / 86400);
    ServerAnswers(ServerTime);
    Click();
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::Synchronised);
    EXPECT_EQ(form.sb->toolTip(),
              QStringLiteral("已按服务器“127.0.0.1”的时间设置时钟：2024-02-26 10:00:00.250，调整 +1.500 秒。"));
}

TEST_F(SyncCycleTest, TheFirstTickSynchronisesAndAFailureIsRetriedAfterItsWait)
{
    ServerIsSilent();
    Tick();
    EXPECT_EQ(Status(), FailureText);
    Tick();
    EXPECT_EQ(peer->RequestCount(), 1) << "not at the next tick";

    ServerAnswers(ServerTime);
    FakeClock::AdvanceTicks(16'000);
    Tick();
    EXPECT_EQ(Status(), SuccessText);
    Tick();
    EXPECT_EQ(peer->RequestCount(), 1) << "not due again for a week";
}

struct KissCase {
    const char* name;
    std::array<std::uint8_t, 4> code;
    TSyncCause cause;
};

// RFC 5905, 7.4: a stratum-0 answer carries a kiss code; DENY and RSTR mean stop asking, RATE means
// ask less often, and the schedule obeys each cause (its own tests). A click still asks.
TEST_F(SyncCycleTest, EachKissCodeOnTheWireHasItsCause)
{
    using C = TSyncCause;
    const KissCase cases[] = {
        {"DENY", {'D', 'E', 'N', 'Y'}, C::ServerSaysStop},
        {"RSTR", {'R', 'S', 'T', 'R'}, C::ServerSaysStop},
        {"RATE", {'R', 'A', 'T', 'E'}, C::ServerSaysSlowDown},
        {"an unknown code", {'A', 'B', 'C', 'D'}, C::KissOfDeath},
        {"an unprintable code", {'D', 0x07, 'N', 'Y'}, C::KissOfDeath},
    };
    for (const KissCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestForm window(200);
        const ScriptedPeer kissing(AnswerWith({.Stratum = 0, .Reference = c.code, .Transmit = NtpOf(ServerTime)}));
        window.Timer1Timer();
        ASSERT_TRUE(SyncEnded(window));
        EXPECT_EQ(window.lastReport().Cause, c.cause);
        EXPECT_EQ(window.sb->SimpleText(), FailureText);

        window.Button1Click();
        ASSERT_TRUE(SyncEnded(window));
        EXPECT_EQ(kissing.RequestCount(), 2) << "a click asks";
    }
}

TEST_F(SyncCycleTest, AForgedDenyIsIgnored)
{
    // Not an answer to our request: dropped like any other forged datagram, and the wait goes on.
    peer = std::make_unique<ScriptedPeer>(AnswerWith(
        {.Stratum = 0, .Reference = {'D', 'E', 'N', 'Y'}, .Transmit = NtpOf(ServerTime), .Originate = TNtpTimestamp{1, 2}}));
    Tick();
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::NoReply);
    FakeClock::AdvanceTicks(16'000);
    Tick();
    EXPECT_EQ(peer->RequestCount(), 2) << "the server is asked again";
}

TEST_F(SyncCycleTest, TheButtonTriesAtOnceAndAClockStepDoesNotShortenTheWait)
{
    ServerAnswers(ServerTime, 0);
    Tick();
    Click();
    EXPECT_EQ(peer->RequestCount(), 2) << "the button does not wait";
    EXPECT_EQ(form.schedule().RetryAt(), FakeClock::Ticks() + 32'000) << "and its failure counts";

    FakeClock::Set(Now() + 1.0);  // the time of day jumps a day ahead
    FakeClock::AdvanceTicks(31'999);
    Tick();
    EXPECT_EQ(peer->RequestCount(), 2);
}

// Once the run has set the clock, a tick never steps it more than 1000 s from a time nobody
// authenticated; a click does. The first synchronisation of a run (the first test above) may step
// any amount.
TEST_F(SyncCycleTest, ATickAfterTheFirstSuccessStepsAtMost1000Seconds)
{
    const double second = 1.0 / 86'400;
    ServerAnswers(ServerTime);
    Tick();
    ASSERT_EQ(form.lastReport().Cause, TSyncCause::Synchronised) << "the first tick, six days' step";

    const TDateTime weekLater = ServerTime + SyncPeriodDays;
    FakeClock::Set(weekLater);
    ServerAnswers(weekLater + 1001 * second);
    Tick();
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::StepTooLarge);
    EXPECT_NEAR(form.lastReport().StepSeconds, 1001, 0.01);
    EXPECT_EQ(FakeClock::ChangeCount(), 1) << "not set";
    EXPECT_EQ(Status(), FailureText);
    FakeClock::AdvanceTicks(MaxRetryWaitMs);
    Tick();
    EXPECT_EQ(peer->RequestCount(), 1) << "the timer asks that server no more";

    Click();
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::Synchronised) << "a click sets it";
    EXPECT_EQ(FakeClock::ChangeCount(), 2);

    FakeClock::Set(Now() + SyncPeriodDays);
    ServerAnswers(Now() - 999 * second);
    Tick();
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::Synchronised) << "999 s back is within the bound";
    EXPECT_EQ(FakeClock::ChangeCount(), 3);
}

TEST_F(SyncCycleTest, TheCheckBoxSwitchesTheTimerAndNothingElse)
{
    ServerAnswers(ServerTime);
    Click();
    const QString status = Status();
    const TDateTime lastSync = form.lastSyncTime();
    ASSERT_TRUE(form.CheckBox1->isChecked());
    form.Timer1->SetEnabled(true);

    form.CheckBox1->click();  // CheckBox1Click, through the layout's binding
    EXPECT_FALSE(form.Timer1->Enabled());
    EXPECT_EQ(Status(), status);
    EXPECT_EQ(form.lastSyncTime(), lastSync);
    EXPECT_EQ(peer->RequestCount(), 1);

    Click();  // synchronising by hand still works
    EXPECT_EQ(peer->RequestCount(), 2);

    form.CheckBox1->click();
    EXPECT_TRUE(form.Timer1->Enabled());
    EXPECT_EQ(form.Timer1->Interval(), 1000);
}

}  // namespace

namespace {

TEST_F(SyncCycleTest, HostileServerNamesEndInTheirOwnOutcomeWithoutHangingOrCrashing)
{
    ServerAnswers(ServerTime);
    // Every bad name is refused as not found, an address with a blank after it included; none
    // reaches a name server (the namespace has no route to one, which would be a time-out).
    using C = TSyncCause;
    const std::pair<QString, TSyncCause> cases[] = {
        {"", C::HostNotFound},
        {"   ", C::HostNotFound},
        {QString(300, u'a'), C::HostNotFound},
        {QString(300, u'a') + ".example", C::HostNotFound},
        {"pool\n.ntp\x01.org", C::HostNotFound},
        {QString("127.0.0.1") + QChar(0), C::HostNotFound},
        {QStringLiteral("时间服务器.例子"), C::HostNotFound},
        // Not an address, so a name to look up; no name server can be reached from here.
        {"256.1.1.1", C::LookupTimedOut},
        {"%s%n%x", C::HostNotFound},
        {"127.0.0.1 ", C::HostNotFound},
        {"127.0.0.1", C::Synchronised},
    };
    for (const auto& [name, cause] : cases) {
        SCOPED_TRACE(name.toStdString());
        FakeClock::Set(MakeDateTime(2024, 2, 20, 8, 0, 0));
        form.cbServer->setEditText(name);
        Click();
        EXPECT_EQ(form.lastReport().Cause, cause) << SyncCauseName(form.lastReport().Cause) << ": "
                                                  << form.lastReport().Detail.toStdString();
        EXPECT_EQ(Status(), cause == C::Synchronised ? SuccessText : FailureText);
        EXPECT_EQ(form.IdSNTP->Host(), name) << "handed on unchanged";
    }
}

}  // namespace

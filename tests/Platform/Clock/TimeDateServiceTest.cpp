// The real clock's way through the system's time service: inside the namespace the kernel refuses
// the change, so SetLocalTime asks org.freedesktop.timedate1, here a mock on a bus of the test's
// own. Each test starts its own bus and service.
#include "MainWindow/Form1.h"
#include "MainWindow/Synchronization.h"
#include "MainWindow/SyncWorker.h"
#include "MockTimeDated.h"
#include "RecordingTimeDated.h"
#include "SilentSystemBus.h"
#include "ClockSettingFails.h"
#include "ScriptedPeer.h"
#include "SyncEnded.h"
#include "Platform/Clock/TimeDateService.h"
#include "Platform/System/ClockChange.h"
#include "Platform/System/LocalTime.h"
#include "Platform/System/TimeZone.h"
#include "StatusTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>

namespace {

qint64 Microseconds(const timespec& t)
{
    return static_cast<qint64>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

qint64 RealNowUs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Microseconds(now);
}

class TimeDateServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.Ready()) << bus.Problem().toStdString();
        ASSERT_TRUE(service.Ready()) << service.Problem().toStdString();
    }

    // A local time an hour and a quarter second ahead of the clock, to the millisecond.
    static SYSTEMTIME AnHourAhead()
    {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        return DateTimeToSystemTime(SystemTimeToDateTime(now) + 3600.25 / 86400);
    }

    PrivateSystemBus bus;
    MockTimeDated service{bus};
};

TEST_F(TimeDateServiceTest, AsksOnceRelativeAndNeverInteractivelyWithTheOffsetTakenAtTheCall)
{
    const qint64 before = RealNowUs();
    const SYSTEMTIME wanted = AnHourAhead();
    ASSERT_EQ(SetLocalTime(&wanted), 1);
    const qint64 after = RealNowUs();
    EXPECT_EQ(LastClockChangeError().Refusal, TClockRefusal::None);

    const QList<QVariantList> calls = service.SetTimeCalls();
    ASSERT_EQ(calls.size(), 1);
    ASSERT_EQ(calls[0].size(), 3);
    EXPECT_TRUE(calls[0][1].toBool()) << "relative";
    EXPECT_FALSE(calls[0][2].toBool()) << "no password prompt";

    TIME_ZONE_INFORMATION zone{};
    const qint64 target = Microseconds(UtcTimespecOf(wanted, *ZoneBiasMinutes(GetTimeZoneInformation(&zone), zone)));
    const qint64 offset = calls[0][0].toLongLong();
    // The clock was read between `before` and `after`, so the offset lies between these.
    EXPECT_GE(offset, target - after);
    EXPECT_LE(offset, target - before);
    EXPECT_NEAR(offset, 3'600'250'000, 2'000'000);
}

struct RefusalCase {
    const char* errorName;
    TClockRefusal refusal;
    TSyncCause cause;
};

TEST_F(TimeDateServiceTest, EachRefusalKeepsItsCauseAndTheStatusShowsTheFailure)
{
    const RefusalCase cases[] = {
        {"org.freedesktop.timedate1.AutomaticTimeSyncEnabled", TClockRefusal::AutomaticSyncOn, TSyncCause::AutomaticSyncOn},
        {"org.freedesktop.DBus.Error.AccessDenied", TClockRefusal::NoRight, TSyncCause::NoRight},
        {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", TClockRefusal::NoRight, TSyncCause::NoRight},
        {"org.freedesktop.DBus.Error.Failed", TClockRefusal::TimeServiceError, TSyncCause::TimeServiceError},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.errorName);
        service.FailSetTimeWith(QString::fromLatin1(c.errorName));
        ASSERT_TRUE(service.Ready()) << service.Problem().toStdString();

        const SYSTEMTIME wanted = AnHourAhead();
        EXPECT_EQ(SetLocalTime(&wanted), 0);
        EXPECT_EQ(LastClockChangeError().Refusal, c.refusal);
        EXPECT_TRUE(LastClockChangeError().Detail.startsWith(QString::fromLatin1(c.errorName)));

        // The same refusal through the program's own step from a server's time to the clock.
        const TSyncReport report = SetClockFromServer(SystemTimeToDateTime(wanted));
        EXPECT_EQ(report.Cause, c.cause);
        EXPECT_EQ(report.StatusText, FailureText);
        EXPECT_EQ(report.SyncedAt, 0.0);
    }
    EXPECT_EQ(service.SetTimeCalls().size(), 8);
}

TEST_F(TimeDateServiceTest, AServiceThatNeverAnswersIsGivenUpWithinTheBound)
{
    service.ReplaceSetTime(QStringLiteral("import time; time.sleep(30)"));
    const SYSTEMTIME wanted = AnHourAhead();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(SetLocalTime(&wanted), 0);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(LastClockChangeError().Refusal, TClockRefusal::NoTimeService);
    // Not a measure of the machine's speed: our bound is 3 s, the service would take 30.
    EXPECT_LT(took, std::chrono::seconds(20));
}

// The window's synchronisation through the real clock and a service that holds its answer until a
// probe timer on the window's thread has fired several times: a wait that held the window would
// keep the answer from ever coming.
TEST_F(TimeDateServiceTest, TheWindowLivesWhileTheServiceHoldsItsAnswer)
{
    QTemporaryDir scratch;
    const QString release = scratch.filePath(QStringLiteral("release"));
    service.ReplaceSetTime(QStringLiteral("import os, time\n"
                                          "for _ in range(1000):\n"
                                          "    if os.path.exists('%1'): break\n"
                                          "    time.sleep(0.01)\n").arg(release));
    const ScriptedPeer peer(AnswerWith({}));
    TForm1 form;
    form.Timer1->SetEnabled(false);
    form.cbServer->setEditText("127.0.0.1");

    int fires = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (++fires == 5)
            QFile(release).open(QIODevice::WriteOnly);
    });
    probe.start(20);
    form.Button1Click();
    ASSERT_TRUE(SyncEnded(form));
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::Synchronised) << SyncReportText(form.lastReport()).toStdString();
    EXPECT_GE(fires, 5);
    EXPECT_EQ(service.SetTimeCalls().size(), 1);
}

TEST_F(TimeDateServiceTest, AWindowClosedWhileTheServiceSleepsEndsAtOnce)
{
    // The sleeping service answers nothing, its mock's own calls included: it leaves a mark instead.
    QTemporaryDir scratch;
    const QString called = scratch.filePath(QStringLiteral("called"));
    service.ReplaceSetTime(QStringLiteral("import time\nopen('%1', 'w').close()\ntime.sleep(30)\n").arg(called));
    const ScriptedPeer peer(AnswerWith({}));
    auto form = std::make_unique<TForm1>();
    form->Timer1->SetEnabled(false);
    form->cbServer->setEditText("127.0.0.1");
    form->Button1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(called); }, 5'000));
    // The worker's wait for the service ends with the window, and nothing of it is left behind
    // (which the sanitizer run would report).
    form.reset();
}

// A click may have the desktop ask for an administrator's password; a tick never does. A service of
// the test's own reads both the call's argument and the message's flag.
class TimeDateServicePromptTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.Ready()) << bus.Problem().toStdString();
        ASSERT_TRUE(service.Ready()) << service.Problem().toStdString();
        form.Timer1->SetEnabled(false);
        form.cbServer->setEditText("127.0.0.1");
    }

    TSyncCause Click()
    {
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_TRUE(SyncEnded(form));
        return form.lastReport().Cause;
    }
    // A tick of a window that has never synchronised, so that one is due and no retry waits.
    TSyncCause Tick()
    {
        TForm1 window;
        window.Timer1->SetEnabled(false);
        window.cbServer->setEditText("127.0.0.1");
        window.Timer1Timer();
        EXPECT_TRUE(SyncEnded(window));
        return window.lastReport().Cause;
    }

    PrivateSystemBus bus;
    RecordingTimeDated service{bus};
    const ScriptedPeer peer{AnswerWith({})};
    TForm1 form;
};

TEST_F(TimeDateServicePromptTest, AClickAllowsAPasswordPromptTwiceOverAndATickNever)
{
    EXPECT_EQ(Tick(), TSyncCause::Synchronised);
    EXPECT_EQ(Click(), TSyncCause::Synchronised);
    const QList<RecordedSetTime>& calls = service.Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_FALSE(calls[0].Interactive) << "the tick";
    EXPECT_FALSE(calls[0].InteractiveAuthorization);
    EXPECT_TRUE(calls[1].Interactive) << "the click";
    EXPECT_TRUE(calls[1].InteractiveAuthorization);
    EXPECT_TRUE(calls[1].Relative) << "the prompt's wait does not age the time";
}

struct PromptRefusalCase {
    const char* errorName;
    TSyncCause afterClick;
    TSyncCause afterTick;
};

TEST_F(TimeDateServicePromptTest, ARefusalAfterThePromptHasItsOwnCause)
{
    using C = TSyncCause;
    const PromptRefusalCase cases[] = {
        {"org.freedesktop.DBus.Error.AccessDenied", C::NotAuthorised, C::NoRight},
        {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", C::NotAuthorised, C::NoRight},
        // The service's own wait for the authority ran out: never "no time service" after a prompt.
        {"org.freedesktop.DBus.Error.NoReply", C::AuthorisationTimedOut, C::NoTimeService},
        {"org.freedesktop.DBus.Error.Timeout", C::AuthorisationTimedOut, C::NoTimeService},
        // No prompt while the system's own synchronisation owns the clock.
        {"org.freedesktop.timedate1.AutomaticTimeSyncEnabled", C::AutomaticSyncOn, C::AutomaticSyncOn},
    };
    for (const PromptRefusalCase& c : cases) {
        SCOPED_TRACE(c.errorName);
        service.AnswerWithError(QString::fromLatin1(c.errorName));
        EXPECT_EQ(Click(), c.afterClick);
        EXPECT_EQ(form.sb->SimpleText(), FailureText);
        EXPECT_EQ(Tick(), c.afterTick);
    }
}

TEST_F(TimeDateServicePromptTest, TheWindowLivesWhileThePromptIsUpAndNoSecondSynchronisationStarts)
{
    service.HoldCalls();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.HeldCount() == 1; }, 5'000)) << "the call reached the service";
    int fires = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { ++fires; });
    probe.start(10);
    form.Timer1Timer();
    QTest::qWait(200);
    EXPECT_GE(fires, 5) << "the window's loop runs while the prompt is up";
    EXPECT_TRUE(form.schedule().InFlight());
    service.Release();
    ASSERT_TRUE(SyncEnded(form));
    EXPECT_EQ(service.Calls().size(), 1) << "the tick during it started nothing";
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::Synchronised);
}

TEST(TimeDateServiceBusTest, ABusWithoutTheServiceMeansNoTimeService)
{
    PrivateSystemBus bus;
    ASSERT_TRUE(bus.Ready()) << bus.Problem().toStdString();
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(SetLocalTime(&now), 0);
    EXPECT_EQ(LastClockChangeError().Refusal, TClockRefusal::NoTimeService);
    EXPECT_TRUE(LastClockChangeError().Detail.startsWith(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")))
        << LastClockChangeError().Detail.toStdString();
}

// Which way to the clock is taken, and when. The time service comes first wherever one answers,
// root or not, so that the system's own synchronisation is never fought; the direct call is only
// for a system without one; and a bus or service that does not answer ends the change within its
// bound and never leads to the direct call (a slow service could then set the clock twice).
// clock_settime fails with EIO here (ClockSettingFails.h): a direct call shows as SystemError.
enum class TSurroundings { NoBus, BusWithoutService, ServiceRefuses, ServiceSilent, SilentBus, FullBacklog };

struct ClockWayCase {
    const char* Name;
    TSurroundings Around;
    bool Click;  // the user asked: the change may ask for a password, with a longer wait
    TClockRefusal Expected;
};

void PrintTo(const ClockWayCase& c, std::ostream* os)
{
    *os << c.Name;
}

class ClockWayTest : public testing::TestWithParam<ClockWayCase> {
protected:
    void SetUp() override
    {
        const QString seam = MakeClockSettingFailWith(EIO);
        ASSERT_TRUE(seam.isEmpty()) << seam.toStdString();
        switch (GetParam().Around) {
        case TSurroundings::NoBus:  // the namespace's own: DBUS_SYSTEM_BUS_ADDRESS names nothing
            break;
        case TSurroundings::BusWithoutService:
            bus.emplace();
            break;
        case TSurroundings::ServiceRefuses:
        case TSurroundings::ServiceSilent:
            bus.emplace();
            service.emplace(*bus);
            ASSERT_TRUE(service->Ready()) << service->Problem().toStdString();
            if (GetParam().Around == TSurroundings::ServiceRefuses)
                service->FailSetTimeWith(QStringLiteral("org.freedesktop.timedate1.AutomaticTimeSyncEnabled"));
            else
                service->ReplaceSetTime(QStringLiteral("import time; time.sleep(30)"));
            break;
        case TSurroundings::SilentBus:
        case TSurroundings::FullBacklog:
            silent.emplace(GetParam().Around == TSurroundings::FullBacklog ? SilentSystemBus::Backlog::Full
                                                                            : SilentSystemBus::Backlog::Room);
            ASSERT_TRUE(silent->Ready()) << silent->Problem().toStdString();
            break;
        }
        if (bus)
            ASSERT_TRUE(bus->Ready()) << bus->Problem().toStdString();
    }
    void TearDown() override { SetClockChangeMayAsk(false); }

    std::optional<PrivateSystemBus> bus;
    std::optional<MockTimeDated> service;
    std::optional<SilentSystemBus> silent;
};

TEST_P(ClockWayTest, TheServiceFirstTheDirectCallOnlyWithoutOneAndEveryWaitBounded)
{
    const ClockWayCase& c = GetParam();
    SetClockChangeMayAsk(c.Click);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(SetLocalTime(&now), 0);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(LastClockChangeError().Refusal, c.Expected) << LastClockChangeError().Detail.toStdString();
    if (c.Expected == TClockRefusal::SystemError)
        EXPECT_EQ(LastClockChangeError().Detail.toStdString(), std::strerror(EIO));
    if (c.Around == TSurroundings::ServiceRefuses)  // the silent one cannot tell until it wakes
        EXPECT_EQ(service->SetTimeCalls().size(), 1);
    // Not a measure of the machine's speed: the bound is 3 s, a click's password wait 90 and the
    // silent service's sleep 30, so only a wait that ignored its bound comes near this.
    EXPECT_LT(took, std::chrono::seconds(20));
}

INSTANTIATE_TEST_SUITE_P(
    Surroundings, ClockWayTest,
    testing::Values(ClockWayCase{"NoBus", TSurroundings::NoBus, false, TClockRefusal::SystemError},
                    ClockWayCase{"BusWithoutService", TSurroundings::BusWithoutService, false, TClockRefusal::SystemError},
                    ClockWayCase{"ServiceRefuses", TSurroundings::ServiceRefuses, false, TClockRefusal::AutomaticSyncOn},
                    ClockWayCase{"ServiceSilent", TSurroundings::ServiceSilent, false, TClockRefusal::NoTimeService},
                    ClockWayCase{"SilentBus", TSurroundings::SilentBus, false, TClockRefusal::NoTimeService},
                    ClockWayCase{"SilentBusClick", TSurroundings::SilentBus, true, TClockRefusal::NoTimeService},
                    ClockWayCase{"FullBacklog", TSurroundings::FullBacklog, false, TClockRefusal::NoTimeService},
                    ClockWayCase{"FullBacklogClick", TSurroundings::FullBacklog, true, TClockRefusal::NoTimeService}),
    [](const testing::TestParamInfo<ClockWayCase>& info) { return std::string(info.param.Name); });

// A bus that never says hello holds only the synchronisation, within its bound: the window lives
// meanwhile, the synchronisation ends with its cause, and the next one runs as usual.
TEST(WedgedBusTest, TheWindowLivesTheSynchronisationEndsAndTheNextRuns)
{
    const SilentSystemBus silent;
    ASSERT_TRUE(silent.Ready()) << silent.Problem().toStdString();
    const ScriptedPeer peer(AnswerWith({}));
    TForm1 form;
    form.Timer1->SetEnabled(false);
    form.cbServer->setEditText("127.0.0.1");

    int fires = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { ++fires; });
    probe.start(20);
    form.Button1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.HasCaller(); }, 5'000)) << "the change reached the bus";
    const int firesBefore = fires;
    ASSERT_TRUE(SyncEnded(form));
    EXPECT_GE(fires - firesBefore, 5) << "the window's loop ran while the bus was silent";
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::NoTimeService) << SyncReportText(form.lastReport()).toStdString();

    form.Button1Click();
    EXPECT_TRUE(form.schedule().InFlight()) << "the next click starts a synchronisation";
    ASSERT_TRUE(SyncEnded(form));
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::NoTimeService);
}

TEST(WedgedBusTest, AWindowClosedWhileTheBusIsSilentEndsAtOnce)
{
    const SilentSystemBus silent;
    ASSERT_TRUE(silent.Ready()) << silent.Problem().toStdString();
    const ScriptedPeer peer(AnswerWith({}));
    auto form = std::make_unique<TForm1>();
    form->Timer1->SetEnabled(false);
    form->cbServer->setEditText("127.0.0.1");
    form->Button1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.HasCaller(); }, 5'000));
    const auto closing = std::chrono::steady_clock::now();
    form.reset();
    // The worker's wait for the bus's hello watches the abort signal: it does not wait out its
    // three seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(1));
}

// One synchronisation at a time on the worker, by construction: a second Start waits in the
// worker's queue while the first waits for the time service, and runs only after the first has
// reported, each with its own server.
TEST(OneSynchronisationAtATimeTest, ASecondStartReachesItsServerOnlyAfterTheFirstHasReported)
{
    PrivateSystemBus bus;
    ASSERT_TRUE(bus.Ready()) << bus.Problem().toStdString();
    RecordingTimeDated service(bus);
    ASSERT_TRUE(service.Ready()) << service.Problem().toStdString();
    const ScriptedPeer first(AnswerWith({}));
    const ScriptedPeer second(AnswerWith({}), TIdSNTP::NtpPort, ScriptedPeer::Loopback::IPv6);
    TSyncWorker worker;
    QList<TSyncReport> reports;
    QObject::connect(&worker, &TSyncWorker::Finished, [&](const TSyncReport& report) { reports << report; });

    service.HoldCalls();
    worker.Start({QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.HeldCount() == 1; }, 5'000)) << "the first reached the service";
    worker.Start({QStringLiteral("::1")});
    QTest::qWait(300);  // run inside the first's wait, the second would reach its server meanwhile
    EXPECT_EQ(second.RequestCount(), 0);
    EXPECT_TRUE(reports.isEmpty());

    service.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 2; }, 10'000));
    EXPECT_EQ(reports[0].Server, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(reports[1].Server, QStringLiteral("::1"));
    for (const TSyncReport& report : reports)
        EXPECT_EQ(report.Cause, TSyncCause::Synchronised) << SyncReportText(report).toStdString();
    EXPECT_EQ(service.Calls().size(), 2);
}

// Debian's own systemd-timedated on the private bus, with a stand-in service manager that tells it
// whether a time-synchronisation unit runs. Inside the namespace the kernel refuses it too.
//
// Which units timedated asks about comes from the test, never from the machine: it reads
// SYSTEMD_TIMEDATED_NTP_SERVICES before the lists under ntp-units.d, so a machine with chrony or
// ntpsec installed, or with no time server at all, gives the same result. Empty means no unit.
struct RealTimeDatedCase {
    const char* Name;
    const char* NtpServices;  // the list timedated is given
    const char* RunningUnit;  // the one unit the service manager knows
    const char* ActiveState;
    TClockRefusal Expected;
};

// Names the case in CTest's list, in place of its bytes.
void PrintTo(const RealTimeDatedCase& c, std::ostream* os)
{
    *os << c.Name;
}

class RealTimeDatedTest : public testing::TestWithParam<RealTimeDatedCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.Ready()) << bus.Problem().toStdString();
        if (!QFileInfo(TimeDated).isExecutable())
            GTEST_SKIP() << "no " << TimeDated.toStdString();
        const RealTimeDatedCase& c = GetParam();
        const QString manager = bus.StartService(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"), QStringLiteral("--template"),
             QStringLiteral(TEST_SUPPORT_DIR "/systemd-ntp-unit.py"), QStringLiteral("--parameters"),
             QStringLiteral("{\"Id\": \"%1\", \"ActiveState\": \"%2\"}").arg(c.RunningUnit, c.ActiveState)},
            QStringLiteral("org.freedesktop.systemd1"));
        ASSERT_TRUE(manager.isEmpty()) << manager.toStdString();
        QProcessEnvironment units;
        units.insert(QStringLiteral("SYSTEMD_TIMEDATED_NTP_SERVICES"), QString::fromLatin1(c.NtpServices));
        const QString timedated = bus.StartService(TimeDated, {}, QStringLiteral("org.freedesktop.timedate1"), units);
        ASSERT_TRUE(timedated.isEmpty()) << timedated.toStdString();
    }

    const QString TimeDated = QStringLiteral("/lib/systemd/systemd-timedated");
    PrivateSystemBus bus;
};

TEST_P(RealTimeDatedTest, RefusesWithTheCauseTheProgramNames)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(SetLocalTime(&now), 0);
    // With a unit of its list running it refuses for that; otherwise it is allowed to ask the
    // kernel, which refuses it (EPERM, sent as AccessDenied) as it refuses us.
    EXPECT_EQ(LastClockChangeError().Refusal, GetParam().Expected) << LastClockChangeError().Detail.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    UnitLists, RealTimeDatedTest,
    testing::Values(RealTimeDatedCase{"ChronyRunning", "chrony.service", "chrony.service", "active", TClockRefusal::AutomaticSyncOn},
                    RealTimeDatedCase{"ChronyStopped", "chrony.service", "chrony.service", "inactive", TClockRefusal::NoRight},
                    RealTimeDatedCase{"TimesyncdRunning", "systemd-timesyncd.service", "systemd-timesyncd.service", "active",
                                      TClockRefusal::AutomaticSyncOn},
                    // No list: a running server that timedated was not told of does not count.
                    RealTimeDatedCase{"NoList", "", "chrony.service", "active", TClockRefusal::NoRight}),
    [](const testing::TestParamInfo<RealTimeDatedCase>& info) { return std::string(info.param.Name); });

}  // namespace

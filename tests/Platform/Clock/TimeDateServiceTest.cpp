// The real clock's way through the system's time service: inside the namespace the kernel refuses
// the change, so StepClock asks org.freedesktop.timedate1, here a mock on a bus of the test's
// own (or Debian's real systemd-timedated). Each test starts its own bus and service.
#include "ClockSettingFails.h"
#include "MockTimeDated.h"
#include "SilentSystemBus.h"
#include "Platform/Clock/TimeDateService.h"
#include "Platform/System/ClockChange.h"
#include "Platform/System/DateTime.h"
#include "Platform/System/ClockSeam.h"
#include "Platform/System/TimeZone.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>
#include <string>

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

// A step the time service must ask polkit about (it grants a relative zero without asking), and so
// small that even a change wrongly granted would move the clock by nothing that matters.
constexpr std::chrono::milliseconds AStep{1};

TEST_F(TimeDateServiceTest, AsksOnceRelativeAndNeverInteractivelyWithTheOffsetTakenAtTheCall)
{
    const qint64 before = RealNowUs();
    const SYSTEMTIME wanted = AnHourAhead();
    ASSERT_EQ(SetLocalTime(&wanted), 1);
    const qint64 after = RealNowUs();

    const QList<QVariantList> calls = service.SetTimeCalls();
    ASSERT_EQ(calls.size(), 1);
    ASSERT_EQ(calls[0].size(), 3);
    EXPECT_TRUE(calls[0][1].toBool()) << "relative";
    EXPECT_FALSE(calls[0][2].toBool()) << "no password prompt";

    TIME_ZONE_INFORMATION zone{};
    const TUtcTime instant = UtcTimeOfLocal(SystemTimeToDateTime(wanted), *ZoneBiasMinutes(GetTimeZoneInformation(&zone), zone)).value();
    const qint64 target = Microseconds(TimespecOf(instant));
    const qint64 offset = calls[0][0].toLongLong();
    // The clock was read between `before` and `after`, so the offset lies between these.
    EXPECT_GE(offset, target - after);
    EXPECT_LE(offset, target - before);
    EXPECT_NEAR(offset, 3'600'250'000, 2'000'000);
}

struct RefusalCase {
    const char* errorName;
    TClockRefusal afterTick;   // the change could not ask for a password
    TClockRefusal afterClick;  // it could: a refusal then came after the prompt
};

TEST_F(TimeDateServiceTest, EachErrorOfTheServiceHasItsRefusalWithAndWithoutAPrompt)
{
    using R = TClockRefusal;
    const RefusalCase cases[] = {
        // No prompt while the system's own synchronisation owns the clock.
        {"org.freedesktop.timedate1.AutomaticTimeSyncEnabled", R::AutomaticSyncOn, R::AutomaticSyncOn},
        {"org.freedesktop.DBus.Error.AccessDenied", R::NoRight, R::NotAuthorised},
        {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", R::NoRight, R::NotAuthorised},
        // The service's own wait for the authority ran out: never "no time service" after a prompt.
        // Without one, the bus's: the service could not be started in its time.
        {"org.freedesktop.DBus.Error.NoReply", R::NoTimeService, R::AuthorisationTimedOut},
        {"org.freedesktop.DBus.Error.Timeout", R::NoTimeService, R::AuthorisationTimedOut},
        {"org.freedesktop.DBus.Error.Failed", R::TimeServiceError, R::TimeServiceError},
    };
    for (const RefusalCase& c : cases) {
        service.FailSetTimeWith(QString::fromLatin1(c.errorName));
        ASSERT_TRUE(service.Ready()) << service.Problem().toStdString();
        for (const bool click : {false, true}) {
            SCOPED_TRACE(std::string(c.errorName) + (click ? " after a click" : " after a tick"));
            const TClockChangeResult result = StepClock(AStep, {.MayAsk = click});
            EXPECT_EQ(result.Refusal, click ? c.afterClick : c.afterTick);
            EXPECT_TRUE(result.Detail.startsWith(QString::fromLatin1(c.errorName)));
        }
    }
    EXPECT_EQ(service.SetTimeCalls().size(), static_cast<qsizetype>(2 * std::size(cases)));
}

TEST(TimeDateServiceBusTest, ABusWithoutTheServiceMeansNoTimeService)
{
    PrivateSystemBus bus;
    ASSERT_TRUE(bus.Ready()) << bus.Problem().toStdString();
    const TClockChangeResult result = StepClock(AStep, {});
    EXPECT_EQ(result.Refusal, TClockRefusal::NoTimeService);
    EXPECT_TRUE(result.Detail.startsWith(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")))
        << result.Detail.toStdString();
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
        if (bus) {
            ASSERT_TRUE(bus->Ready()) << bus->Problem().toStdString();
        }
    }

    std::optional<PrivateSystemBus> bus;
    std::optional<MockTimeDated> service;
    std::optional<SilentSystemBus> silent;
};

TEST_P(ClockWayTest, TheServiceFirstTheDirectCallOnlyWithoutOneAndEveryWaitBounded)
{
    const ClockWayCase& c = GetParam();
    const auto started = std::chrono::steady_clock::now();
    const TClockChangeResult result = StepClock(AStep, {.MayAsk = c.Click});
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.Refusal, c.Expected) << result.Detail.toStdString();
    if (c.Expected == TClockRefusal::SystemError) {
        EXPECT_EQ(result.Detail.toStdString(), std::strerror(EIO));
    }
    if (c.Expected == TClockRefusal::TimeServiceTimedOut) {
        EXPECT_EQ(result.Detail, QStringLiteral("3")) << "the seconds we waited";
    }
    if (c.Around == TSurroundings::ServiceRefuses) {  // the silent one cannot tell until it wakes
        EXPECT_EQ(service->SetTimeCalls().size(), 1);
    }
    // Not a measure of the machine's speed: the bound is 3 s, a click's password wait 90 and the
    // silent service's sleep 30, so only a wait that ignored its bound comes near this.
    EXPECT_LT(took, std::chrono::seconds(20));
}

INSTANTIATE_TEST_SUITE_P(
    Surroundings, ClockWayTest,
    testing::Values(ClockWayCase{"NoBus", TSurroundings::NoBus, false, TClockRefusal::SystemError},
                    ClockWayCase{"BusWithoutService", TSurroundings::BusWithoutService, false, TClockRefusal::SystemError},
                    ClockWayCase{"ServiceRefuses", TSurroundings::ServiceRefuses, false, TClockRefusal::AutomaticSyncOn},
                    // There is a service, and it did not answer: not "no service".
                    ClockWayCase{"ServiceSilent", TSurroundings::ServiceSilent, false, TClockRefusal::TimeServiceTimedOut},
                    ClockWayCase{"SilentBus", TSurroundings::SilentBus, false, TClockRefusal::NoTimeService},
                    ClockWayCase{"SilentBusClick", TSurroundings::SilentBus, true, TClockRefusal::NoTimeService},
                    ClockWayCase{"FullBacklog", TSurroundings::FullBacklog, false, TClockRefusal::NoTimeService},
                    ClockWayCase{"FullBacklogClick", TSurroundings::FullBacklog, true, TClockRefusal::NoTimeService}),
    [](const testing::TestParamInfo<ClockWayCase>& info) { return std::string(info.param.Name); });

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
    const TClockChangeResult result = StepClock(AStep, {});
    // With a unit of its list running it refuses for that; otherwise it is allowed to ask the
    // kernel, which refuses it (EPERM, sent as AccessDenied) as it refuses us.
    EXPECT_EQ(result.Refusal, GetParam().Expected) << result.Detail.toStdString();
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

// The real clock, inside the wrapper's namespace: the kernel refuses the change there, and the
// machine's system bus, where the time service could make it, is out of reach. It asks to set the
// clock to its own present reading, so that even a wrongly granted change would move nothing.
#include "Platform/System/ClockChange.h"
#include "Platform/System/LastError.h"
#include "Platform/System/ClockSeam.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

TEST(RealClockTest, TheKernelRefusesAndNoTimeServiceCanBeReached)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    ASSERT_TRUE(IsValidSystemTime(now));

    timespec same{};
    clock_gettime(CLOCK_REALTIME, &same);
    EXPECT_NE(clock_settime(CLOCK_REALTIME, &same), 0);
    EXPECT_EQ(errno, EPERM) << "the kernel refuses inside the namespace";

    SetLastError(0);
    EXPECT_EQ(SetLocalTime(&now), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOTCONN));
    EXPECT_EQ(StepClock(std::chrono::nanoseconds::zero(), {}).Refusal, TClockRefusal::NoTimeService);
}

TEST(RealClockTest, TheMachinesSystemBusIsOutOfReach)
{
    EXPECT_FALSE(QDBusConnection::systemBus().isConnected()) << "the default system bus";
    for (const char* path : {"/run/dbus/system_bus_socket", "/var/run/dbus/system_bus_socket"}) {
        SCOPED_TRACE(path);
        const QString name = QStringLiteral("probe-") + path;
        EXPECT_FALSE(QDBusConnection::connectToBus(QStringLiteral("unix:path=") + path, name).isConnected());
        QDBusConnection::disconnectFromBus(name);
    }
}

TEST(RealClockTest, TheLocalTimeFollowsAChangeOfZoneAtOnce)
{
    const char* saved = std::getenv("TZ");
    const std::string restore = saved != nullptr ? saved : "";
    setenv("TZ", "UTC", 1);
    SYSTEMTIME utc{};
    GetLocalTime(&utc);
    setenv("TZ", "Asia/Shanghai", 1);  // nothing else re-reads the zone in between
    SYSTEMTIME shanghai{};
    GetLocalTime(&shanghai);
    if (saved != nullptr)
        setenv("TZ", restore.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    if (utc.wMinute == 59 && shanghai.wMinute == 0)
        GTEST_SKIP() << "the hour turned between the two readings";
    EXPECT_EQ(shanghai.wHour, (utc.wHour + 8) % 24);
}

TEST(RealClockTest, AnInvalidRecordIsRefusedBeforeTheKernelIsAsked)
{
    const SYSTEMTIME february30{2024, 2, 0, 30, 12, 0, 0, 0};
    EXPECT_EQ(SetLocalTime(&february30), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EINVAL));
}

}  // namespace

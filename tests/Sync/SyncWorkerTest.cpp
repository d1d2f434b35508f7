// The synchronisation worker with the real clock library and a time service of the test's own that
// holds its answer: one synchronisation at a time on the worker.
#include "NtsChronyd.h"
#include "RecordingTimeDated.h"
#include "ScriptedPeer.h"
#include "Sync/SyncWorker.h"

#include <QFileInfo>
#include <QList>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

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
    worker.Start({.Exchange = {.Server = QStringLiteral("127.0.0.1")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.HeldCount() == 1; }, 5'000)) << "the first reached the service";
    worker.Start({.Exchange = {.Server = QStringLiteral("::1")}});
    QTest::qWait(300);  // run inside the first's wait, the second would reach its server meanwhile
    EXPECT_EQ(second.RequestCount(), 0);
    EXPECT_TRUE(reports.isEmpty());

    service.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 2; }, 10'000));
    EXPECT_EQ(reports[0].Server, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(reports[1].Server, QStringLiteral("::1"));
    for (const TSyncReport& report : reports)
        EXPECT_EQ(report.Cause, TSyncCause::Synchronised) << SyncCauseName(report.Cause);
    EXPECT_EQ(service.Calls().size(), 2);
}

// An nts:// server's authenticated time goes to the time service like any other: chronyd serving
// NTS under the test's own authority, the real clock library, a service on a private bus.
TEST(NtsThroughTheTimeServiceTest, AnNtsServersTimeSetsTheClockThroughTheTimeService)
{
    if (!QFileInfo::exists(NtsChronyd::SystemBundle))
        GTEST_SKIP() << NtsChronyd::SystemBundle << " is missing: install ca-certificates";
    PrivateSystemBus bus;
    ASSERT_TRUE(bus.Ready()) << bus.Problem().toStdString();
    RecordingTimeDated service(bus);
    ASSERT_TRUE(service.Ready()) << service.Problem().toStdString();
    const NtsChronyd server;
    ASSERT_TRUE(server.Ready()) << server.Problem().toStdString();
    TSyncWorker worker;
    QList<TSyncReport> reports;
    QObject::connect(&worker, &TSyncWorker::Finished, [&](const TSyncReport& report) { reports << report; });

    worker.Start({.Exchange = {.Server = QStringLiteral("nts://127.0.0.1")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 1; }, 10'000));
    EXPECT_EQ(reports[0].Cause, TSyncCause::Synchronised) << SyncCauseName(reports[0].Cause) << " "
                                                           << reports[0].Detail.toStdString();
    EXPECT_TRUE(reports[0].Authenticated);
    ASSERT_EQ(service.Calls().size(), 1);
    // chronyd serves the machine's clock, so the step handed to the service is the exchange's own
    // error: well under a second.
    EXPECT_TRUE(service.Calls()[0].Relative);
    EXPECT_LT(std::abs(service.Calls()[0].Microseconds), 1'000'000);
}

}  // namespace

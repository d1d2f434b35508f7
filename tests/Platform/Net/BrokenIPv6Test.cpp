// Synchronising from the window on a network whose IPv6 is configured but goes nowhere (BrokenIPv6),
// against the real chronyd on 127.0.0.1: the server's name resolves to the dead IPv6 address first
// and to 127.0.0.1 second, and both kinds of server set the clock through the second.
#include "BrokenIPv6.h"
#include "ChronydServer.h"
#include "FakeClock.h"
#include "NtsChronyd.h"
#include "ScriptedPeer.h"
#include "SyncEnded.h"
#include "TestForm.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr double Second = 1.0 / 86'400;

class BrokenIPv6Test : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(network.Problem().isEmpty()) << network.Problem().toStdString();
        FakeClock::FollowRealTime();
        FakeClock::RunFrom(Now() - 30 * Second);
    }

    void Click(TTestForm& window, const QString& entry)
    {
        window.cbServer->setEditText(entry);
        window.Button1Click();
        ASSERT_TRUE(SyncEnded(window, 15'000)) << "the synchronisation never ended";
    }

    BrokenIPv6 network;
    TTestForm form;
};

TEST_F(BrokenIPv6Test, APlainServerSetsTheClockThroughItsIPv4Address)
{
    const ChronydServer server;
    ASSERT_TRUE(server.Ready()) << server.Problem().toStdString();
    Click(form, BrokenIPv6::Name);
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::Synchronised) << SyncCauseName(form.lastReport().Cause);
    EXPECT_NEAR(form.lastReport().StepSeconds, 30, 1);
    EXPECT_EQ(FakeClock::ChangeCount(), 1);
}

TEST_F(BrokenIPv6Test, AnNtsServerSetsTheClockThroughItsIPv4Address)
{
    if (!QFileInfo::exists(NtsTestAuthority::SystemBundle))
        GTEST_SKIP() << NtsTestAuthority::SystemBundle << " is missing: install ca-certificates";
    const NtsChronyd server({.DnsName = BrokenIPv6::Name, .IpAddress = {}});
    ASSERT_TRUE(server.Ready()) << server.Problem().toStdString();
    Click(form, QStringLiteral("nts://%1").arg(BrokenIPv6::Name));
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::Synchronised)
        << SyncCauseName(form.lastReport().Cause) << " " << form.lastReport().Detail.toStdString();
    EXPECT_TRUE(form.lastReport().Authenticated);
    EXPECT_EQ(FakeClock::ChangeCount(), 1);
}

// One address, silent: one request, and the whole wait, as ever. Nothing is sent again.
TEST_F(BrokenIPv6Test, AServerWithOneAddressIsAskedOnce)
{
    network.Names().SetAddresses("single.test", {"127.0.0.1"});
    const ScriptedPeer silent([](const TIdBytes&, int) { return std::vector<PeerSend>{}; });
    Click(form, QStringLiteral("single.test"));
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::NoReply) << SyncCauseName(form.lastReport().Cause);
    EXPECT_EQ(silent.RequestCount(), 1);
}

// The key exchange's IPv4 address refuses at once (nothing listens there), and its IPv6 attempt
// waits for an answer that never comes: the window's close ends it at once.
TEST_F(BrokenIPv6Test, ClosingTheWindowEndsPendingAttemptsAtOnce)
{
    auto window = std::make_unique<TTestForm>();
    window->cbServer->setEditText(QStringLiteral("nts://%1").arg(BrokenIPv6::Name));
    window->Button1Click();
    QTest::qWait(400);
    ASSERT_TRUE(window->schedule().InFlight()) << "the IPv6 attempt waits";
    QElapsedTimer took;
    took.start();
    window.reset();
    EXPECT_LT(took.elapsed(), 1'000) << "closing the window ends the attempts";
}

}  // namespace

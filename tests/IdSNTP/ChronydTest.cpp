// The client against a real NTP server: chronyd on 127.0.0.1:123 inside the test's namespace.
#include "ChronydServer.h"
#include "FakeClock.h"
#include "IdSNTP/IdSNTP.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ChronydTest, TheServersTimeMatchesTheLocalClock)
{
    const ChronydServer server;
    ASSERT_TRUE(server.Ready()) << server.Problem().toStdString();

    FakeClock::FollowRealTime();  // chronyd serves the machine's clock; compare with the same
    TIdSNTP sntp;
    sntp.SetHost("127.0.0.1");
    const TDateTime before = Now();
    const TDateTime serverTime = sntp.ServerTime();
    const TDateTime after = Now();
    ASSERT_NE(serverTime, 0.0);
    EXPECT_LT(std::fabs(serverTime - (before + after) / 2) * 86400, 0.1);
}

}  // namespace

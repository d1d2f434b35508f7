// The NTS client against a real NTS server: chronyd on 127.0.0.1 with a certificate from the
// test's own authority, which this process alone trusts.
#include "FakeClock.h"
#include "NtsChronyd.h"
#include "Nts/NtsClient.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

void PrintHex(const char* name, const TNtsBytes& bytes)
{
    std::printf("%s (%zu bytes):\n", name, bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        std::printf("%02x%s", bytes[i], i % 16 == 15 || i + 1 == bytes.size() ? "\n" : " ");
}

TEST(NtsClientTest, AnNtsServerGivesAnAuthenticatedTime)
{
    if (!QFileInfo::exists(NtsChronyd::SystemBundle))
        GTEST_SKIP() << NtsChronyd::SystemBundle << " is missing: install ca-certificates";
    const NtsChronyd server;
    ASSERT_TRUE(server.Ready()) << server.Problem().toStdString();
    FakeClock::FollowRealTime();

    TNtsClient nts;
    nts.SetServer({QStringLiteral("127.0.0.1"), 4460});
    const TDateTime before = Now();
    const TDateTime serverTime = nts.ServerTime();
    const TDateTime after = Now();
    ASSERT_NE(serverTime, 0.0) << static_cast<int>(nts.LastOutcome()) << " " << nts.Detail();
    EXPECT_TRUE(nts.Authenticated());
    EXPECT_LT(std::fabs(serverTime - (before + after) / 2) * 86400, 0.5);
    PrintHex("request", nts.LastRequestBytes());
    PrintHex("reply", nts.LastReplyBytes());
}

}  // namespace

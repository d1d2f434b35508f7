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

// A session serves for an hour, while a cookie is left; an age the steady clock cannot have had
// (before the session was made) ends it too.
TEST(NtsClientTest, ASessionServesForAnHourWhileACookieIsLeft)
{
    using namespace std::chrono_literals;
    const struct {
        std::chrono::steady_clock::duration age;
        std::size_t cookies;
        bool usable;
    } cases[] = {
        {0s, 1, true}, {59min + 59s, 8, true}, {60min, 8, false}, {2h, 8, false}, {10s, 0, false}, {-1s, 8, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NtsSessionUsable(c.age, c.cookies), c.usable)
            << std::chrono::duration_cast<std::chrono::seconds>(c.age).count() << " s, " << c.cookies << " cookies";
    }
}

}  // namespace

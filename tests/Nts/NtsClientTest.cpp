// The NTS client against a real NTS server: chronyd on 127.0.0.1 with a certificate from the
// test's own authority, which this process alone trusts.
#include "FakeClock.h"
#include "NtsChronyd.h"
#include "Nts/NtsClient.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(NtsClientTest, AnNtsServerGivesAnAuthenticatedTime)
{
    if (!QFileInfo::exists(NtsChronyd::SystemBundle))
        GTEST_SKIP() << NtsChronyd::SystemBundle << " is missing: install ca-certificates";
    const NtsChronyd server;
    ASSERT_TRUE(server.Ready()) << server.Problem().toStdString();
    FakeClock::FollowRealTime();

    TNtsClient nts;
    const TTimeExchange exchange = nts.Exchange({.Server = QStringLiteral("nts://127.0.0.1")});
    ASSERT_TRUE(exchange.GaveTime()) << static_cast<int>(exchange.Outcome) << " " << exchange.Detail;
    EXPECT_TRUE(exchange.Authenticated);
    EXPECT_EQ(exchange.Server, "127.0.0.1");
    // The four timestamps of one exchange with a server on this machine's clock, in order.
    const TExchangeTimes& t = exchange.Times;
    EXPECT_LE(t.Originate, t.Destination);
    EXPECT_LE(t.Receive, t.Transmit);
    const auto midpoint = t.Originate + (t.Destination - t.Originate) / 2;
    EXPECT_LT(std::chrono::abs(t.Transmit - midpoint), std::chrono::milliseconds(500));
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

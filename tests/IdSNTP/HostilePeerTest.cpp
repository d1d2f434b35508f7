// The client against peers that misbehave on purpose: floods, duplicates, oversized datagrams.
#include "DateTimeText.h"
#include "FakeClock.h"
#include "IdSNTP/IdSNTP.h"
#include "Platform/Net/IdException.h"
#include "ScriptedPeer.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace {


class HostilePeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        sntp.SetHost("127.0.0.1");
        sntp.SetReceiveTimeout(TimeoutMs);
    }
    // Each request gets its own answer time, so that answers cannot be mistaken for each other.
    static TNtpTimestamp AnswerTime(int index) { return {0xE9AB1234u + static_cast<std::uint32_t>(index), 0}; }
    static std::string Text(TDateTime value) { return value == 0 ? "0" : DateTimeText(value); }
    static std::string AnswerText(int index) { return DateTimeText(LocalTimeOf(NtpToUtc(AnswerTime(index)), 0)); }

    static constexpr int TimeoutMs = 300;
    TIdSNTP sntp;
};

TEST_F(HostilePeerTest, AFloodDuringTheWaitIsDroppedAndNeverExtendsIt)
{
    const ScriptedPeer peer([](const TIdBytes& request, int index) {
        std::vector<PeerSend> sends;
        if (index == 0) {
            // Two seconds and more of junk: from another port, and from the server answering
            // another request.
            for (int i = 0; i < 2000; ++i) {
                sends.push_back({SntpReply(request), 1, PeerSend::From::OtherPort});
                sends.push_back({SntpReply(request, {.Originate = TNtpTimestamp{7, 7}}), 0});
            }
            return sends;
        }
        sends.push_back({SntpReply(request, {.Transmit = AnswerTime(index)})});
        return sends;
    });
    EXPECT_EQ(Text(sntp.ServerTime()), "0");
    EXPECT_EQ(peer.AnsweredCount(), 0) << "the wait ended while the flood went on";

    // The flood ends while its junk still waits on the socket; the next query is not disturbed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.AnsweredCount() == 1; }, 30'000));
    FakeClock::Set(FakeClock::DefaultTime + 1.0 / 86400);
    EXPECT_EQ(Text(sntp.ServerTime()), AnswerText(1));
}

TEST_F(HostilePeerTest, AnswersSentTwiceGiveOneResultEach)
{
    const ScriptedPeer peer([](const TIdBytes& request, int index) {
        const TIdBytes reply = SntpReply(request, {.Transmit = AnswerTime(index)});
        return std::vector<PeerSend>{{reply}, {reply}};
    });
    for (int index = 0; index < 3; ++index) {
        FakeClock::Set(FakeClock::DefaultTime + index / 86400.0);
        EXPECT_EQ(Text(sntp.ServerTime()), AnswerText(index));
    }
    EXPECT_EQ(peer.RequestCount(), 3);
}

TEST_F(HostilePeerTest, A64KiBDatagramRaisesAndTheNextQueryWorks)
{
    const ScriptedPeer peer([](const TIdBytes& request, int index) {
        if (index == 0)
            return std::vector<PeerSend>{{TIdBytes(65507, 0xAB)}};
        return std::vector<PeerSend>{{SntpReply(request, {.Transmit = AnswerTime(index)})}};
    });
    try {
        sntp.ServerTime();
        ADD_FAILURE() << "no exception";
    } catch (const EIdSocketError& error) {
        EXPECT_EQ(error.LastError(), 10040);
    }
    EXPECT_EQ(Text(sntp.ServerTime()), AnswerText(1));
}

}  // namespace

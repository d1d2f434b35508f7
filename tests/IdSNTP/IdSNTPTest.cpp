// One SNTP exchange over real UDP sockets on 127.0.0.1, against a scripted peer on port 123 of
// the test's own namespace.
#include "DateTimeText.h"
#include "FakeClock.h"
#include "FakeTimeZone.h"
#include "IdSNTP/IdSNTP.h"
#include "Platform/Net/IdException.h"
#include "Platform/Net/IdStack.h"
#include "NameService.h"
#include "ScriptedPeer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr const char* DefaultReplyTime = "2024-03-24 20:57:24.500";  // ReplyFields' Transmit Timestamp

class ServerTimeTest : public testing::Test {
protected:
    void SetUp() override
    {
        FakeClock::Set(37950.5);  // 2003-11-25 12:00:00.000, UTC
        sntp.SetHost("127.0.0.1");
        sntp.SetReceiveTimeout(300);
    }

    // The exchange's result as text; "0" for no usable reply.
    std::string Query() { return Text(sntp.ServerTime()); }
    // The same exchange as a value.
    TTimeExchange Exchange() { return sntp.Exchange({.Server = sntp.Host(), .Port = sntp.Port(), .ReplyTimeoutMs = 300}); }

    // The socket error the exchange raises, if it raises one.
    std::optional<EIdSocketError> SocketError()
    {
        try {
            sntp.ServerTime();
        } catch (const EIdSocketError& error) {
            return error;
        }
        return std::nullopt;
    }
    static std::string Text(TDateTime value) { return value == 0 ? "0" : DateTimeText(value); }

    TIdSNTP sntp;
};

TEST_F(ServerTimeTest, SendsTheClientRequestAndReadsTheTransmitTimestamp)
{
    const ScriptedPeer peer(AnswerWith({}));
    EXPECT_EQ(sntp.BufferSize(), 8192);
    EXPECT_EQ(Query(), DefaultReplyTime);
    EXPECT_EQ(sntp.BufferSize(), 48);

    ASSERT_EQ(peer.RequestCount(), 1);
    TIdBytes expected(48, 0x00);
    expected[0] = 0x1B;
    const std::uint8_t transmit[] = {0xC3, 0x6D, 0xC2, 0xC0, 0x00, 0x00, 0x00, 0x00};
    std::copy(std::begin(transmit), std::end(transmit), expected.begin() + 40);
    EXPECT_EQ(peer.Requests()[0].Bytes, expected);
    EXPECT_EQ(sntp.Port(), 123);
}

struct ReplyCase {
    const char* name;
    ReplyFields fields;
    TExchangeOutcome outcome;
    std::string kissCode = "";
};

TEST_F(ServerTimeTest, JudgesLeapIndicatorStratumAndTransmitTimestamp)
{
    using O = TExchangeOutcome;
    const ReplyCase cases[] = {
        {"leap 0", {.Leap = 0}, O::Time},
        {"leap 1", {.Leap = 1}, O::Time},
        {"leap 2", {.Leap = 2}, O::Time},
        {"leap 3", {.Leap = 3, .Stratum = 1}, O::LeapAlarm},
        {"stratum 0, RATE", {.Stratum = 0, .Reference = {'R', 'A', 'T', 'E'}}, O::KissOfDeath, "RATE"},
        {"stratum 0, DENY", {.Stratum = 0, .Reference = {'D', 'E', 'N', 'Y'}}, O::KissOfDeath, "DENY"},
        {"stratum 0, no code", {.Stratum = 0, .Reference = {0, 0, 0, 0}}, O::KissOfDeath, ""},
        {"stratum 0, bytes", {.Stratum = 0, .Reference = {'R', 0x07, 'T', 'E'}}, O::KissOfDeath, ""},
        {"stratum 1", {.Stratum = 1}, O::Time},
        {"stratum 15", {.Stratum = 15}, O::Time},
        {"stratum 16", {.Stratum = 16}, O::StratumTooHigh},
        {"stratum 255", {.Stratum = 255}, O::StratumTooHigh},
        {"zero transmit", {.Stratum = 1, .Transmit = {0, 0}}, O::NoTransmitTime},
        {"version 1, mode 3", {.Version = 1, .Mode = 3}, O::Time},
        {"version 7, mode 0", {.Version = 7, .Mode = 0}, O::Time},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TIdBytes reply = SntpReply(TIdBytes(48), c.fields);
        SntpPacket packet;
        std::copy(reply.begin(), reply.end(), packet.begin());
        EXPECT_EQ(JudgeSntpReply(packet), c.outcome);
        if (c.outcome == O::KissOfDeath) {
            EXPECT_EQ(KissCode(packet), c.kissCode);
        }

        const ScriptedPeer peer(AnswerWith(c.fields));
        EXPECT_EQ(Query(), c.outcome == O::Time ? DefaultReplyTime : "0");
        const TTimeExchange exchange = Exchange();
        EXPECT_EQ(exchange.Outcome, c.outcome);
        EXPECT_EQ(exchange.Detail, c.outcome == O::StratumTooHigh ? std::to_string(c.fields.Stratum) : c.kissCode);
    }
}

// The exchange in UTC whatever the zone: the request's time is the clock's UTC reading, and the
// server's two timestamps are read as sent.
TEST_F(ServerTimeTest, TheExchangeRecordsItsTimestampsInUtc)
{
    FakeTimeZone::Set(TIME_ZONE_ID_UNKNOWN, -480);  // UTC+8
    const TUtcTime clock = FakeClock::Utc();
    const ScriptedPeer peer(AnswerWith({}));
    const TTimeExchange exchange = Exchange();
    ASSERT_TRUE(exchange.GaveTime());
    EXPECT_EQ(exchange.Server, "127.0.0.1");
    EXPECT_EQ(exchange.Times.Originate, clock);
    EXPECT_EQ(exchange.Times.Destination, clock) << "the fake clock stands still";
    EXPECT_EQ(exchange.ServerTimeUtc(), TUtcTime{std::chrono::milliseconds{1'711'313'844'500}});  // 2024-03-24 20:57:24.500
    EXPECT_EQ(exchange.Times.Receive, NtpToUtc({0, 0})) << "the scripted server leaves it zero";
    EXPECT_FALSE(exchange.Authenticated);
    ASSERT_EQ(peer.RequestCount(), 1);
    const TIdBytes request = peer.Requests()[0].Bytes;
    const TNtpTimestamp sent = UtcToNtp(clock);
    const std::uint8_t seconds[] = {std::uint8_t(sent.Seconds >> 24), std::uint8_t(sent.Seconds >> 16),
                                    std::uint8_t(sent.Seconds >> 8), std::uint8_t(sent.Seconds)};
    EXPECT_EQ(TIdBytes(request.begin() + 40, request.begin() + 44), TIdBytes(std::begin(seconds), std::end(seconds)));
}

struct ZoneCase {
    const char* name;
    DWORD state;
    std::int32_t bias;
    std::uint8_t transmit[4];  // the request's Transmit Timestamp seconds for 2003-11-25 12:00 local
    const char* replyTime;     // the default reply, 2024-03-24 20:57:24.500 UTC, as local time
};

// The bias in force is used both ways: the request's time and the reply's.
TEST_F(ServerTimeTest, TheRequestAndTheReplyUseTheBiasInForce)
{
    const ZoneCase cases[] = {
        {"UTC+8", TIME_ZONE_ID_UNKNOWN, -480, {0xC3, 0x6D, 0x52, 0x40}, "2024-03-25 04:57:24.500"},
        {"New York, standard", TIME_ZONE_ID_STANDARD, 300, {0xC3, 0x6E, 0x09, 0x10}, "2024-03-24 15:57:24.500"},
        {"New York, daylight", TIME_ZONE_ID_DAYLIGHT, 300, {0xC3, 0x6D, 0xFB, 0x00}, "2024-03-24 16:57:24.500"},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTimeZone::Set(c.state, c.bias, 0, c.state == TIME_ZONE_ID_UNKNOWN ? 0 : -60);
        FakeClock::Set(37950.5);  // 12:00 in this zone
        const ScriptedPeer peer(AnswerWith({}));
        EXPECT_EQ(Query(), c.replyTime);
        ASSERT_EQ(peer.RequestCount(), 1);
        const TIdBytes request = peer.Requests()[0].Bytes;
        EXPECT_EQ(TIdBytes(request.begin() + 40, request.begin() + 44), TIdBytes(c.transmit, c.transmit + 4));
    }
}

TEST_F(ServerTimeTest, AZoneThatCannotBeReadRaisesBeforeAnythingIsSent)
{
    FakeTimeZone::Fail(EIO);
    const ScriptedPeer peer(AnswerWith({}));
    EXPECT_THROW(sntp.ServerTime(), EIdTimeZoneError);
    EXPECT_EQ(peer.RequestCount(), 0);
}

TEST_F(ServerTimeTest, ASecondsWordOfZeroWithAFractionIsTheStartOfTheSecondEra)
{
    const ScriptedPeer peer(AnswerWith({.Transmit = {0, 0x80000000}}));
    EXPECT_EQ(Query(), "2036-02-07 06:28:16.500");
}

TEST_F(ServerTimeTest, ShortRepliesGiveZeroAndLongOnesRaise)
{
    for (const std::size_t size : {std::size_t{0}, std::size_t{47}}) {
        SCOPED_TRACE(size);
        const ScriptedPeer peer([size](const TIdBytes& request, int) {
            TIdBytes reply = SntpReply(request);
            reply.resize(size);
            return std::vector<PeerSend>{{reply}};
        });
        EXPECT_EQ(Query(), "0");
        EXPECT_EQ(Exchange().Outcome, TExchangeOutcome::ShortReply);
    }

    const ScriptedPeer peer([](const TIdBytes& request, int index) {
        TIdBytes reply = SntpReply(request);
        if (index == 0)
            reply.push_back(0);  // 49 bytes
        return std::vector<PeerSend>{{reply}};
    });
    const auto tooLong = SocketError();
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->LastError(), 10040);
    EXPECT_EQ(tooLong->Message(), "Message too long.");
    EXPECT_EQ(Query(), DefaultReplyTime) << "the component stays usable";
}

TEST_F(ServerTimeTest, OnlyTheServersAnswerToThisRequestCounts)
{
    const TNtpTimestamp otherTime{0xE9000000, 0};
    const ScriptedPeer peer([&](const TIdBytes& request, int) {
        const TIdBytes decoy = SntpReply(request, {.Transmit = otherTime});
        return std::vector<PeerSend>{
            {decoy, 0, PeerSend::From::OtherPort},
            {decoy, 0, PeerSend::From::OtherAddress},
            {SntpReply(request, {.Transmit = otherTime, .Originate = TNtpTimestamp{1, 2}})},  // answers another request
            {SntpReply(request), 20},
        };
    });
    EXPECT_EQ(Query(), DefaultReplyTime);
}

TEST_F(ServerTimeTest, ASilentServerGivesZeroAfterTheTimeOut)
{
    const ScriptedPeer peer([](const TIdBytes&, int) { return std::vector<PeerSend>{}; });
    EXPECT_EQ(Query(), "0");
    EXPECT_EQ(peer.RequestCount(), 1) << "no resend";
    const TTimeExchange exchange = Exchange();
    EXPECT_EQ(exchange.Outcome, TExchangeOutcome::NoReply);
    EXPECT_EQ(exchange.Detail, "0.3") << "the seconds waited";
}

TEST_F(ServerTimeTest, ALateReplyIsNeverTakenForTheNextExchangesReply)
{
    // The first request goes unanswered; its reply comes during the second exchange's wait,
    // ahead of the second request's own reply.
    TIdBytes firstRequest;
    const ScriptedPeer peer([&](const TIdBytes& request, int index) {
        if (index == 0) {
            firstRequest = request;
            return std::vector<PeerSend>{};
        }
        return std::vector<PeerSend>{
            {SntpReply(firstRequest, {.Transmit = {0xE9000000, 0}})},
            {SntpReply(request), 30},
        };
    });
    EXPECT_EQ(Query(), "0");
    FakeClock::Set(37950.5 + 1.0 / 86400);
    EXPECT_EQ(Query(), DefaultReplyTime);
}

TEST_F(ServerTimeTest, AReplyWaitingFromAnEarlierExchangeIsDiscarded)
{
    // Every request is answered late, after the wait: the reply to the first waits on the socket
    // when the second begins. With the clock standing still, both requests carry the same
    // timestamp, so only discarding what waits before sending keeps the first reply out.
    const ScriptedPeer peer([](const TIdBytes& request, int index) {
        return std::vector<PeerSend>{{SntpReply(request, {.Transmit = {0xE9000000u + index, 0}}), 600}};
    });
    EXPECT_EQ(Query(), "0");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the late reply arrives meanwhile
    EXPECT_EQ(Query(), "0");
}

TEST_F(ServerTimeTest, UsesOneSocketForTheComponentsLife)
{
    EXPECT_FALSE(sntp.Active());
    const ScriptedPeer peer(AnswerWith({}));
    Query();
    EXPECT_TRUE(sntp.Active());
    Query();
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].SourcePort, requests[1].SourcePort);
}

TEST_F(ServerTimeTest, LookupFailuresRaiseBeforeAnySocketExists)
{
    sntp.SetHost("");
    const auto notFound = SocketError();
    ASSERT_TRUE(notFound);
    EXPECT_EQ(notFound->LastError(), 11001);
    EXPECT_EQ(notFound->Message(), "Host not found.");
    EXPECT_FALSE(sntp.Active());
    EXPECT_EQ(sntp.BufferSize(), 48);

    // The namespace has no route to any resolver: the lookup cannot be asked, which is no
    // "not found".
    sntp.SetHost("time.example.invalid");
    const auto noResolver = SocketError();
    ASSERT_TRUE(noResolver);
    EXPECT_EQ(noResolver->LastError(), 11002);
    sntp.SetHost(QString("127.0.0.1") + QChar(0) + "junk");
    EXPECT_THROW(sntp.ServerTime(), EIdSocketError);
    EXPECT_FALSE(sntp.Active());
}

TEST_F(ServerTimeTest, ASendErrorCarriesTheSystemsCodeAndBufferSizeStays48)
{
    // Broadcast is off, so the kernel refuses a datagram to the loopback network's broadcast address.
    sntp.SetHost("127.255.255.255");
    sntp.SetBufferSize(8192);
    const auto refused = SocketError();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->LastError(), EACCES);
    EXPECT_EQ(refused->Message(), "Permission denied");
    EXPECT_EQ(sntp.BufferSize(), 48);
    EXPECT_TRUE(sntp.Active()) << "the socket was made for the send and stays";
}

struct IPv6Case {
    const char* host;
    bool v6Only;
};

// An IPv6 address literal, a name with IPv6 addresses only and a name with both (from a name
// server of the test's own): each works, the first address in the resolver's order is asked, and the reply
// comes from where the request went.
TEST_F(ServerTimeTest, ServersCanBeReachedOverIPv6)
{
    TestNames names;
    ASSERT_TRUE(names.Problem().isEmpty()) << names.Problem().toStdString();
    names.SetAddresses("v6only.test", {"::1"});
    names.SetAddresses("both.test", {"127.0.0.1", "::1"});
    const IPv6Case cases[] = {{"::1", true}, {"v6only.test", true}, {"both.test", false}};
    for (const IPv6Case& c : cases) {
        SCOPED_TRACE(c.host);
        const ScriptedPeer v4(AnswerWith({.Transmit = {0xE9AB1234, 0}}));
        const ScriptedPeer v6(AnswerWith({}), 123, ScriptedPeer::Loopback::IPv6);
        sntp.SetHost(c.host);
        const std::vector<TIdPeer> order = TIdStack::Resolve(c.host);
        const bool v6First = order.front().Family == TIdPeer::TFamily::IPv6;
        if (c.v6Only)
            ASSERT_TRUE(v6First && order.size() == 1);
        else
            ASSERT_EQ(order.size(), 2u);

        EXPECT_EQ(Query(), v6First ? DefaultReplyTime : "2024-03-24 20:57:24.000");
        EXPECT_EQ(v6.RequestCount(), v6First ? 1 : 0);
        EXPECT_EQ(v4.RequestCount(), v6First ? 0 : 1);
    }
}

// How the two addresses of a name answer: at once, after 400 ms (when the next address has been
// asked too), or never.
enum class Answer { AtOnce, Late, Never };

ScriptedPeer::Script Answering(Answer answer, const ReplyFields& fields)
{
    return [answer, fields](const TIdBytes& request, int) {
        if (answer == Answer::Never)
            return std::vector<PeerSend>{};
        return std::vector<PeerSend>{{SntpReply(request, fields), answer == Answer::Late ? 400 : 0}};
    };
}

struct AddressesCase {
    const char* name;
    Answer first;
    Answer second;
    const char* time;  // whose answer the exchange took
    int secondAsked;
};

// A name with an address of each family (a name server of the test's own): the first address is
// asked; the second only when no reply has come 250 ms later; the first reply that answers its own
// address's request ends the exchange, however late within the wait; each address is asked once.
TEST_F(ServerTimeTest, ANameWithSeveralAddressesIsAskedAddressByAddress)
{
    TestNames names;
    ASSERT_TRUE(names.Problem().isEmpty()) << names.Problem().toStdString();
    names.SetAddresses("both.test", {"127.0.0.1", "::1"});
    ASSERT_EQ(TIdStack::Resolve("both.test").front().Family, TIdPeer::TFamily::IPv6) << "RFC 6724 puts ::1 first";
    sntp.SetHost("both.test");
    sntp.SetReceiveTimeout(2000);

    const char* First = "2024-03-24 20:57:24.000";
    const char* Second = "2024-03-24 20:57:25.000";
    const AddressesCase cases[] = {
        {"the first answers at once", Answer::AtOnce, Answer::AtOnce, First, 0},
        {"the first never answers", Answer::Never, Answer::AtOnce, Second, 1},
        {"the first answers after the second was asked", Answer::Late, Answer::Never, First, 1},
        {"neither answers", Answer::Never, Answer::Never, "0", 1},
    };
    for (const AddressesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptedPeer first(Answering(c.first, {.Transmit = {0xE9AB1234, 0}}), 123, ScriptedPeer::Loopback::IPv6);
        const ScriptedPeer second(Answering(c.second, {.Transmit = {0xE9AB1235, 0}}));
        EXPECT_EQ(Query(), c.time);
        EXPECT_EQ(first.RequestCount(), 1);
        EXPECT_EQ(second.RequestCount(), c.secondAsked);
    }
}

// A reply counts only from the address its request went to: the second address answering the
// first's request (which it never saw) is no reply. (The clock runs, as a real one does, so that the
// two requests carry different times.)
TEST_F(ServerTimeTest, AReplyCountsOnlyFromTheAddressItsRequestWentTo)
{
    FakeClock::FollowRealTime();
    TestNames names;
    ASSERT_TRUE(names.Problem().isEmpty()) << names.Problem().toStdString();
    names.SetAddresses("both.test", {"127.0.0.1", "::1"});
    sntp.SetHost("both.test");
    sntp.SetReceiveTimeout(1000);
    TIdBytes firstRequest;
    std::mutex lock;
    const ScriptedPeer first([&](const TIdBytes& request, int) {
        const std::lock_guard guard(lock);
        firstRequest = request;
        return std::vector<PeerSend>{};
    }, 123, ScriptedPeer::Loopback::IPv6);
    const ScriptedPeer second([&](const TIdBytes&, int) {
        const std::lock_guard guard(lock);
        return std::vector<PeerSend>{{SntpReply(firstRequest)}};
    });
    EXPECT_EQ(Query(), "0");
    EXPECT_EQ(second.RequestCount(), 1);
}

TEST_F(ServerTimeTest, AnIPv6AddressWithoutARouteIsASendError)
{
    sntp.SetHost("2001:db8::1");
    const auto unreachable = SocketError();
    ASSERT_TRUE(unreachable);
    EXPECT_EQ(unreachable->LastError(), ENETUNREACH);
}

}  // namespace

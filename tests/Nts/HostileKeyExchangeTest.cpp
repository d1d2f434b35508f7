// Synchronising from the window with a key-exchange server that misbehaves as an attacker's could
// (a scripted one, under the test's own authority): each ends with its cause and sets nothing.
#include "NameService.h"
#include "NtsWindowTest.h"
#include "ScriptedKeyExchange.h"
#include "ScriptedPeer.h"
#include "StatusTexts.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Behaviour = ScriptedKeyExchange::Behaviour;

class HostileKeyExchangeTest : public NtsWindowTest {
protected:
    void Start(Behaviour behaviour)
    {
        server.reset();  // its port first
        server = std::make_unique<ScriptedKeyExchange>(behaviour);
        ASSERT_TRUE(server->Ready()) << server->Problem().toStdString();
    }

    std::unique_ptr<ScriptedKeyExchange> server;
};

struct HostileCase {
    const char* name;
    Behaviour behaviour;
    TSyncCause cause;
    const char* detail;
};

TEST_F(HostileKeyExchangeTest, EachMisbehaviourEndsWithItsCauseAndSetsNothing)
{
    using C = TSyncCause;
    const HostileCase cases[] = {
        {"TLS 1.2 only", Behaviour::Tls12Only, C::NtsNoCommonAlgorithm, "The server's alert: Error in protocol version"},
        {"no application protocol", Behaviour::NoAlpn, C::NtsNoCommonAlgorithm, "The server does not speak ntske/1."},
        {"another application protocol", Behaviour::OtherAlpn, C::NtsNoCommonAlgorithm, "The server does not speak ntske/1."},
        {"an Error record", Behaviour::ErrorRecord, C::NtsKeyExchangeFailed, "the server reports a bad request"},
        {"an unknown critical record", Behaviour::UnknownCritical, C::NtsKeyExchangeFailed, "the response is malformed"},
        {"no cookie", Behaviour::NoCookie, C::NtsKeyExchangeFailed, "the server sent no cookie"},
        {"no End of Message, then silence", Behaviour::NoEnd, C::NtsKeyExchangeFailed, "The server did not answer in time."},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.behaviour);
        Click();
        EXPECT_EQ(Report().Cause, c.cause) << SyncCauseName(Report().Cause) << " " << Report().Detail.toStdString();
        EXPECT_EQ(Report().Detail.toStdString(), c.detail);
        EXPECT_EQ(form.sb->SimpleText(), FailureText);
    }
    EXPECT_EQ(FakeClock::ChangeCount(), 0);
}

// One-byte records without end, each parsed once: the exchange stays within its 5 s (the response's
// 16 KiB end it sooner), and a window closed meanwhile ends it at once.
TEST_F(HostileKeyExchangeTest, AnEndlessStreamIsBoundedAndACloseEndsItAtOnce)
{
    Start(Behaviour::Endless);
    QElapsedTimer took;
    took.start();
    Click();
    EXPECT_EQ(Report().Cause, TSyncCause::NtsKeyExchangeFailed) << SyncCauseName(Report().Cause);
    EXPECT_LT(took.elapsed(), 5'500);

    auto window = std::make_unique<TTestForm>(300);
    window->cbServer->setEditText(QStringLiteral("nts://127.0.0.1"));
    window->Button1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->StreamsBegun() == 2; }, 5'000));
    took.restart();
    window.reset();
    EXPECT_LT(took.elapsed(), 1'000) << "closing the window ends the key exchange";
    EXPECT_EQ(FakeClock::ChangeCount(), 0);
}

// A response may name another time server: the request goes there, and a reply from anyone else
// is not read. (The scripted server exports no keys, so no reply can authenticate: what the named
// server sends fails its authenticator, what another port sends is not even read.)
TEST_F(HostileKeyExchangeTest, TheTimeServerTheResponseNamesIsAskedAndNoOneElse)
{
    const auto replyTo = [](const TIdBytes& request) {
        TIdBytes reply = NtsReplyShape(request, 1);
        // An authenticator field with a 16-byte nonce and a 16-byte ciphertext that opens under no key.
        const TIdBytes authenticator{0x04, 0x04, 0x00, 0x28, 0x00, 0x10, 0x00, 0x10};
        reply.insert(reply.end(), authenticator.begin(), authenticator.end());
        reply.insert(reply.end(), 32, 0x5A);
        return reply;
    };
    Start(Behaviour::ServerElsewhere);
    const ScriptedPeer keyExchangeHost([](const TIdBytes&, int) { return std::vector<PeerSend>{}; });
    {
        const ScriptedPeer named([&](const TIdBytes& request, int) {
            return std::vector<PeerSend>{{replyTo(request), 0, PeerSend::From::OtherPort}};
        }, 123, ScriptedPeer::Loopback::IPv6);
        Click();
        EXPECT_EQ(named.RequestCount(), 1) << "the request goes to the named server";
        EXPECT_EQ(Report().Cause, TSyncCause::NoReply) << "a reply from another port is not read; " << SyncCauseName(Report().Cause);
    }
    const ScriptedPeer named([&](const TIdBytes& request, int) { return std::vector<PeerSend>{{replyTo(request)}}; }, 123,
                             ScriptedPeer::Loopback::IPv6);
    Click();
    EXPECT_EQ(named.RequestCount(), 1);
    EXPECT_EQ(Report().Cause, TSyncCause::NtsAuthenticationFailed) << SyncCauseName(Report().Cause);
    EXPECT_EQ(keyExchangeHost.RequestCount(), 0) << "nothing goes to the key-exchange host";
    EXPECT_EQ(FakeClock::ChangeCount(), 0);
}

// Each address asked takes a cookie of its own, so that no two requests can be linked: with one
// cookie left, only the first of the time server's two addresses is asked, however long it is silent.
TEST_F(HostileKeyExchangeTest, OneCookieAsksOneAddress)
{
    TestNames names;
    ASSERT_TRUE(names.Problem().isEmpty()) << names.Problem().toStdString();
    names.SetAddresses("time.test", {"127.0.0.1", "::1"});
    Start(Behaviour::ServerByName);
    const auto silent = [](const TIdBytes&, int) { return std::vector<PeerSend>{}; };
    const ScriptedPeer v6(silent, 123, ScriptedPeer::Loopback::IPv6);
    const ScriptedPeer v4(silent);
    Click();
    EXPECT_EQ(Report().Cause, TSyncCause::NoReply) << SyncCauseName(Report().Cause);
    EXPECT_EQ(v6.RequestCount() + v4.RequestCount(), 1);
    EXPECT_EQ(FakeClock::ChangeCount(), 0);
}

}  // namespace

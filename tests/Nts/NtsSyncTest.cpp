// Synchronising with an nts:// server from the window, against a real chronyd serving NTS with a
// certificate from the test's own authority, with the fake clock: the success and its mark, each
// failure's cause and bound, and the certificates judged by the program's clock. The cases that
// need a peer in between (a changed, replayed or refused reply) have the key exchange name ::1 as
// the time server, where a scripted peer forwards to chronyd on 127.0.0.1.
#include "KeyExchangeRelay.h"
#include "NtsChronyd.h"
#include "NameService.h"
#include "NtsWindowTest.h"
#include "ScriptedPeer.h"
#include "SilentListener.h"
#include "StatusTexts.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr double Second = 1.0 / 86'400;
const QString Entry = QStringLiteral("nts://127.0.0.1");

class NtsSyncTest : public NtsWindowTest {
protected:
    // A server, and this clock 30 s behind it from now on (chronyd serves the machine's clock; the
    // fake runs at its pace, and is set once chronyd, which may take a while, is ready).
    void Start(const NtsCertificate& certificate = {}, const QString& ntpServer = {})
    {
        server.reset();  // its ports first
        server = std::make_unique<NtsChronyd>(certificate, ntpServer);
        ASSERT_TRUE(server->Ready()) << server->Problem().toStdString();
        FakeClock::FollowRealTime();
        FakeClock::RunFrom(Now() - 30 * Second);
    }

    std::unique_ptr<NtsChronyd> server;
};

TEST_F(NtsSyncTest, AnNtsServerSetsTheClockAndTheTooltipSaysItWasAuthenticated)
{
    Start();
    Click();
    ASSERT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause) << " " << Report().Detail.toStdString();
    EXPECT_TRUE(Report().Authenticated);
    EXPECT_EQ(FakeClock::ChangeCount(), 1);
    EXPECT_NEAR(Report().StepSeconds, 30, 1);
    EXPECT_TRUE(form.sb->toolTip().startsWith(QStringLiteral("已按服务器“nts://127.0.0.1”的时间设置时钟：")));
    EXPECT_GT(Report().BoundSeconds, 0.005) << "at least half of RFC 5905's least dispersion";
    EXPECT_LT(Report().BoundSeconds, 0.1);
    EXPECT_TRUE(form.sb->toolTip().contains(QRegularExpression(QStringLiteral("秒（已通过 NTS 认证，误差不超过 ±0\\.0\\d\\d 秒）。$"))))
        << form.sb->toolTip().toStdString();
}

// Through a path of 100 ms each way (a peer in between on ::1 holds the request and the reply), the
// clock is set to chronyd's time, not to its time a path's delay ago: the offset is measured from
// the four timestamps. The bound covers the rest.
TEST_F(NtsSyncTest, TheTimeSetIsCorrectedForTheRoundTrip)
{
    Start({}, QStringLiteral("::1"));
    const ScriptedPeer between([](const TIdBytes& request, int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return std::vector<PeerSend>{{NtsChronyd::Forward(request), 100}};
    }, 123, ScriptedPeer::Loopback::IPv6);
    Click();
    ASSERT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause) << " " << Report().Detail.toStdString();
    const double error = std::chrono::duration<double>(FakeClock::Utc() - TUtcTime(std::chrono::system_clock::now())).count();
    EXPECT_NEAR(error, 0, 0.03) << "chronyd serves this machine's clock";
    EXPECT_GT(Report().BoundSeconds, 0.1) << "half the round trip at least";
    EXPECT_LT(Report().BoundSeconds, 0.2);
}

struct CertificateCase {
    const char* name;
    NtsCertificate certificate;
    const char* detail;
};

// Certificates an attacker on the path could present, each served by the real chronyd.
TEST_F(NtsSyncTest, AHostileCertificateIsRefusedAndSetsNothing)
{
    using enum CertificateFault;
    const CertificateCase cases[] = {
        {"a signature algorithm nobody knows", {.Fault = UnknownSignatureAlgorithm}, "cannot be verified"},
        {"one byte of the signature changed", {.Fault = AlteredSignature}, "a signature does not verify"},
        {"a self-signed leaf", {.Fault = SelfSigned}, "issued by no authority this system trusts"},
        {"signed by a certificate that is no authority", {.Fault = SignerNotAnAuthority},
         "issued by a certificate that is no authority; outside its authority's constraints"},
        {"signed by an authority that may not sign certificates", {.Fault = SignerMayNotSign}, "outside its authority's constraints"},
        {"a leaf for TLS clients only", {.Fault = ClientOnly}, "not for a TLS server"},
        {"another host", {.DnsName = QStringLiteral("time.example"), .IpAddress = {}}, "issued for another host"},
        {"an untrusted authority", {.TrustedIssuer = false}, "issued by no authority this system trusts"},
        {"signed with SHA-1", {.Fault = Sha1}, "signed with an insecure algorithm"},
        {"signed with MD5", {.Fault = Md5}, "signed with an insecure algorithm"},
        // RFC 9525: an address is matched only as an address, and the subject's CN names nothing.
        // GnuTLS's own matching refuses these two; a host name in the CN alone is the test below.
        {"the address only in the subject's CN", {.DnsName = {}, .IpAddress = {}, .CommonName = QStringLiteral("127.0.0.1")},
         "issued for another host"},
        {"the address written as a DNS name", {.DnsName = QStringLiteral("127.0.0.1"), .IpAddress = {}}, "issued for another host"},
    };
    for (const CertificateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.certificate);
        Click();
        EXPECT_EQ(Report().Cause, TSyncCause::NtsCertificateRejected) << SyncCauseName(Report().Cause);
        EXPECT_EQ(Report().Detail.toStdString(), c.detail);
        EXPECT_EQ(form.sb->SimpleText(), FailureText);
        EXPECT_EQ(FakeClock::ChangeCount(), 0);
    }
}

// A host name is matched against the dNSName entries alone. A certificate without a subjectAltName
// is the case GnuTLS's fallback to the CN lets through.
TEST_F(NtsSyncTest, AHostNameMatchesOnlyADnsNameOfTheSubjectAltName)
{
    TestNames names;
    ASSERT_TRUE(names.Problem().isEmpty()) << names.Problem().toStdString();
    names.SetAddresses("time.test", {"127.0.0.1"});
    form.cbServer->setEditText(QStringLiteral("nts://time.test"));

    Start({.DnsName = {}, .IpAddress = {}, .CommonName = QStringLiteral("time.test")});
    Click();
    EXPECT_EQ(Report().Cause, TSyncCause::NtsCertificateRejected) << SyncCauseName(Report().Cause);
    EXPECT_EQ(Report().Detail.toStdString(), "names no host name in its subjectAltName (the subject's CN does not count)");
    EXPECT_EQ(FakeClock::ChangeCount(), 0);

    Start({.DnsName = QStringLiteral("time.test")});
    Click();
    EXPECT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause) << " " << Report().Detail.toStdString();
    EXPECT_TRUE(Report().Authenticated);
}

// certtool's form of a day `days` from now (chronyd serves the real time, `now` here).
QString DaysFromNow(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(days).toString("yyyy-MM-dd hh:mm:ss UTC");
}

struct DatesCase {
    const char* name;
    NtsCertificate certificate;
    TDateTime clock;  // days from now, or a date (from 1900) when large
    TSyncCause cause;
    bool authenticated;
    const char* detail;
};

// The certificates are judged by the program's clock and by the server's authenticated time, not
// by the library's reading of the system's clock. The tests' release date is 2020-01-01.
TEST_F(NtsSyncTest, TheCertificatesDatesAreJudgedByThisClockAndTheServersTime)
{
    constexpr TDateTime Year2019 = 43'500;  // 2019-02-04, a clock far behind
    // First the one authenticated success: a clock set from an unauthenticated time vouches for no
    // certificate for the rest of the run (the test below).
    const DatesCase cases[] = {
        {"an expired cross-signature of the anchor sent after the chain counts for nothing",
         {.ExpiredCrossSignature = true}, 0, TSyncCause::Synchronised, true, ""},
        {"an expired authority of the anchor's name in the trust store counts for nothing",
         {.ExpiredNamesake = true}, 0, TSyncCause::Synchronised, true, ""},
        {"a clock two years ahead: the certificate has expired by it", {}, 2 * 365.0, TSyncCause::NtsCertificateExpired, false, ""},
        // The program's clock right; a server 200 days behind it with a key whose certificate
        // expired 30 days ago: going back into the period is what the stolen key asks for.
        {"a stolen key, expired 30 days ago, from a server 200 days behind",
         {.Activation = DaysFromNow(-200), .Expiration = DaysFromNow(170)}, 200.0, TSyncCause::NtsCertificateExpired, false, ""},
        {"a clock behind the period: taken, not authenticated", {}, Year2019, TSyncCause::Synchronised, false, ""},
        {"valid only in 2020: neither the clock (2019) nor the server's time fits",
         {.Activation = QStringLiteral("2020-01-01 00:00:00 UTC"), .Expiration = QStringLiteral("2020-12-31 00:00:00 UTC")}, Year2019,
         TSyncCause::NtsOutsideCertificate, false, ""},
        {"expired before the release, whatever the clock",
         {.Activation = QStringLiteral("2015-01-01 00:00:00 UTC"), .Expiration = QStringLiteral("2016-01-01 00:00:00 UTC")},
         42'156 /* 2015-06-01 */, TSyncCause::NtsCertificateRejected, false, "expired before this program was released"},
    };
    for (const DatesCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.certificate);
        FakeClock::FollowRealTime();
        FakeClock::RunFrom(c.clock > 10'000 ? c.clock : Now() + c.clock - 30 * Second);
        const int changesBefore = FakeClock::ChangeCount();
        Click();
        EXPECT_EQ(Report().Cause, c.cause) << SyncCauseName(Report().Cause) << " " << Report().Detail.toStdString();
        EXPECT_EQ(Report().Authenticated, c.authenticated);
        EXPECT_EQ(Report().Detail.toStdString(), c.detail);
        EXPECT_EQ(FakeClock::ChangeCount() - changesBefore, c.cause == TSyncCause::Synchronised ? 1 : 0);
        EXPECT_EQ(form.sb->toolTip().contains(QStringLiteral("NTS")), c.authenticated);
    }
}

// A tick after the run's first success bounds the step of a time nobody authenticated, as of any
// plain reply; an authenticated one it does not.
TEST_F(NtsSyncTest, OnlyAnAuthenticatedTimeStepsFarOnATick)
{
    Start();
    Click();
    ASSERT_EQ(Report().Cause, TSyncCause::Synchronised);
    FakeClock::RunFrom(Now() + SyncPeriodDays + 2 * 3600 * Second);  // due, and a week and two hours ahead
    form.Timer1Timer();
    ASSERT_TRUE(SyncEnded(form, 15'000));
    EXPECT_EQ(Report().Cause, TSyncCause::Synchronised) << "authenticated: not bounded; " << SyncCauseName(Report().Cause);
    EXPECT_NEAR(Report().StepSeconds, -(7200 + SyncPeriodDays * 86'400), 5);
    EXPECT_EQ(FakeClock::ChangeCount(), 2);
}

// A clock behind the certificates' periods takes the time unauthenticated; once it has, it lies
// inside the periods, but only because an unauthenticated time put it there: whoever holds an
// expired key could have done so. Nothing is authenticated by it, and a tick stays bounded.
TEST_F(NtsSyncTest, AClockSetFromAnUnauthenticatedTimeVouchesForNoCertificate)
{
    Start();
    FakeClock::RunFrom(43'500);  // 2019-02-04: before the certificate's period
    Click();
    ASSERT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause);
    EXPECT_FALSE(Report().Authenticated);

    Click();
    ASSERT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause);
    EXPECT_FALSE(Report().Authenticated) << "the clock inside the periods was set from an unauthenticated time";
    EXPECT_FALSE(form.sb->toolTip().contains(QStringLiteral("NTS")));

    FakeClock::RunFrom(Now() + SyncPeriodDays + 2 * 3600 * Second);
    form.Timer1Timer();
    ASSERT_TRUE(SyncEnded(form, 15'000));
    EXPECT_EQ(Report().Cause, TSyncCause::StepTooLarge) << SyncCauseName(Report().Cause);
    EXPECT_EQ(FakeClock::ChangeCount(), 2);
}

// Through a peer in between on ::1, which chronyd's key exchange names as the time server.
struct TamperCase {
    const char* name;
    ScriptedPeer::Script script;
    TSyncCause cause;
};

TEST_F(NtsSyncTest, AChangedReplayedOrRefusedReplySetsNothing)
{
    TIdBytes firstReply;
    const auto forward = [](TIdBytes request) { return NtsChronyd::Forward(request); };
    const TamperCase cases[] = {
        {"a byte of the reply changed", [&](const TIdBytes& request, int) {
             TIdBytes reply = forward(request);
             reply[SntpField::TransmitTimestamp + 7] ^= 0x01;
             return std::vector<PeerSend>{{reply}};
         }, TSyncCause::NtsAuthenticationFailed},
        {"an earlier reply replayed", [&](const TIdBytes& request, int) {
             TIdBytes reply = forward(request);
             if (firstReply.empty()) {
                 firstReply = reply;
                 return std::vector<PeerSend>{};  // the first exchange: withheld
             }
             return std::vector<PeerSend>{{firstReply}};
         }, TSyncCause::NoReply},
    };
    Start({}, QStringLiteral("::1"));
    for (const TamperCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptedPeer between(c.script, 123, ScriptedPeer::Loopback::IPv6);
        Click();
        if (firstReply.size() > 0 && Report().Cause == TSyncCause::NoReply)
            Click();  // the replay needs a first exchange to replay
        EXPECT_EQ(Report().Cause, c.cause) << SyncCauseName(Report().Cause) << " " << Report().Detail.toStdString();
        EXPECT_EQ(form.sb->SimpleText(), FailureText);
    }
    EXPECT_EQ(FakeClock::ChangeCount(), 0);
}

// What a peer in between can make of NTSN, which carries no authenticator (RFC 8915, 5.7).
TEST_F(NtsSyncTest, AnNtsnEndsNoWaitAndOnlyAfterAFreshKeyExchangeRefuses)
{
    Start({}, QStringLiteral("::1"));
    // A forged NTSN for the request, then the real reply: the wait goes on past the first.
    {
        const ScriptedPeer between([&](const TIdBytes& request, int) {
            return std::vector<PeerSend>{{NtsReplyShape(request, 0, "NTSN")}, {NtsChronyd::Forward(request)}};
        }, 123, ScriptedPeer::Loopback::IPv6);
        Click();
        EXPECT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause) << " " << Report().Detail.toStdString();
        EXPECT_TRUE(Report().Authenticated);
        EXPECT_EQ(between.RequestCount(), 1);
    }
    // The cookie spoiled on its way, every time: chronyd cannot decrypt it and says NTSN itself.
    // A fresh key exchange gives a fresh cookie, which is spoiled too; only then is it refused.
    const ScriptedPeer spoiling([](const TIdBytes& request, int) {
        TIdBytes spoiled = request;
        spoiled[48 + 36 + 4 + 10] ^= 0xFF;  // inside the cookie
        return std::vector<PeerSend>{{NtsChronyd::Forward(spoiled)}};
    }, 123, ScriptedPeer::Loopback::IPv6);
    Click();
    EXPECT_EQ(Report().Cause, TSyncCause::NtsCookieRefused) << SyncCauseName(Report().Cause);
    EXPECT_EQ(spoiling.RequestCount(), 2) << "one request with each key exchange's cookie";
    EXPECT_EQ(FakeClock::ChangeCount(), 1);
}

// Within the hour, the next synchronisations with the same server use the first one's session: no
// key exchange, one round trip each. The cookies they spend come back with the replies, so more of
// them than a session holds still need none. Another server in the box has a session of its own,
// and leaves the first one's alone.
TEST_F(NtsSyncTest, ASessionServesTheNextSynchronisationsWithoutAKeyExchange)
{
    Start();
    const KeyExchangeRelay relay;
    ASSERT_TRUE(relay.Ready());
    const QString throughRelay = QStringLiteral("nts://127.0.0.1:%1").arg(KeyExchangeRelay::Port);
    form.cbServer->setEditText(throughRelay);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        Click();
        ASSERT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause) << " " << Report().Detail.toStdString();
        EXPECT_TRUE(Report().Authenticated);
    }
    EXPECT_EQ(relay.Connections(), 1) << "one key exchange for ten synchronisations";

    form.cbServer->setEditText(Entry);
    Click();
    EXPECT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause);
    form.cbServer->setEditText(throughRelay);
    Click();
    EXPECT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause);
    EXPECT_EQ(relay.Connections(), 1) << "the other server's key exchange left the first session";
}

// The cookie a request carries (its Cookie extension field's body), as the server sees it.
TIdBytes CookieOf(const TIdBytes& request)
{
    for (std::size_t at = 48; at + 4 <= request.size();) {
        const std::size_t type = std::size_t{request[at]} << 8 | request[at + 1];
        const std::size_t length = std::size_t{request[at + 2]} << 8 | request[at + 3];
        if (length < 4 || at + length > request.size())
            break;
        if (type == 0x0204)
            return TIdBytes(request.begin() + static_cast<std::ptrdiff_t>(at + 4), request.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return {};
}

// The time server on ::1 (where the key exchange of Start({}, "::1") sends the requests): forwards
// each request to chronyd and records the cookie it carries, as the server sees it.
class CookieRecorder {
public:
    CookieRecorder()
        : peer_([this](const TIdBytes& request, int) {
              {
                  const std::lock_guard guard(lock_);
                  cookies_.push_back(CookieOf(request));
              }
              return std::vector<PeerSend>{{NtsChronyd::Forward(request)}};
          }, 123, ScriptedPeer::Loopback::IPv6)
    {
    }

    // `count` requests came, each with a cookie, and none with a cookie an earlier one carried.
    void ExpectEachOnce(std::size_t count) const
    {
        const std::lock_guard guard(lock_);
        ASSERT_EQ(cookies_.size(), count);
        for (std::size_t i = 0; i < cookies_.size(); ++i) {
            EXPECT_FALSE(cookies_[i].empty()) << i;
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_NE(cookies_[i], cookies_[j]) << "request " << i << " sent request " << j << "'s cookie again";
        }
    }

private:
    mutable std::mutex lock_;
    std::vector<TIdBytes> cookies_;
    const ScriptedPeer peer_;  // last: it stops before what it records into goes
};

// Every cookie goes out once: a second use would let an observer link the two requests. Recorded
// on the server's side, over more synchronisations than a session holds cookies.
TEST_F(NtsSyncTest, EachCookieGoesOutOnce)
{
    Start({}, QStringLiteral("::1"));
    const CookieRecorder recorder;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        Click();
        ASSERT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause);
    }
    recorder.ExpectEachOnce(12);
}

// Two servers asked in turn: each makes its own key exchange once and then spends only its own
// session's cookies, never the other's (both name the time server on ::1, where every cookie is
// recorded; each key exchange goes through a relay of its own, which counts it).
TEST_F(NtsSyncTest, TwoServersAskedInTurnEachKeepTheirOwnSession)
{
    Start({}, QStringLiteral("::1"));
    const KeyExchangeRelay first(4461);
    const KeyExchangeRelay second(4462);
    ASSERT_TRUE(first.Ready() && second.Ready());
    const CookieRecorder recorder;
    for (int round = 0; round < 4; ++round) {
        for (const quint16 port : {4461, 4462}) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", port " << port);
            form.cbServer->setEditText(QStringLiteral("nts://127.0.0.1:%1").arg(port));
            Click();
            ASSERT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause);
        }
    }
    EXPECT_EQ(first.Connections(), 1) << "the first server's one key exchange";
    EXPECT_EQ(second.Connections(), 1) << "the second server's own, not the first one's session";
    recorder.ExpectEachOnce(8);
}

TEST_F(NtsSyncTest, AClosedKeyExchangePortFailsAtOnce)
{
    form.cbServer->setEditText(QStringLiteral("nts://127.0.0.1:4461"));
    QElapsedTimer took;
    took.start();
    Click();
    EXPECT_EQ(Report().Cause, TSyncCause::NtsKeyExchangeFailed);
    EXPECT_EQ(Report().Detail.toStdString(), "Connection refused");
    EXPECT_LT(took.elapsed(), 5'000) << "a refusal does not wait for the key exchange's time-out";
}

TEST_F(NtsSyncTest, AKeyExchangeThatNeverSpeaksEndsWithinItsBoundAndAtOnceOnClose)
{
    const SilentListener silent;
    ASSERT_TRUE(silent.Bound());
    QElapsedTimer took;
    took.start();
    Click();
    EXPECT_EQ(Report().Cause, TSyncCause::NtsKeyExchangeFailed);
    EXPECT_GE(took.elapsed(), 4'900);
    EXPECT_LT(took.elapsed(), 7'000) << "the connection, handshake and records within 5 s together";

    auto window = std::make_unique<TTestForm>(300);
    window->cbServer->setEditText(Entry);
    window->Button1Click();
    QTest::qWait(500);  // the handshake waits
    took.restart();
    window.reset();
    EXPECT_LT(took.elapsed(), 1'000) << "closing the window ends the key exchange";
}

TEST_F(NtsSyncTest, AnEntryThatNamesNoServerSaysSo)
{
    form.cbServer->setEditText(QStringLiteral("nts://time.example:99999"));
    Click();
    EXPECT_EQ(Report().Cause, TSyncCause::BadServerAddress);
    EXPECT_EQ(form.sb->toolTip(), QStringLiteral("服务器地址“nts://time.example:99999”无效：NTS 服务器写作 nts://主机名 或 "
                                                 "nts://主机名:端口（IPv6 地址放在方括号中）。"));
}

}  // namespace

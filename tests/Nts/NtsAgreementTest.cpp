// An entry of several nts:// servers from the window, against three real chronyd serving NTS, each
// on its own loopback address under its own authority and name, with one bundle trusting all three.
// A liar is a chronyd whose clock libfaketime shifts: far enough (an hour and more) that chronyd
// stamps both the request's receipt and the reply by its own shifted reading, not the kernel's.
#include "KeyExchangeRelay.h"
#include "NtsChronyd.h"
#include "NtsWindowTest.h"
#include "SilentListener.h"
#include "StatusTexts.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr double Second = 1.0 / 86'400;

QString DaysFromNow(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(days).toString("yyyy-MM-dd hh:mm:ss UTC");
}

// One server of the three: how its clock lies, if it does, and its certificate's dates; a server
// that is not there at all answers nothing (its key exchange's port is closed).
struct Server {
    QString clockShift;
    QString activation;
    QString expiration;
    bool there = true;
};

const Server Honest{};
const Server Silent{.there = false};
const Server HourAhead{.clockShift = QStringLiteral("+1h")};

class NtsAgreementTest : public NtsWindowTest {
protected:
    // The servers on 127.0.0.2 and on, named a.nts.test, b.nts.test and so on, and the entry that
    // names them all; this clock 30 s behind the machine's.
    void Start(const std::vector<Server>& servers)
    {
        chronyds.clear();
        trust.reset();
        QStringList entry;
        QStringList authorities;
        for (std::size_t i = 0; i < servers.size(); ++i) {
            const QString address = QStringLiteral("127.0.0.%1").arg(2 + i);
            entry << "nts://" + address;
            if (!servers[i].there)
                continue;
            const NtsCertificate certificate{.DnsName = QStringLiteral("%1.nts.test").arg(QChar(u'a' + static_cast<char16_t>(i))),
                                             .IpAddress = address,
                                             .Activation = servers[i].activation,
                                             .Expiration = servers[i].expiration,
                                             .BindBundle = false};
            chronyds.push_back(std::make_unique<NtsChronyd>(
                certificate, QString(), ChronydPlacement{.Address = address, .ClockShift = servers[i].clockShift}));
            ASSERT_TRUE(chronyds.back()->Ready()) << address.toStdString() << ": " << chronyds.back()->Problem().toStdString();
            authorities << chronyds.back()->Authority().TrustedPath();
        }
        trust = std::make_unique<TrustedBundle>(authorities);
        ASSERT_TRUE(trust->Ready()) << trust->Problem().toStdString();
        form.cbServer->setEditText(entry.join(u' '));
        FakeClock::FollowRealTime();
        FakeClock::RunFrom(Now() - 30 * Second);
    }

    QString Tooltip() const { return form.sb->toolTip(); }

    std::vector<std::unique_ptr<NtsChronyd>> chronyds;
    std::unique_ptr<TrustedBundle> trust;
};

// Written first: a server whose certificate expired 300 days ago and whose key was stolen, rolling
// the clock back 400 days into that certificate's period. Alone, this clock's reading refuses it;
// among several, the clock is not the judge, and the honest servers must outvote it.
TEST_F(NtsAgreementTest, AStolenExpiredKeyRollingTheClockBackIsOutvoted)
{
    const Server stolen{.clockShift = QStringLiteral("-400d"), .activation = DaysFromNow(-500), .expiration = DaysFromNow(-300)};
    Start({Honest, stolen, Honest});
    Click();
    ASSERT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause) << " " << Tooltip().toStdString();
    EXPECT_NEAR(Report().StepSeconds, 30, 1) << "the honest servers' time";
    EXPECT_TRUE(Report().Authenticated);
    EXPECT_EQ(Report().Agreed, 2);
    ASSERT_EQ(Report().Voices.size(), 3u);
    EXPECT_FALSE(Report().Voices[1].Agreed);
    EXPECT_NEAR(Report().Voices[1].OffsetSeconds, -400 * 86'400 + 30, 2);
    EXPECT_TRUE(Tooltip().contains(QStringLiteral("服务器“nts://127.0.0.3”的时间与多数服务器不一致（相差 -345599")))
        << Tooltip().toStdString();
}

struct AgreementCase {
    const char* name;
    std::vector<Server> servers;
    TSyncCause cause;
    int answered;
    int agreed;
    const char* tooltipStart;
};

TEST_F(NtsAgreementTest, TheTimeMostServersAgreeOnAndNothingWithoutAMajority)
{
    const AgreementCase cases[] = {
        {"three honest servers agree", {Honest, Honest, Honest}, TSyncCause::Synchronised, 3, 3,
         "已按 3 个 NTS 服务器中 3 个一致的时间设置时钟："},
        {"one liar is named and outvoted", {Honest, HourAhead, Honest}, TSyncCause::Synchronised, 3, 2,
         "已按 3 个 NTS 服务器中 2 个一致的时间设置时钟："},
        {"one server silent: two of three agree", {Honest, Silent, Honest}, TSyncCause::Synchronised, 2, 2,
         "已按 3 个 NTS 服务器中 2 个一致的时间设置时钟："},
        {"two servers silent: refused", {Silent, Honest, Silent}, TSyncCause::NoAgreement, 1, 1,
         "询问了 3 个 NTS 服务器，1 个给出了时间，其中最多 1 个一致，不足多数"},
        // Two liars that agree, against one honest server, are two of the four asked (the fourth
        // silent): no majority either way.
        {"two liars that agree against one honest server", {HourAhead, Honest, HourAhead, Silent}, TSyncCause::NoAgreement, 3, 2,
         "询问了 4 个 NTS 服务器，3 个给出了时间，其中最多 2 个一致，不足多数"},
    };
    for (const AgreementCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.servers);
        const int changesBefore = FakeClock::ChangeCount();
        Click();
        EXPECT_EQ(Report().Cause, c.cause) << SyncCauseName(Report().Cause) << " " << Tooltip().toStdString();
        EXPECT_EQ(Report().Asked, static_cast<int>(c.servers.size()));
        EXPECT_EQ(Report().Answered, c.answered);
        EXPECT_EQ(Report().Agreed, c.agreed);
        EXPECT_TRUE(Tooltip().startsWith(QString::fromUtf8(c.tooltipStart))) << Tooltip().toStdString();
        const bool set = c.cause == TSyncCause::Synchronised;
        EXPECT_EQ(FakeClock::ChangeCount() - changesBefore, set ? 1 : 0);
        EXPECT_EQ(Report().Authenticated, set);
        if (set) {
            EXPECT_NEAR(Report().StepSeconds, 30, 1);
            EXPECT_EQ(form.sb->SimpleText().startsWith(QStringLiteral("下次同步时间为：")), true);
        } else {
            EXPECT_EQ(form.sb->SimpleText(), FailureText);
        }
        for (std::size_t i = 0; i < c.servers.size(); ++i) {
            const QString name = QStringLiteral("“nts://127.0.0.%1”").arg(2 + i);
            const bool agreed = i < Report().Voices.size() && Report().Voices[i].Agreed;
            EXPECT_EQ(Tooltip().contains(name), !agreed) << "only those whose time was not taken are named: " << name.toStdString();
        }
    }
}

// A board without a real-time clock starts at the release date (the tests' is 2020-01-01), before
// every certificate's period. One server sets it, but cannot authenticate the time; three that
// agree can.
TEST_F(NtsAgreementTest, ABoardsClockBeforeEveryPeriodIsSetAuthenticatedByAgreement)
{
    constexpr TDateTime ReleaseDay = 43'831;  // 2020-01-01
    Start({Honest, Honest, Honest});
    const QString several = form.cbServer->currentText();

    form.cbServer->setEditText(QStringLiteral("nts://127.0.0.2"));
    FakeClock::RunFrom(ReleaseDay);
    Click();
    ASSERT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause);
    EXPECT_FALSE(Report().Authenticated) << "one server, a clock before its period";

    form.cbServer->setEditText(several);
    FakeClock::RunFrom(ReleaseDay);
    Click();
    ASSERT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause) << " " << Tooltip().toStdString();
    EXPECT_TRUE(Report().Authenticated) << "agreed by three, judged by the agreed time";
    EXPECT_GT(Report().StepSeconds, 6 * 365 * 86'400.0);
    EXPECT_TRUE(Tooltip().contains(QStringLiteral("已通过 NTS 认证"))) << Tooltip().toStdString();
}

// Each server's session is kept for the next synchronisations: one key exchange each (each through
// a relay that counts them), however often the entry is asked.
TEST_F(NtsAgreementTest, EachServerKeepsItsOwnSession)
{
    Start({Honest, Honest, Honest});
    std::vector<std::unique_ptr<KeyExchangeRelay>> relays;
    QStringList entry;
    for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        relays.push_back(std::make_unique<KeyExchangeRelay>(KeyExchangeRelay::Port, QString::fromLatin1(address)));
        ASSERT_TRUE(relays.back()->Ready());
        entry << QStringLiteral("nts://%1:%2").arg(QString::fromLatin1(address)).arg(KeyExchangeRelay::Port);
    }
    form.cbServer->setEditText(entry.join(u' '));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Click();
        ASSERT_EQ(Report().Cause, TSyncCause::Synchronised) << SyncCauseName(Report().Cause) << " " << Tooltip().toStdString();
        EXPECT_EQ(Report().Agreed, 3);
    }
    for (const auto& relay : relays)
        EXPECT_EQ(relay->Connections(), 1);
}

// Three key exchanges that never speak: asked side by side, the whole ends within one key
// exchange's bound, not three; closing the window ends all three at once.
TEST_F(NtsAgreementTest, SilentServersAreWaitedForTogetherAndAllEndAtOnceOnClose)
{
    const SilentListener a("127.0.0.2"), b("127.0.0.3"), c("127.0.0.4");
    ASSERT_TRUE(a.Bound() && b.Bound() && c.Bound());
    const QString entry = QStringLiteral("nts://127.0.0.2 nts://127.0.0.3 nts://127.0.0.4");
    form.cbServer->setEditText(entry);
    QElapsedTimer took;
    took.start();
    Click();
    EXPECT_EQ(Report().Cause, TSyncCause::NoAgreement) << SyncCauseName(Report().Cause);
    EXPECT_EQ(Report().Answered, 0);
    EXPECT_LT(took.elapsed(), 7'000) << "5 s for the three key exchanges together";
    ASSERT_EQ(Report().Voices.size(), 3u);
    for (const TServerVoice& voice : Report().Voices)
        EXPECT_EQ(voice.Cause, TSyncCause::NtsKeyExchangeFailed);

    auto window = std::make_unique<TTestForm>(300);
    window->cbServer->setEditText(entry);
    window->Button1Click();
    QTest::qWait(500);  // the handshakes wait
    took.restart();
    window.reset();
    EXPECT_LT(took.elapsed(), 1'000) << "closing the window ends every key exchange";
}

TEST_F(NtsAgreementTest, AMixedEntryIsRefusedAndAsksNobody)
{
    Start({Honest, Honest});
    form.cbServer->setEditText(QStringLiteral("nts://127.0.0.2 127.0.0.3"));
    Click();
    EXPECT_EQ(Report().Cause, TSyncCause::MixedEntry) << SyncCauseName(Report().Cause);
    EXPECT_EQ(Report().Asked, 0);
    EXPECT_EQ(FakeClock::ChangeCount(), 0);
    EXPECT_TRUE(Tooltip().startsWith(QStringLiteral("服务器列表“nts://127.0.0.2 127.0.0.3”中既有普通服务器又有 NTS 服务器")));
}

}  // namespace

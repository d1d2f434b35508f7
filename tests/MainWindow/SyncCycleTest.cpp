// The synchronisation cycle of the main window with the fake clock and a scripted SNTP server on
// 127.0.0.1:123.
#include "DateTimeText.h"
#include "FakeClock.h"
#include "IdSNTP/NtpTimestamp.h"
#include "MainWindow/Form1.h"
#include "Platform/System/FormatDateTime.h"
#include "ScriptedPeer.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

const TDateTime ServerTime = MakeDateTime(2024, 2, 26, 10, 0, 0, 250);
const QString SuccessText = QStringLiteral("下次同步时间为：2024-03-04 10:00:00");

class SyncCycleTest : public testing::Test {
public:  // the failure table arranges its cases through the fixture
    void SetUp() override
    {
        FormatSettings().TimeSeparator = u':';
        FakeClock::Set(MakeDateTime(2024, 2, 20, 8, 0, 0));
        form.cbServer->setEditText("127.0.0.1");
        form.IdSNTP->SetReceiveTimeout(200);
    }
    void TearDown() override { FormatSettings().TimeSeparator = savedSeparator; }

    // The server answers every request with this time (bias 0: local is UTC), or not at all.
    void ServerAnswers(TDateTime time, int stratum = 1)
    {
        peer.reset();
        peer = std::make_unique<ScriptedPeer>(AnswerWith({.Stratum = stratum, .Transmit = NtpOf(time)}));
    }
    void ServerIsSilent()
    {
        peer.reset();
        peer = std::make_unique<ScriptedPeer>([](const TIdBytes&, int) { return std::vector<PeerSend>{}; });
    }

    QString Status() const { return form.sb->SimpleText(); }

    const QChar savedSeparator = FormatSettings().TimeSeparator;
    TForm1 form;
    std::unique_ptr<ScriptedPeer> peer;
};

TEST_F(SyncCycleTest, ASuccessSetsTheClockAndShowsTheNextDueTime)
{
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(form.lastSyncTime(), 0.0);
    ServerAnswers(ServerTime);

    QTest::mouseClick(form.Button1, Qt::LeftButton);  // Button1Click, through the layout's binding

    EXPECT_EQ(peer->RequestCount(), 1);
    EXPECT_EQ(FakeClock::ChangeCount(), 1);
    EXPECT_EQ(DateTimeText(Now()), "2024-02-26 10:00:00.250");
    EXPECT_EQ(form.lastSyncTime(), ServerTime);
    EXPECT_EQ(Status(), SuccessText);  // month end and leap day crossed, milliseconds dropped
    EXPECT_EQ(form.IdSNTP->Host(), "127.0.0.1");
}

TEST_F(SyncCycleTest, TheStatusUsesTheUsersTimeSeparator)
{
    FormatSettings().TimeSeparator = u'.';
    ServerAnswers(ServerTime);
    form.Button1Click();
    EXPECT_EQ(Status(), QStringLiteral("下次同步时间为：2024-03-04 10.00.00"));
}

struct FailureCase {
    const char* name;
    std::function<void(SyncCycleTest&)> arrange;
    bool clockSet;
    bool lastSyncIsNew;  // step 5 completed before the failure
};

TEST_F(SyncCycleTest, EveryFailureShowsTheFailureText)
{
    const TDateTime earlier = MakeDateTime(2024, 2, 1, 9, 0, 0);
    const FailureCase cases[] = {
        {"lookup failure", [](SyncCycleTest& t) { t.form.cbServer->setEditText(""); }, false, false},
        {"silent server", [](SyncCycleTest& t) { t.ServerIsSilent(); }, false, false},
        {"unusable reply", [](SyncCycleTest& t) { t.ServerAnswers(ServerTime, 0); }, false, false},
        {"clock change refused", [](SyncCycleTest&) { FakeClock::RefuseChanges(); }, false, false},
        // Reads: 1 the request's time, 2 LastSyncTime, 3 the next due time.
        {"error recording the time", [](SyncCycleTest&) { FakeClock::ThrowOnRead(2); }, true, false},
        {"error building the text", [](SyncCycleTest&) { FakeClock::ThrowOnRead(3); }, true, true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock::Reset();
        // A first success leaves LastSyncTime at an earlier time.
        FakeClock::Set(earlier);
        ServerAnswers(earlier);
        form.cbServer->setEditText("127.0.0.1");
        form.Button1Click();
        ASSERT_EQ(form.lastSyncTime(), earlier);
        ServerAnswers(ServerTime);
        const int changesBefore = FakeClock::ChangeCount();

        c.arrange(*this);
        form.Button1Click();

        EXPECT_EQ(Status(), SyncFailedText);
        EXPECT_EQ(FakeClock::ChangeCount() - changesBefore, c.clockSet ? 1 : 0);
        EXPECT_EQ(form.lastSyncTime(), c.lastSyncIsNew ? ServerTime : earlier);
    }
}

TEST_F(SyncCycleTest, ATickSynchronisesOnceAWeekHasPassedEitherWay)
{
    const double ms = 1.0 / MSecsPerDay;
    const std::pair<double, bool> cases[] = {
        {7 - ms, false}, {7, true}, {-7 + ms, false}, {-7, true}, {0, false},
    };
    for (const auto& [offsetDays, due] : cases) {
        SCOPED_TRACE(offsetDays);
        FakeClock::Set(ServerTime);
        ServerAnswers(ServerTime);
        form.Button1Click();
        ASSERT_EQ(form.lastSyncTime(), ServerTime);

        FakeClock::Set(ServerTime + offsetDays);
        form.Timer1Timer();
        EXPECT_EQ(peer->RequestCount(), due ? 2 : 1);
    }
}

TEST_F(SyncCycleTest, TheFirstTickSynchronisesAndAFailureIsRetriedAtTheNext)
{
    ServerIsSilent();
    form.Timer1Timer();
    EXPECT_EQ(Status(), SyncFailedText);
    form.Timer1Timer();
    EXPECT_EQ(peer->RequestCount(), 2);

    ServerAnswers(ServerTime);
    form.Timer1Timer();
    EXPECT_EQ(Status(), SuccessText);
    form.Timer1Timer();
    EXPECT_EQ(peer->RequestCount(), 1) << "not due again for a week";
}

TEST_F(SyncCycleTest, TheCheckBoxSwitchesTheTimerAndNothingElse)
{
    ServerAnswers(ServerTime);
    form.Button1Click();
    const QString status = Status();
    const TDateTime lastSync = form.lastSyncTime();
    EXPECT_TRUE(form.Timer1->Enabled());

    form.CheckBox1->click();  // CheckBox1Click, through the layout's binding
    EXPECT_FALSE(form.Timer1->Enabled());
    EXPECT_EQ(Status(), status);
    EXPECT_EQ(form.lastSyncTime(), lastSync);
    EXPECT_EQ(peer->RequestCount(), 1);

    form.Button1Click();  // synchronising by hand still works
    EXPECT_EQ(peer->RequestCount(), 2);

    form.CheckBox1->click();
    EXPECT_TRUE(form.Timer1->Enabled());
    EXPECT_EQ(form.Timer1->Interval(), 1000);
}

}  // namespace

namespace {

TEST_F(SyncCycleTest, HostileServerNamesEndInAnOutcomeWithoutHangingOrCrashing)
{
    ServerAnswers(ServerTime);
    const QString names[] = {
        "",
        "   ",
        QString(300, u'a'),
        QString(300, u'a') + ".example",
        "pool\n.ntp\x01.org",
        QString("127.0.0.1") + QChar(0),
        QStringLiteral("时间服务器.例子"),
        "256.1.1.1",
        "::1",
        "%s%n%x",
        "127.0.0.1 ",
        "127.0.0.1",
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        FakeClock::Set(MakeDateTime(2024, 2, 20, 8, 0, 0));
        form.cbServer->setEditText(name);
        const auto started = std::chrono::steady_clock::now();
        form.Button1Click();
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_TRUE(Status() == SyncFailedText || Status() == SuccessText) << Status().toStdString();
        EXPECT_LT(took, std::chrono::seconds(10)) << "the time-out plus the lookup, not a hang";
        EXPECT_EQ(form.IdSNTP->Host(), name) << "handed on unchanged";
    }
    EXPECT_EQ(Status(), SuccessText) << "the last, a good address, synchronises";
}

}  // namespace

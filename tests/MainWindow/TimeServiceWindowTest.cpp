// The main window with the real clock library, whose change of the clock goes to a time service on
// a bus of the test's own: the window lives while the service, a password prompt or a silent bus
// holds the synchronisation, a click may ask for a password and a tick never, and a window closed
// meanwhile ends at once. Inside the namespace the kernel refuses the direct change.
#include "MainWindow/SyncReportText.h"
#include "MockTimeDated.h"
#include "Probe.h"
#include "RecordingTimeDated.h"
#include "ScriptedPeer.h"
#include "SilentSystemBus.h"
#include "StatusTexts.h"
#include "SyncEnded.h"
#include "TestForm.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

// A mock time service on the private bus, and the server in the box answering.
class MockServiceWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.Ready()) << bus.Problem().toStdString();
        ASSERT_TRUE(service.Ready()) << service.Problem().toStdString();
    }

    PrivateSystemBus bus;
    MockTimeDated service{bus};
    const ScriptedPeer peer{AnswerWith({})};
};

// The window's synchronisation through the real clock and a service that holds its answer until a
// probe timer on the window's thread has fired several times: a wait that held the window would
// keep the answer from ever coming.
TEST_F(MockServiceWindowTest, TheWindowLivesWhileTheServiceHoldsItsAnswer)
{
    QTemporaryDir scratch;
    const QString release = scratch.filePath(QStringLiteral("release"));
    service.ReplaceSetTime(QStringLiteral("import os, time\n"
                                          "for _ in range(1000):\n"
                                          "    if os.path.exists('%1'): break\n"
                                          "    time.sleep(0.01)\n").arg(release));
    TTestForm form;

    int fires = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (++fires == 5) {
            EXPECT_TRUE(QFile(release).open(QIODevice::WriteOnly));
        }
    });
    probe.start(20);
    form.Button1Click();
    ASSERT_TRUE(SyncEnded(form));
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::Synchronised) << SyncReportText(form.lastReport(), {}).toStdString();
    EXPECT_GE(fires, 5);
    EXPECT_EQ(service.SetTimeCalls().size(), 1);
}

TEST_F(MockServiceWindowTest, AWindowClosedWhileTheServiceSleepsEndsAtOnce)
{
    // The sleeping service answers nothing, its mock's own calls included: it leaves a mark instead.
    QTemporaryDir scratch;
    const QString called = scratch.filePath(QStringLiteral("called"));
    service.ReplaceSetTime(QStringLiteral("import time\nopen('%1', 'w').close()\ntime.sleep(30)\n").arg(called));
    auto form = std::make_unique<TTestForm>();
    form->Button1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(called); }, 5'000));
    const auto closing = std::chrono::steady_clock::now();
    form.reset();
    // The worker's wait for the service (90 s for a click) watches the abort signal: the window's
    // end does not wait for the service's 30 s of sleep. Nothing of the wait is left behind, which
    // the sanitizer run would report.
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(5));
}

// A click may have the desktop ask for an administrator's password; a tick never does. A service of
// the test's own reads both the call's argument and the message's flag.
class PromptWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.Ready()) << bus.Problem().toStdString();
        ASSERT_TRUE(service.Ready()) << service.Problem().toStdString();
    }

    TSyncCause Click()
    {
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_TRUE(SyncEnded(form));
        return form.lastReport().Cause;
    }
    // A tick of a window that has never synchronised, so that one is due and no retry waits.
    TSyncCause Tick()
    {
        TTestForm window;
        window.Timer1Timer();
        EXPECT_TRUE(SyncEnded(window));
        return window.lastReport().Cause;
    }

    PrivateSystemBus bus;
    RecordingTimeDated service{bus};
    const ScriptedPeer peer{AnswerWith({})};
    TTestForm form;
};

TEST_F(PromptWindowTest, AClickAllowsAPasswordPromptTwiceOverAndATickNever)
{
    EXPECT_EQ(Tick(), TSyncCause::Synchronised);
    EXPECT_EQ(Click(), TSyncCause::Synchronised);
    const QList<RecordedSetTime>& calls = service.Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_FALSE(calls[0].Interactive) << "the tick";
    EXPECT_FALSE(calls[0].InteractiveAuthorization);
    EXPECT_TRUE(calls[1].Interactive) << "the click";
    EXPECT_TRUE(calls[1].InteractiveAuthorization);
    EXPECT_TRUE(calls[1].Relative) << "the prompt's wait does not age the time";
}

TEST_F(PromptWindowTest, TheWindowLivesWhileThePromptIsUpAndNoSecondSynchronisationStarts)
{
    service.HoldCalls();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.HeldCount() == 1; }, 5'000)) << "the call reached the service";
    const Probe probe(10);
    form.Timer1Timer();
    QTest::qWait(200);
    EXPECT_GE(probe.Fires(), 5) << "the window's loop runs while the prompt is up";
    EXPECT_TRUE(form.schedule().InFlight());
    service.Release();
    ASSERT_TRUE(SyncEnded(form));
    EXPECT_EQ(service.Calls().size(), 1) << "the tick during it started nothing";
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::Synchronised);
}

// A bus that never says hello holds only the synchronisation, within its bound: the window lives
// meanwhile, the synchronisation ends with its cause, and the next one runs as usual.
TEST(WedgedBusTest, TheWindowLivesTheSynchronisationEndsAndTheNextRuns)
{
    const SilentSystemBus silent;
    ASSERT_TRUE(silent.Ready()) << silent.Problem().toStdString();
    const ScriptedPeer peer(AnswerWith({}));
    TTestForm form;
    const Probe probe;
    form.Button1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.HasCaller(); }, 5'000)) << "the change reached the bus";
    const int firesBefore = probe.Fires();
    ASSERT_TRUE(SyncEnded(form));
    EXPECT_GE(probe.Fires() - firesBefore, 5) << "the window's loop ran while the bus was silent";
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::NoTimeService) << SyncReportText(form.lastReport(), {}).toStdString();

    form.Button1Click();
    EXPECT_TRUE(form.schedule().InFlight()) << "the next click starts a synchronisation";
    ASSERT_TRUE(SyncEnded(form));
    EXPECT_EQ(form.lastReport().Cause, TSyncCause::NoTimeService);
}

TEST(WedgedBusTest, AWindowClosedWhileTheBusIsSilentEndsAtOnce)
{
    const SilentSystemBus silent;
    ASSERT_TRUE(silent.Ready()) << silent.Problem().toStdString();
    const ScriptedPeer peer(AnswerWith({}));
    auto form = std::make_unique<TTestForm>();
    form->Button1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.HasCaller(); }, 5'000));
    const auto closing = std::chrono::steady_clock::now();
    form.reset();
    // The worker's wait for the bus's hello watches the abort signal: it does not wait out its
    // three seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(1));
}

}  // namespace

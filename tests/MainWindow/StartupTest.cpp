// The window's own timer driving the cycle through the event loop, against a scripted server.
#include "MainWindow/Form1.h"
#include "ScriptedPeer.h"
#include "SyncEnded.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class StartupBehaviourTest : public testing::Test {
protected:
    void SetUp() override
    {
        form.cbServer->setEditText("127.0.0.1");
        form.IdSNTP->SetReceiveTimeout(300);
    }
    bool WaitForRequests(int count) { return QTest::qWaitFor([&] { return peer.RequestCount() >= count; }, 5000); }

    const ScriptedPeer peer{AnswerWith({})};
    TForm1 form;
};

TEST_F(StartupBehaviourTest, TheFirstTickSynchronisesWithoutAnyUserAction)
{
    QTest::qWait(300);
    EXPECT_EQ(peer.RequestCount(), 0) << "nothing is synchronised at creation";
    EXPECT_EQ(form.sb->SimpleText(), "");

    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.sb->SimpleText().isEmpty(); }, 5000));
    EXPECT_EQ(peer.RequestCount(), 1);
    EXPECT_TRUE(form.sb->SimpleText().startsWith(QStringLiteral("下次同步时间为："))) << form.sb->SimpleText().toStdString();

    QTest::qWait(1500);
    EXPECT_EQ(peer.RequestCount(), 1) << "the next one is due in a week";
}

TEST_F(StartupBehaviourTest, TheCheckBoxSwitchesAutomaticSynchronisation)
{
    form.CheckBox1->click();
    QTest::qWait(1500);
    EXPECT_EQ(peer.RequestCount(), 0) << "no tick runs while it is off";

    form.CheckBox1->click();
    QTest::qWait(200);
    EXPECT_EQ(peer.RequestCount(), 0) << "a fresh interval starts";
    ASSERT_TRUE(WaitForRequests(1)) << "switched on again, it synchronises about a second later";

    form.CheckBox1->click();
    form.Button1->click();
    ASSERT_TRUE(SyncEnded(form));
    EXPECT_EQ(peer.RequestCount(), 2) << "synchronising now works while it is off";
}

}  // namespace

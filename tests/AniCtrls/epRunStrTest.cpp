// The running text: where the caption stands after each tick, when it wraps, and how starting and
// stopping behave, on Qt's offscreen platform.
#include "RunStrFixture.h"
#include "Platform/System/Exception.h"
#include "Platform/Controls/Form.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST_F(RunStrTest, Defaults)
{
    ProbeRunStr fresh;
    EXPECT_EQ(fresh.size(), QSize(50, 25));
    EXPECT_EQ(fresh.Step(), 10);
    EXPECT_EQ(fresh.Interval(), 50u);
    EXPECT_FALSE(fresh.Active());
    EXPECT_FALSE(fresh.Transparent());
    EXPECT_EQ(fresh.Caption(), "");
    EXPECT_EQ(fresh.X(), 0);
    // 300 does not fit in a byte: 300 - 256 leaves 44.
    fresh.SetStep(300);
    EXPECT_EQ(fresh.Step(), 44) << "held in one byte";
    fresh.SetStep(0);
    EXPECT_EQ(fresh.Step(), 0) << "not range-checked";
}

// One run of the wrap test. With exactEdge set, width is ignored and the test works out its own.
struct MotionCase {
    int width;
    const char* caption;
    int step;
    bool exactEdge;  // widen the control so that the text's right end meets the left edge exactly
};

TEST_F(RunStrTest, MovesOneStepPerTickAndWrapsAfterKTicks)
{
    const MotionCase cases[] = {
        {100, "Hello", 10, false}, {50, "Hi", 7, false}, {400, "欢迎使用 Internet时间同步程序", 1, false},
        {0, "Edge", 5, true},      {20, "", 10, false},
    };
    for (const MotionCase& c : cases) {
        text->SetCaption(QString::fromUtf8(c.caption));
        const int t = text->TextWidth();
        // Makes w + t exactly 20 steps, whatever width the font gives the text: with a step of 5,
        // tick 20 puts X at w - 100 = -t.
        const int w = c.exactEdge ? 20 * c.step - t : c.width;
        SCOPED_TRACE(testing::Message() << "W " << w << " T " << t << " s " << c.step);
        text->resize(w, 25);
        text->SetStep(c.step);
        text->ApplyActive(true);
        EXPECT_EQ(text->X(), w);

        // The wrap comes on the first tick that would take X below -t, so k is the whole steps in
        // w + t, plus one. For the empty caption, width 20 and step 10 give k = 3: X goes to 10,
        // to 0, then back to 20.
        const int k = (w + t) / c.step + 1;
        for (int tick = 1; tick < k; ++tick) {
            text->Tick();
            ASSERT_EQ(text->X(), w - tick * c.step) << "tick " << tick;
        }
        if (c.exactEdge) {
            EXPECT_EQ(text->X(), -t) << "right end exactly at the left edge: not wrapped yet";
        }
        text->Tick();
        EXPECT_EQ(text->X(), w) << "wrapped at tick K = " << k;
        text->Tick();
        EXPECT_EQ(text->X(), w - c.step);
        if (t == 0) {
            EXPECT_FALSE(TextColumns(text->frame)) << "an empty caption draws nothing";
        }
        text->ApplyActive(false);
    }
}

TEST_F(RunStrTest, TheTextIsCentredByTheIntegerFormula)
{
    text->SetCaption("Hg");
    text->resize(60, 25);
    text->ApplyActive(true);
    text->SetStep(40);
    // One tick takes X from 60 to 20, which brings the caption into view before its rows are
    // measured.
    text->Tick();
    const QFontMetrics metrics(text->font());
    for (const int height : {25, 24}) {
        SCOPED_TRACE(height);
        text->resize(60, height);
        text->repaint();
        // Each half is cut to an integer on its own, so heights 25 and 24 give the same top, 12 -
        // metrics.height() / 2.
        const int top = height / 2 - metrics.height() / 2;
        int first = -1;
        int last = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 60; ++x)
                if (text->frame.pixelColor(x, y) != Background) {
                    first = first < 0 ? y : first;
                    last = y;
                }
        // first is still -1 if no text was drawn, and the comparisons below need real rows.
        ASSERT_GE(first, 0);
        EXPECT_GE(first, top);
        EXPECT_LT(last, top + metrics.height());
        EXPECT_LE(std::abs((first + last) / 2 - height / 2), 3) << "about the middle";
    }
}

TEST_F(RunStrTest, StartingAndStopping)
{
    text->resize(200, 25);
    text->repaint();
    EXPECT_FALSE(TextColumns(text->frame)) << "never started: only the background";

    const int framesBefore = text->frames;
    text->ApplyActive(true);
    EXPECT_EQ(starts, std::vector<QObject*>{text});
    EXPECT_EQ(text->frames, framesBefore) << "no repaint until the first tick";
    // The default step of 10 puts X at 190, so text can show only in columns 190 to 199.
    text->Tick();
    const auto columns = TextColumns(text->frame);
    ASSERT_TRUE(columns);
    EXPECT_GE(columns->first, 190) << "the first Step pixels show at the right edge";

    text->Tick();
    text->ApplyActive(true);
    EXPECT_EQ(starts.size(), 1u) << "a second write of true changes nothing";
    EXPECT_EQ(text->X(), 180);

    text->ApplyActive(false);
    EXPECT_EQ(stops, std::vector<QObject*>{text});
    // No repaint is asked for here, so the stop itself must have drawn the frame without text.
    EXPECT_FALSE(TextColumns(text->frame)) << "stopping wipes the text";
    text->ApplyActive(false);
    EXPECT_EQ(stops.size(), 1u);

    text->ApplyActive(true);
    EXPECT_EQ(text->X(), 200) << "starts again at the right edge";
}

TEST_F(RunStrTest, AHiddenControlDoesNotAdvance)
{
    text->resize(200, 25);
    text->ApplyActive(true);
    text->Tick();
    text->hide();
    text->Tick();
    text->Tick();
    EXPECT_EQ(text->X(), 190);
    text->show();
    text->Tick();
    EXPECT_EQ(text->X(), 180) << "continues from where it was";
}

// The empty caption has width 0, so the wrap falls due once X would drop below 0. X is 90 when the
// control shrinks to 40 and is not pulled in to the new edge: nine ticks bring it to 0, and the
// tenth would reach -10, so it wraps to 40.
TEST_F(RunStrTest, AWidthChangeWhileRunningWrapsToTheNewEdge)
{
    text->SetCaption("");
    text->resize(100, 25);
    text->ApplyActive(true);
    text->Tick();
    text->resize(40, 25);
    for (int tick = 0; tick < 9; ++tick)
        text->Tick();
    EXPECT_EQ(text->X(), 0) << "goes on from where it was";
    text->Tick();
    EXPECT_EQ(text->X(), 40) << "wraps to the new right edge";
}

TEST_F(RunStrTest, TheTimerDrivesTheTextAndIntervalZeroHoldsIt)
{
    text->resize(200, 25);
    text->SetStep(1);
    text->SetInterval(0);
    text->ApplyActive(true);
    EXPECT_TRUE(text->Active());
    QTest::qWait(200);
    EXPECT_EQ(text->X(), 200) << "Interval 0: the timer does not run";

    // Set while the control is active, so the new interval must start the timer without another
    // ApplyActive. Five ticks of one pixel reach 195.
    text->SetInterval(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return text->X() <= 195; }, 3000));
}

TEST_F(RunStrTest, ATimerThatCannotRunLeavesItStopped)
{
    text->SetInterval(0x80000000u);  // longer than any timer the system can make
    // A failed start must leave Active false, or the later write of true would count as no change
    // and never start the timer.
    EXPECT_THROW(text->ApplyActive(true), EOutOfResources);
    EXPECT_FALSE(text->Active());
    EXPECT_TRUE(starts.empty());

    text->SetInterval(20);
    text->ApplyActive(true);  // a later write tries again
    EXPECT_TRUE(text->Active());
    EXPECT_EQ(starts.size(), 1u);
}

TEST_F(RunStrTest, AStripThatIsNeverPaintedStaysInBoundsToo)
{
    QWidget unshown;  // never shown, so nothing on it is painted
    auto* strip = new ProbeRunStr(&unshown);
    strip->SetCaption(QStringLiteral("欢迎使用"));
    strip->resize(50, 25);
    strip->SetStep(255);
    strip->ApplyActive(true);
    // Read after the start, so that only frames drawn during the ticks would count.
    const int frames = strip->frames;
    for (int i = 0; i < 100'000; ++i) {
        strip->Tick();
        // One step looser than for a painted control: X may stand up to 255 beyond -TextWidth().
        ASSERT_GE(strip->X(), -strip->TextWidth() - 255);
        ASSERT_LE(strip->X(), 50);
    }
    EXPECT_EQ(strip->frames, frames) << "no frame was drawn";
}

TEST_F(RunStrTest, DestroyingARunningControlFiresOnStop)
{
    text->ApplyActive(true);
    delete text;
    // Only the count is compared, since the recorded sender no longer exists.
    EXPECT_EQ(stops.size(), 1u);
}

}  // namespace

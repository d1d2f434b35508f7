// The windowless control under a display scale of 200 % (the test program runs with
// QT_SCALE_FACTOR=2): its frame is composed in the screen's pixels, so the running text is as sharp
// as the text Qt draws beside it, not a 1x picture enlarged.
#include "AniCtrls/epRunStr.h"
#include "Platform/Controls/Form.h"
#include "Platform/Controls/Timer.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// How many 2 x 2 blocks of the picture hold more than one colour. A 1x picture enlarged to 2x has
// none.
int MixedBlocks(const QImage& picture)
{
    int mixed = 0;
    for (int y = 0; y + 1 < picture.height(); y += 2)
        for (int x = 0; x + 1 < picture.width(); x += 2) {
            const QRgb corner = picture.pixel(x, y);
            if (picture.pixel(x + 1, y) != corner || picture.pixel(x, y + 1) != corner
                || picture.pixel(x + 1, y + 1) != corner)
                ++mixed;
        }
    return mixed;
}

TEST(EffectGControlScaleTest, TheRunningTextIsComposedInTheScreensPixels)
{
    TForm form;
    form.resize(200, 40);
    auto* strip = new TepRunStr(&form);
    strip->setGeometry(0, 0, 200, 25);
    strip->SetCaption(QStringLiteral("欢迎使用 Internet时间同步程序"));
    strip->SetFontHeight(-14);
    strip->ApplyActive(true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(strip->devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";

    auto* timer = strip->findChild<TTimer*>();
    timer->SetEnabled(false);  // ticked by hand
    for (int tick = 0; tick < 15; ++tick)
        timer->OnTimer()(timer);
    const QImage picture = strip->grab().toImage();
    ASSERT_EQ(picture.size(), QSize(400, 50));
    EXPECT_GT(MixedBlocks(picture), 50) << "the text is drawn at 2x, not enlarged";
}

}  // namespace

// The About dialog on a virtual X display with no window manager (a bare X server, a kiosk): no
// frame, and the window itself is centred.
#include "UAbout/AboutBox.h"
#include "XvfbDisplay.h"
#include "XvfbTestMain.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AboutBareDisplayTest, CentredOnADisplayWithoutAWindowManager)
{
    XvfbDisplay* display = TestDisplay();
    ASSERT_FALSE(display->Name().isEmpty()) << display->Problem().toStdString();
    TAboutBox dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 20'000));
    QTest::qWait(300);
    const auto window = display->FindWindow(QStringLiteral("关于..."));
    ASSERT_TRUE(window);
    const QRect frame = display->FrameGeometry(*window);
    EXPECT_EQ(frame.size(), QSize(400, 169)) << "no frame";
    EXPECT_LE((frame.center() - display->ScreenGeometry().center()).manhattanLength(), 1)
        << "at " << frame.x() << "," << frame.y();
}

}  // namespace

int main(int argc, char** argv)
{
    return RunTestsOnXvfb(argc, argv, TWindowManager::None);
}

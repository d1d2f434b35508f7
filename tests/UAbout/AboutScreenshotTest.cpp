// The About dialog on a real (virtual) X display with a window manager: opened through Qt's X11
// platform on the test's own Xvfb, its window read back from the X server and kept as a screenshot
// for review.
#include "UAbout/AboutBox.h"
#include "XvfbDisplay.h"
#include "XvfbTestMain.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AboutScreenshotTest, TheOpenDialogOnAnXDisplay)
{
    XvfbDisplay* display = TestDisplay();
    ASSERT_FALSE(display->Name().isEmpty()) << display->Problem().toStdString();
    TAboutBox dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 20'000));  // a window manager on a busy machine
    QTest::qWait(1500);  // the welcome line runs in for a while

    const auto window = display->FindWindow(QStringLiteral("关于..."));
    ASSERT_TRUE(window);
    EXPECT_EQ(display->WindowSize(*window), QSize(400, 169));
    // Centred on the screen, the window manager's frame included.
    const QRect frame = display->FrameGeometry(*window);
    EXPECT_GT(frame.height(), 169) << "the window manager framed it";
    EXPECT_LE((frame.center() - display->ScreenGeometry().center()).manhattanLength(), 2)
        << "frame at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    const QImage shot = display->Grab(*window);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixelColor(2, 120), QColor(0, 0, 255)) << "the strip's blue";
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(shot.save(SCREENSHOT_DIR "/about-dialog.png"));
}

}  // namespace

int main(int argc, char** argv)
{
    return RunTestsOnXvfb(argc, argv, TWindowManager::Openbox);
}

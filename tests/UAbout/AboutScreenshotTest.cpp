// The About dialog on a real (virtual) X display: opened through Qt's X11 platform on the test's
// own Xvfb, its window read back from the X server and kept as a screenshot for review. It has its
// own entry, because the display must exist before the application object.
#include "Platform/Controls/Application.h"
#include "TestProgram.h"
#include "UAbout/AboutBox.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

XvfbDisplay* display = nullptr;

TEST(AboutScreenshotTest, TheOpenDialogOnAnXDisplay)
{
    ASSERT_FALSE(display->Name().isEmpty()) << display->Problem().toStdString();
    const QString windowManager = display->StartWindowManager();
    ASSERT_TRUE(windowManager.isEmpty()) << windowManager.toStdString();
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

// Each test runs in a process of its own, with a display of its own: this one has no window manager.
TEST(AboutScreenshotTest, CentredOnADisplayWithoutAWindowManager)
{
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
    PrepareTestProgram(argc, argv);
    // Listing the tests needs no display.
    const bool listing = argc > 1 && QByteArray(argv[1]).startsWith("--gtest_list_tests");
    const auto xvfb = listing ? nullptr : std::make_unique<XvfbDisplay>();
    display = xvfb.get();
    qputenv("QT_QPA_PLATFORM", xvfb ? "xcb" : "offscreen");
    if (xvfb)
        qputenv("DISPLAY", xvfb->Name().toUtf8());
    TApplication application(argc, argv);
    InitializeApplication();
    return RUN_ALL_TESTS();
}

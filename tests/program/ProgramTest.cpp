// The built program as a user starts it: on a virtual X display inside the test's namespace,
// where the kernel refuses the clock change its first tick attempts.
#include "MockTimeDated.h"
#include "NameService.h"
#include "PrivateSystemBus.h"
#include "ScriptedPeer.h"
#include "SilentSystemBus.h"
#include "XvfbDisplay.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>
#include <functional>

namespace {

const QString Title = QStringLiteral("Internet 时间同步程序");

QProcessEnvironment ProgramEnvironment(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("WAYLAND_DISPLAY");
    if (display.isEmpty())
        environment.remove("DISPLAY");
    else
        environment.insert("DISPLAY", display);
    return environment;
}

// Starts the program (the built one, or the one at `path`) on the display, gone with a crashed
// test, and returns its window once it shows, found by its title.
std::optional<std::uint32_t> StartOnDisplay(XvfbDisplay& display, QProcess& program, const QStringList& arguments = {},
                                            const QString& path = QStringLiteral(PROGRAM_PATH))
{
    program.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    program.setProcessEnvironment(ProgramEnvironment(display.Name()));
    program.start(path, arguments);
    std::optional<std::uint32_t> window;
    if (program.waitForStarted(5000))
        // The result is the window, or none when it never showed.
        static_cast<void>(QTest::qWaitFor([&] { return (window = display.FindWindow(Title)).has_value(); }, 10'000));
    return window;
}

TEST(ProgramTest, OpensItsWindowKeepsRunningAndExitsWhenClosed)
{
    XvfbDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << display.Problem().toStdString();
    const QString windowManager = display.StartWindowManager();
    ASSERT_TRUE(windowManager.isEmpty()) << windowManager.toStdString();

    QProcess program;
    const std::optional<std::uint32_t> window = StartOnDisplay(display, program);
    ASSERT_TRUE(window) << "no window titled " << Title.toStdString();
    EXPECT_EQ(display.WindowSize(*window), QSize(376, 84));
    // Centred on the screen, the window manager's frame included, as the class library centres.
    QRect frame;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            frame = display.FrameGeometry(*window);
            return (frame.center() - display.ScreenGeometry().center()).manhattanLength() <= 2;
        },
        5000))
        << "frame at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_GT(frame.height(), 84) << "the window manager framed it";

    // The first tick synchronises. The server in its box cannot be looked up from the namespace,
    // and the program says why on standard error, once; its status line shows the failure text.
    QByteArray errors;
    const QByteArray report = "internet-time-sync.sync: ";
    EXPECT_TRUE(QTest::qWaitFor([&] { return (errors += program.readAllStandardError()).contains(report); }, 20'000))
        << errors.toStdString();
    const QString line = QString::fromUtf8(errors.mid(errors.indexOf(report)).split('\n').first());
    EXPECT_TRUE(line.startsWith(QString::fromUtf8(report + "HostNotFound "))
                || line.startsWith(QString::fromUtf8(report + "LookupTimedOut ")))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("服务器"))) << line.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    const QImage shot = display.Grab(*window);
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(shot.save(SCREENSHOT_DIR "/main-window.png"));

    display.Close(*window);
    ASSERT_TRUE(program.waitForFinished(10'000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// The desktop matches a window with its launcher by WM_CLASS on X11: the installed program's window
// carries the class its installed desktop entry names.
TEST(ProgramTest, TheWindowsClassIsTheOneItsDesktopEntryNames)
{
    QTemporaryDir prefix;
    QProcess install;
    install.start(QStringLiteral(CMAKE_COMMAND),
                  {"--install", BUILD_DIR, "--prefix", prefix.path(), "--component", "program"});
    ASSERT_TRUE(install.waitForFinished(60'000) && install.exitCode() == 0) << install.readAllStandardError().toStdString();
    QFile entry(prefix.filePath("share/applications/com.example.InternetTimeSync.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QString startupClass;
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith("StartupWMClass="))
            startupClass = QString::fromUtf8(line.mid(int(sizeof "StartupWMClass=") - 1)).trimmed();
    ASSERT_FALSE(startupClass.isEmpty()) << "the entry names its window class";

    XvfbDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << display.Problem().toStdString();
    QProcess program;
    const std::optional<std::uint32_t> window
        = StartOnDisplay(display, program, {}, prefix.filePath("bin/internet-time-sync"));
    ASSERT_TRUE(window);
    const QStringList wmClass = display.WmClass(*window);
    ASSERT_EQ(wmClass.size(), 2);
    EXPECT_EQ(wmClass[1], startupClass) << "the class part";
    display.Close(*window);
    ASSERT_TRUE(program.waitForFinished(10'000));
}

// Under a Wayland compositor (Debian's weston, headless) the window carries the desktop entry's id
// as its app id, and the program leaves placing it to the compositor: not a warning on its output.
TEST(ProgramTest, UnderWaylandItsAppIdIsItsDesktopEntrysAndItPlacesNothing)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    ASSERT_FALSE(runtime.isEmpty());
    QProcess weston;
    weston.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    weston.start(QStringLiteral("weston"), {"--backend=headless-backend.so", "--socket=wayland-test", "--idle-time=0"});
    ASSERT_TRUE(weston.waitForStarted(5000)) << "weston: " << weston.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(runtime + "/wayland-test"); }, 10'000)) << "no compositor";

    QProcess program;
    program.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QProcessEnvironment environment = ProgramEnvironment({});
    environment.insert("QT_QPA_PLATFORM", "wayland");
    environment.insert("WAYLAND_DISPLAY", "wayland-test");
    environment.insert("WAYLAND_DEBUG", "client");
    program.setProcessEnvironment(environment);
    program.start(PROGRAM_PATH, {});
    ASSERT_TRUE(program.waitForStarted(5000));
    QByteArray errors;
    // Its first synchronisation ends in a line of its own: the window has been up for a while.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (errors += program.readAllStandardError()).contains("internet-time-sync.sync: "); },
                                20'000));
    program.terminate();
    program.waitForFinished(5000);
    errors += program.readAllStandardError();
    weston.terminate();
    weston.waitForFinished(5000);

    EXPECT_TRUE(errors.contains("set_app_id(\"com.example.InternetTimeSync\")")) << "no app id in the protocol log";
    for (const QByteArray& line : errors.split('\n')) {
        // The protocol log's lines start with a time stamp in brackets; the program's own with its category.
        if (line.isEmpty() || line.startsWith('[') || line.startsWith(" ") || line.startsWith("internet-time-sync.sync: "))
            continue;
        ADD_FAILURE() << "unexpected output: " << line.toStdString();
    }
}

// With no window manager (a bare X server, a kiosk session) there is no frame: the window itself is
// centred.
TEST(ProgramTest, OnADisplayWithoutAWindowManagerTheWindowIsCentred)
{
    XvfbDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << display.Problem().toStdString();
    QProcess program;
    const std::optional<std::uint32_t> window = StartOnDisplay(display, program);
    ASSERT_TRUE(window);
    QTest::qWait(500);  // anything that would move it again has happened by now
    const QRect frame = display.FrameGeometry(*window);
    EXPECT_EQ(frame.size(), QSize(376, 84)) << "no frame";
    EXPECT_LE((frame.center() - display.ScreenGeometry().center()).manhattanLength(), 1)
        << "at " << frame.x() << "," << frame.y();
    display.Close(*window);
    ASSERT_TRUE(program.waitForFinished(10'000));
}

// The program on a bare display with the world its first synchronisation meets arranged by the test:
// a server, a name server and a time service of the test's own.
class ProgramSynchronisationTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(display.Name().isEmpty()) << display.Problem().toStdString(); }

    void StartAndWaitUntil(const std::function<bool()>& stuck)
    {
        window = StartOnDisplay(display, program);
        ASSERT_TRUE(window) << "no window titled " << Title.toStdString();
        ASSERT_TRUE(QTest::qWaitFor(stuck, 10'000)) << "the first synchronisation got there";
    }

    // The wait it is stuck in would hold it for many seconds more; its window's close ends it in
    // far less, with no report (the sanitizer build fails on any).
    void CloseEndsIt(int withinMs = 3'000)
    {
        display.Close(*window);
        ASSERT_TRUE(program.waitForFinished(withinMs)) << "still running " << withinMs << " ms after its window closed";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }

    // The server in the box (pool.ntp.org) is a peer of the test's, found through its name server:
    // the test's own, until the fixture goes. It answers with the real time: the program refuses
    // any before its release.
    void ArrangeServer()
    {
        ASSERT_TRUE(resolvConf.Ready()) << resolvConf.Problem().toStdString();
        names.emplace();
        ASSERT_TRUE(names->Ready());
        peer.emplace(AnswerWith({.Transmit = NtpOf(UnixEpochDateTime + QDateTime::currentMSecsSinceEpoch() / MSecsPerDay)}));
    }
    // The same, and the system bus has a mock time service on it.
    void ArrangeServerAndTimeService()
    {
        ASSERT_TRUE(bus.Ready()) << bus.Problem().toStdString();
        service.emplace(bus);
        ASSERT_TRUE(service->Ready()) << service->Problem().toStdString();
        ArrangeServer();
    }

    XvfbDisplay display;
    PrivateSystemBus bus;
    std::optional<MockTimeDated> service;
    const LocalResolvConf resolvConf{DefaultLocalResolvConf};
    std::optional<ScriptedNameServer> names;
    std::optional<ScriptedPeer> peer;
    QProcess program;
    std::optional<std::uint32_t> window;
};

// Stuck somewhere slow, it still ends at once when its window closes, whatever it waits for.
TEST_F(ProgramSynchronisationTest, ClosedDuringALookupTheNameServerNeverAnswers)
{
    // The fixture's resolv.conf keeps the resolver's own limits (five seconds, twice): the lookup
    // would take ten.
    ASSERT_TRUE(resolvConf.Ready()) << resolvConf.Problem().toStdString();
    const ScriptedNameServer silent(ScriptedNameServer::Start::Holding);
    ASSERT_TRUE(silent.Ready());
    StartAndWaitUntil([&] { return silent.QueryCount() > 0; });
    CloseEndsIt();
}

TEST_F(ProgramSynchronisationTest, ClosedDuringAChangeTheTimeServiceSleepsOn)
{
    ArrangeServerAndTimeService();
    QTemporaryDir scratch;
    const QString called = scratch.filePath(QStringLiteral("called"));
    service->ReplaceSetTime(QStringLiteral("import time\nopen('%1', 'w').close()\ntime.sleep(30)\n").arg(called));
    ASSERT_TRUE(service->Ready()) << service->Problem().toStdString();
    StartAndWaitUntil([&] { return QFile::exists(called); });
    CloseEndsIt();
}

// A system bus that takes the connection and never says hello: the program's wait for it ends with
// its window, well within the bound of the wait itself (three seconds).
TEST_F(ProgramSynchronisationTest, ClosedWhileTheSystemBusIsSilent)
{
    const SilentSystemBus silent;
    ASSERT_TRUE(silent.Ready()) << silent.Problem().toStdString();
    ArrangeServer();
    StartAndWaitUntil([&] { return silent.HasCaller(); });
    CloseEndsIt(1'000);
}

// The whole way, as on a desktop where the time service lets the user set the clock: the server in
// the box answers, the program asks the (mock) time service, and the status line shows when the
// next synchronisation is due. Its screenshot is the one the README shows.
TEST_F(ProgramSynchronisationTest, ASuccessThroughTheTimeServiceShowsTheNextDueTime)
{
    ArrangeServerAndTimeService();
    QByteArray errors;
    StartAndWaitUntil([&] { return (errors += program.readAllStandardError()).contains("internet-time-sync.sync: "); });
    EXPECT_TRUE(errors.contains("internet-time-sync.sync: Synchronised ")) << errors.toStdString();
    EXPECT_EQ(service->SetTimeCalls().size(), 1);
    QTest::qWait(200);  // the status line repaints
    const QImage shot = display.Grab(*window);
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(shot.save(SCREENSHOT_DIR "/main-window-synchronised.png"));
    CloseEndsIt();
}

TEST(ProgramTest, TheToolkitsOwnOptionsChangeNothing)
{
    XvfbDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << display.Problem().toStdString();
    QProcess program;
    const std::optional<std::uint32_t> window = StartOnDisplay(
        display, program, {"-qwindowtitle", "Other", "-qwindowgeometry", "200x300+0+0", "-reverse", "-stylesheet", "/nonexistent.qss"});
    ASSERT_TRUE(window) << "no window titled " << Title.toStdString();
    EXPECT_EQ(display.WindowSize(*window), QSize(376, 84));
    EXPECT_FALSE(display.FindWindow("Other").has_value());

    display.Close(*window);
    ASSERT_TRUE(program.waitForFinished(10'000));
    EXPECT_EQ(program.exitCode(), 0);
}

TEST(ProgramTest, WithoutADisplayItSaysSoInOneLine)
{
    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment({}));
    program.start(PROGRAM_PATH, {});
    ASSERT_TRUE(program.waitForFinished(10'000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort";
    EXPECT_EQ(program.exitCode(), 1);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains("cannot open a display")) << errors.toStdString();
}

}  // namespace

// The main window idling with automatic synchronisation on and nothing due: it synchronises once
// with chronyd on 127.0.0.1 (inside the benchmark's namespace, on the fake clock), then prints its
// CPU share over the following SECONDS.
#include "ChronydServer.h"
#include "FakeClock.h"
#include "MainWindow/Form1.h"
#include "Platform/Application.h"
#include "TestNamespace.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTest>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

// QTest::qWait would wake every 10 ms to poll; a plain event loop sleeps until there is work.
void RunEventLoopFor(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (InInitialUserNamespace()) {
        std::fprintf(stderr, "%s: run it through tools/bench.sh (it needs its own namespace)\n", argv[0]);
        return 2;
    }
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    InitializeApplication();
    const ChronydServer server;
    if (!server.Ready())
        return 1;
    FakeClock::FollowRealTime();
    TForm1 form;
    form.cbServer->setEditText("127.0.0.1");
    form.show();
    if (!QTest::qWaitFor([&] { return form.lastSyncTime() != 0; }, 5000)) {
        std::fprintf(stderr, "the first synchronisation did not succeed\n");
        return 1;
    }
    const double cpuBefore = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    RunEventLoopFor(seconds);
    std::printf("%.3f\n", 100.0 * (CpuSeconds() - cpuBefore) / (wall.elapsed() / 1000.0));
    return 0;
}

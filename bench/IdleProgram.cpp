// The main window idling with automatic synchronisation on and nothing due: it synchronises once
// with chronyd on 127.0.0.1 (inside the benchmark's namespace, on the fake clock), then prints its
// CPU share over the following SECONDS.
#include "ChronydServer.h"
#include "FakeClock.h"
#include "MainWindow/Form1.h"
#include "BenchSupport.h"
#include "Platform/Controls/Application.h"
#include "TestNamespace.h"

#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {


}  // namespace

int main(int argc, char* argv[])
{
    RequireTestNamespace(argv[0]);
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
    std::printf("%.3f\n", CpuShareOver(seconds));
    return 0;
}

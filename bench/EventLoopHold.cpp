// The longest time the main window's event loop is held while one synchronisation runs into a
// slow world: a server that never answers, a name server that never answers (the resolver's own
// limits: five seconds, twice) and a change of the clock that takes three seconds. The baseline is
// the same probe over an idle window. Prints "name milliseconds" per line; runs in a namespace of
// its own (tools/bench.sh), where port 53 and 123 are free and the name files can be replaced.
#include "BenchSupport.h"
#include "FakeClock.h"
#include "MainWindow/Form1.h"
#include "NameService.h"
#include "Platform/Controls/Application.h"
#include "ScriptedPeer.h"
#include "TestNamespace.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The longest gap between two turns of the event loop while `done` is false, as seen by a timer
// that asks for a turn every millisecond.
double LongestHoldMs(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    probe.start(1);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    check.start(10);
    loop.exec();
    return longest / 1e6;
}

double HoldDuringOneSynchronisation(TForm1& form)
{
    form.Button1Click();
    return LongestHoldMs([&] { return !form.schedule().InFlight(); });
}

}  // namespace

int main(int argc, char* argv[])
{
    RequireTestNamespace(argv[0]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    InitializeApplication();
    TForm1 form;
    form.Timer1->SetEnabled(false);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window was never exposed\n");
        return 1;
    }

    {
        const ScriptedPeer silent([](const TIdBytes&, int) { return std::vector<PeerSend>{}; });
        form.cbServer->setEditText("127.0.0.1");
        std::printf("silent-server %.2f\n", HoldDuringOneSynchronisation(form));
    }
    {
        const LocalResolvConf resolvConf(DefaultLocalResolvConf);
        const ScriptedNameServer silent(ScriptedNameServer::Start::Holding);
        if (!resolvConf.Ready() || !silent.Ready()) {
            std::fprintf(stderr, "no name service of our own: %s\n", qPrintable(resolvConf.Problem()));
            return 1;
        }
        form.cbServer->setEditText("ntp.test");
        std::printf("silent-name-server %.2f\n", HoldDuringOneSynchronisation(form));
    }
    {
        const ScriptedPeer peer(AnswerWith({}));
        FakeClock::SlowChanges(3'000);
        form.cbServer->setEditText("127.0.0.1");
        std::printf("slow-time-service %.2f\n", HoldDuringOneSynchronisation(form));
        FakeClock::SlowChanges(0);
    }
    QElapsedTimer idle;
    idle.start();
    std::printf("idle %.2f\n", LongestHoldMs([&] { return idle.elapsed() >= 3'000; }));
    return 0;
}

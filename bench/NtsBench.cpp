// One NTS synchronisation's exchange against one SNTP exchange, with the same chronyd on 127.0.0.1
// serving both, NTS under the benchmark's own authority: cold (a client of its own each time, so
// the key exchange over TLS, then the authenticated request) and warm (one client, whose session
// serves every request after the first). Runs inside the test wrapper's namespace (tools/bench.sh).
#include "FakeClock.h"
#include "IdSNTP/IdSNTP.h"
#include "NtsChronyd.h"
#include "Nts/NtsClient.h"
#include "TestNamespace.h"
#include "TimeEach.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const TExchangeRequest Local{.Server = QStringLiteral("nts://127.0.0.1")};

void NtsServerTime(benchmark::State& state)
{
    FakeClock::FollowRealTime();
    TimeEach(state, [&] {
        TNtsClient nts;
        return nts.Exchange(Local).Authenticated;
    });
}

void WarmNtsServerTime(benchmark::State& state)
{
    FakeClock::FollowRealTime();
    TNtsClient nts;
    nts.Exchange(Local);  // the key exchange, outside the timing
    TimeEach(state, [&] { return nts.Exchange(Local).Authenticated; });
}

void SntpServerTime(benchmark::State& state)
{
    FakeClock::FollowRealTime();
    TIdSNTP sntp;
    TimeEach(state, [&] { return sntp.Exchange({.Server = QStringLiteral("127.0.0.1")}).GaveTime(); });
}

BENCHMARK(NtsServerTime)->Iterations(200)->Repetitions(3);
BENCHMARK(WarmNtsServerTime)->Iterations(2000)->Repetitions(3);
BENCHMARK(SntpServerTime)->Iterations(2000)->Repetitions(3);

}  // namespace

int main(int argc, char** argv)
{
    RequireTestNamespace(argv[0]);
    QCoreApplication application(argc, argv);
    const NtsChronyd server;
    if (!server.Ready()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.Problem()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

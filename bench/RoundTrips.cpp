// How many round trips one synchronisation takes, from its start on the worker to the set clock,
// with the real chronyd (SNTP and NTS) behind a fixed delay in each direction (DelayLine): plain
// SNTP, NTS cold (a worker of its own each time, so a key exchange: TCP, TLS 1.3, the records, then
// NTP), once against chronyd as it is and once with Nagle's algorithm off on its side (NoDelay.cpp),
// and NTS warm (the worker's kept session). Each figure is (t(2d) - t(d)) / 2d, the fastest of the
// runs at delays d and 2d taken in turn, which cancels the time spent on this machine's CPU. Prints
// "name value" lines, and the TCP segments the warm runs sent. Runs inside the test wrapper's
// namespace (tools/bench.sh), which gives it the TUN device.
#include "DelayLine.h"
#include "FakeClock.h"
#include "NtsChronyd.h"
#include "SyncOnce.h"
#include "TestNamespace.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using std::chrono::microseconds;

constexpr microseconds OneWay{20'000};

// One synchronisation on `worker`, from Start to Finished, in microseconds; negative when it did
// not set the clock.
double TimeOne(TSyncWorker& worker, const QString& host)
{
    FakeClock::FollowRealTime();
    const TTimedSync sync = SyncOnce(worker, host);
    return sync.Report.Synchronised() ? sync.Microseconds : -1;
}

// The fastest run: the delays are fixed, and whatever else a run spends only adds to them.
double Fastest(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// Round trips of `run` (one timed synchronisation), or a negative number when one failed.
template <typename Run>
double RoundTrips(TDelayLine& line, int runs, Run run)
{
    std::vector<double> single, twice;
    for (int i = 0; i < runs; ++i) {
        line.SetDelay(OneWay);
        single.push_back(run());
        line.SetDelay(2 * OneWay);
        twice.push_back(run());
    }
    if (std::min(*std::min_element(single.begin(), single.end()), *std::min_element(twice.begin(), twice.end())) < 0)
        return -1;
    const double roundTripUs = 2.0 * std::chrono::duration<double, std::micro>(OneWay).count();
    return (Fastest(twice) - Fastest(single)) / roundTripUs;
}

}  // namespace

int main(int argc, char** argv)
{
    RequireTestNamespace(argv[0]);
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;

    TDelayLine line(OneWay);
    if (!line.Problem().empty()) {
        std::fprintf(stderr, "the delay line: %s\n", line.Problem().c_str());
        return 1;
    }
    const QString farSide = QString::fromLatin1(TDelayLine::FarSide);
    const QString nts = QStringLiteral("nts://") + farSide;
    NtsCertificate certificate;
    certificate.IpAddress = farSide;
    const auto serve = [&](const QString& preload) {
        ChronydPlacement placement;
        placement.EveryAddress = true;
        placement.Preload = preload;
        auto server = std::make_unique<NtsChronyd>(certificate, QString{}, placement);
        if (!server->Ready()) {
            std::fprintf(stderr, "%s\n", qPrintable(server->Problem()));
            std::exit(1);
        }
        return server;
    };
    const auto coldRun = [&] {
        TSyncWorker fresh;  // no session: a key exchange each time
        return TimeOne(fresh, nts);
    };

    auto server = serve({});
    TSyncWorker plainWorker;
    const double plain = RoundTrips(line, runs, [&] { return TimeOne(plainWorker, farSide); });
    const double cold = RoundTrips(line, runs, coldRun);
    TSyncWorker warmWorker;
    TimeOne(warmWorker, nts);  // the key exchange, outside the figures
    std::this_thread::sleep_for(4 * OneWay);  // its connection's last segments
    line.ResetCounts();
    const double warm = RoundTrips(line, runs, [&] { return TimeOne(warmWorker, nts); });
    const int warmSegments = line.TcpSegments();

    server.reset();
    server = serve(QStringLiteral(NO_DELAY_LIBRARY));
    const double coldNoDelay = RoundTrips(line, runs, coldRun);

    std::printf("sntp %.3f\nnts-cold %.3f\nnts-cold-server-nodelay %.3f\nnts-warm %.3f\nwarm-tcp-segments %d\n", plain, cold,
                coldNoDelay, warm, warmSegments);
    return plain > 0 && cold > 0 && coldNoDelay > 0 && warm > 0 ? 0 : 1;
}

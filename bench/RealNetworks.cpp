// The clock's error after a synchronisation on paths with a delay, and what a broken IPv6 costs.
//
// Accuracy: the real chronyd (SNTP and NTS) behind DelayLine, on paths of 0, 20 and 100 ms each way
// and of 80 ms out and 20 ms back. The stand-in clock runs at the real clock's pace from 30 s
// behind; after each synchronisation its error is its reading minus the real clock's, which
// chronyd serves. A path's floor is half the difference of the time exchange's real holds, out and
// back (DelayLine records them): the part of an asymmetric path no client can see. NTS cold (a
// worker of its own each run, so a key exchange first) and warm (a kept session); plain SNTP beside
// them, whose error is by its rule the reply's way back and the time from the reply to the step.
//
// Several servers: click-to-set with three NTS servers (three chronyd, each under its own
// authority, on ports of their own behind the line) against one of them, 20 ms each way, cold (a
// worker of its own each run, so three key exchanges side by side) and warm (kept sessions); the
// one and the three taken in turn.
//
// A broken IPv6: click-to-set with the server's name resolving to a dead IPv6 address first and to
// 127.0.0.1 second (BrokenIPv6), against the same name resolving to 127.0.0.1 alone, taken in turn.
//
// Prints "name value" lines, in milliseconds. Runs inside the test wrapper's namespace
// (tools/bench.sh), which gives it the TUN devices.
#include "BrokenIPv6.h"
#include "DelayLine.h"
#include "FakeClock.h"
#include "NtsChronyd.h"
#include "SyncOnce.h"
#include "TestNamespace.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

constexpr double Second = 1.0 / 86'400;
bool failed = false;

double Milliseconds(std::chrono::nanoseconds value)
{
    return std::chrono::duration<double, std::milli>(value).count();
}

// The value below which `share` of the values lie (the median at 0.5), by rank.
double Quantile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(std::lround(share * static_cast<double>(values.size() - 1)))];
}

// Ends the run, saying why, when something it needs could not be made.
void Require(bool ready, const QString& problem)
{
    if (ready)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(problem));
    std::exit(1);
}

void RequireLine(const TDelayLine& line)
{
    Require(line.Problem().empty(), QStringLiteral("the delay line: ") + QString::fromStdString(line.Problem()));
}

// One synchronisation from a clock 30 s behind; its error against the real clock, and the path's
// floor for it.
struct TSetError {
    double ErrorMs;
    double FloorMs;
};

std::optional<TSetError> SetOnce(TSyncWorker& worker, const QString& host, const TDelayLine& line)
{
    FakeClock::FollowRealTime();
    FakeClock::RunFrom(Now() - 30 * Second);
    if (!SyncOnce(worker, host).Report.Synchronised())
        return std::nullopt;
    const auto error = FakeClock::Utc() - std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
    const auto floor = (line.LastUdpHold(TDelayLine::TDirection::Outward) - line.LastUdpHold(TDelayLine::TDirection::Back)) / 2;
    return TSetError{Milliseconds(error), Milliseconds(floor)};
}

void Report(const std::string& name, const std::vector<TSetError>& errors)
{
    if (errors.empty()) {
        failed = true;
        return;
    }
    std::vector<double> signedErrors, fromFloor, floors;
    for (const TSetError& e : errors) {
        signedErrors.push_back(e.ErrorMs);
        fromFloor.push_back(std::fabs(e.ErrorMs - e.FloorMs));
        floors.push_back(e.FloorMs);
    }
    std::printf("%s-error %.3f\n%s-floor %.3f\n%s-off-floor-median %.3f\n%s-off-floor-p90 %.3f\n", name.c_str(),
                Quantile(signedErrors, 0.5), name.c_str(), Quantile(floors, 0.5), name.c_str(), Quantile(fromFloor, 0.5),
                name.c_str(), Quantile(fromFloor, 0.9));
}

struct TPath {
    const char* name;
    milliseconds outward;
    milliseconds back;
};

void Accuracy(int runs)
{
    TDelayLine line(milliseconds(0));
    RequireLine(line);
    const QString farSide = QString::fromLatin1(TDelayLine::FarSide);
    const QString nts = QStringLiteral("nts://") + farSide;
    NtsCertificate certificate;
    certificate.IpAddress = farSide;
    ChronydPlacement everywhere;
    everywhere.EveryAddress = true;
    const NtsChronyd server(certificate, QString{}, everywhere);
    Require(server.Ready(), server.Problem());
    const TPath paths[] = {{"0", milliseconds(0), milliseconds(0)},
                           {"20", milliseconds(20), milliseconds(20)},
                           {"100", milliseconds(100), milliseconds(100)},
                           {"80-20", milliseconds(80), milliseconds(20)}};
    for (const TPath& path : paths) {
        line.SetDelays(path.outward, path.back);
        std::vector<TSetError> cold, warm, plain;
        TSyncWorker warmWorker;
        TSyncWorker plainWorker;
        SetOnce(warmWorker, nts, line);  // the key exchange, outside the figures
        for (int i = 0; i < runs; ++i) {
            TSyncWorker fresh;  // no session: a key exchange first
            if (const auto e = SetOnce(fresh, nts, line))
                cold.push_back(*e);
            if (const auto e = SetOnce(warmWorker, nts, line))
                warm.push_back(*e);
            if (const auto e = SetOnce(plainWorker, farSide, line))
                plain.push_back(*e);
        }
        Report(std::string("nts-cold-") + path.name, cold);
        Report(std::string("nts-warm-") + path.name, warm);
        Report(std::string("sntp-") + path.name, plain);
    }
}

// Click to set, median over the runs, healthy and broken taken in turn.
void BrokenIPv6Cost(int runs)
{
    BrokenIPv6 network;
    Require(network.Problem().isEmpty(), network.Problem());
    NtsCertificate certificate;
    certificate.DnsName = BrokenIPv6::Name;
    certificate.IpAddress.clear();
    const NtsChronyd server(certificate);
    Require(server.Ready(), server.Problem());
    const QString plain = QString::fromLatin1(BrokenIPv6::Name);
    const QString nts = QStringLiteral("nts://") + plain;
    for (const QString& host : {plain, nts}) {
        std::vector<double> healthy, broken;
        TSyncWorker warmUp;
        SyncOnce(warmUp, host);  // the first use of the libraries, outside the figures
        for (int i = 0; i < runs; ++i) {
            for (const bool dead : {false, true}) {
                network.Names().SetAddresses(BrokenIPv6::Name, dead ? QStringList{"127.0.0.1", BrokenIPv6::DeadAddress}
                                                                    : QStringList{"127.0.0.1"});
                FakeClock::FollowRealTime();
                TSyncWorker fresh;  // NTS: a key exchange each time, its connection attempts included
                const TTimedSync sync = SyncOnce(fresh, host);
                if (!sync.Report.Synchronised())
                    failed = true;
                (dead ? broken : healthy).push_back(sync.Microseconds / 1000);
            }
        }
        const char* kind = host == plain ? "sntp" : "nts-cold";
        std::printf("click-to-set-%s-healthy %.3f\nclick-to-set-%s-broken-ipv6 %.3f\n", kind, Quantile(healthy, 0.5), kind,
                    Quantile(broken, 0.5));
    }
}

void SeveralServersCost(int runs)
{
    TDelayLine line(milliseconds(20));
    RequireLine(line);
    const QString farSide = QString::fromLatin1(TDelayLine::FarSide);
    std::vector<std::unique_ptr<NtsChronyd>> servers;
    QStringList authorities, entries;
    for (int i = 0; i < 3; ++i) {
        NtsCertificate certificate;
        certificate.IpAddress = farSide;
        certificate.BindBundle = false;
        ChronydPlacement placement;
        placement.EveryAddress = true;
        placement.NtpPort = 1231 + i;
        placement.KeyExchangePort = 4461 + i;
        servers.push_back(std::make_unique<NtsChronyd>(certificate, QString{}, placement));
        Require(servers.back()->Ready(), servers.back()->Problem());
        authorities << servers.back()->Authority().TrustedPath();
        entries << QStringLiteral("nts://%1:%2").arg(farSide).arg(placement.KeyExchangePort);
    }
    const TrustedBundle trust(authorities);
    Require(trust.Ready(), trust.Problem());
    const QString one = entries.front();
    const QString three = entries.join(u' ');
    TSyncWorker warmOne, warmThree;
    SyncOnce(warmOne, one);  // the key exchanges, outside the figures
    SyncOnce(warmThree, three);
    std::vector<double> times[2][2];  // [three][warm]
    for (int i = 0; i < runs; ++i) {
        for (const bool several : {false, true}) {
            const QString& entry = several ? three : one;
            FakeClock::FollowRealTime();
            TSyncWorker fresh;
            const TTimedSync cold = SyncOnce(fresh, entry);
            FakeClock::FollowRealTime();
            const TTimedSync warm = SyncOnce(several ? warmThree : warmOne, entry);
            if (!cold.Report.Synchronised() || !warm.Report.Synchronised() || (several && cold.Report.Agreed != 3))
                failed = true;
            times[several][0].push_back(cold.Microseconds / 1000);
            times[several][1].push_back(warm.Microseconds / 1000);
        }
    }
    for (const bool several : {false, true}) {
        for (const bool warm : {false, true})
            std::printf("click-to-set-nts-%s-%s-20 %.3f\n", warm ? "warm" : "cold", several ? "three" : "one",
                        Quantile(times[several][warm], 0.5));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    RequireTestNamespace(argv[0]);
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    Accuracy(runs);
    BrokenIPv6Cost(runs);
    SeveralServersCost(runs);
    return failed ? 1 : 0;
}

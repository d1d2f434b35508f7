// The SNTP exchange against chronyd on 127.0.0.1:123, next to the least a correct client must do
// with the same peer; and the work from a reply to a set clock and a status text. Runs inside the
// test wrapper's namespace (tools/bench.sh).
#include "ChronydServer.h"
#include "FakeClock.h"
#include "IdSNTP/IdSNTP.h"
#include "MainWindow/SyncReportText.h"
#include "Sync/RunSync.h"
#include "Platform/Controls/StatusBar.h"
#include "TestNamespace.h"
#include "TimeEach.h"

#include <QApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void ServerTime(benchmark::State& state)
{
    FakeClock::FollowRealTime();
    TIdSNTP sntp;
    sntp.SetHost("127.0.0.1");
    TimeEach(state, [&] { return sntp.ServerTime() != 0; });
}

// One persistent socket: send 48 bytes, poll, recvfrom, check the length and the Originate
// Timestamp. No name handling, no clock reading, no conversions.
void BareExchange(benchmark::State& state)
{
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(123);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::uint8_t request[48] = {0x1B};
    std::uint8_t reply[64];
    std::uint64_t counter = 0xE9AB123400000000ULL;
    TimeEach(state, [&] {
        ++counter;
        for (int i = 0; i < 8; ++i)
            request[40 + i] = static_cast<std::uint8_t>(counter >> (56 - 8 * i));
        sendto(socket, request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
        for (;;) {
            pollfd waiting{socket, POLLIN, 0};
            if (poll(&waiting, 1, 2000) <= 0)
                return false;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t size = recvfrom(socket, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (size == 48 && std::memcmp(reply + 24, request + 40, 8) == 0)
                return true;
        }
    });
    close(socket);
}

// From a reply in hand to a set clock and the status text, through the program's own steps (the
// client's reading of the reply, then the step SynchronizeClock takes), on the stand-in clock.
void ReplyToClock(benchmark::State& state)
{
    FakeClock::Reset();
    TStatusBar bar;
    const SntpPacket request = BuildSntpRequest({0xE9AB1234, 0});
    SntpPacket answer{};
    answer[0] = 0x1C;
    answer[1] = 1;
    WriteTimestamp(answer, SntpField::OriginateTimestamp, {0xE9AB1234, 0});
    WriteTimestamp(answer, SntpField::TransmitTimestamp, {0xE9AB1235, 0x40000000});
    const std::vector<std::uint8_t> datagram(answer.begin(), answer.end());
    TimeEach(state, [&] {
        SntpPacket reply{};
        if (ClassifySntpDatagram(datagram, request, reply) != TSntpDatagram::Reply)
            return false;
        const TTimeExchange exchange = ReadSntpReply(reply, FakeClock::Utc(), FakeClock::Utc());
        if (!exchange.GaveTime())
            return false;
        TSyncReport report;
        SetClockFromServer(exchange.ServerTimeUtc() - FakeClock::Utc(), {}, TStepBound::None, report);
        bar.SetSimpleText(SyncStatusText(report, {}));
        return report.Cause == TSyncCause::Synchronised;
    });
}

BENCHMARK(ServerTime)->Iterations(5000)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(BareExchange)->Iterations(5000)->Repetitions(5);
BENCHMARK(ReplyToClock)->Iterations(20000)->Repetitions(5);

}  // namespace

int main(int argc, char** argv)
{
    RequireTestNamespace(argv[0]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const ChronydServer server;
    if (!server.Ready()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.Problem()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Writes a configuration into a temporary directory, starts chronyd on it and polls until the
 * server really answers, all within the constructor. Each early return leaves ready_ false and a
 * reason in problem_. The address and ports are stored before the start because the two probes
 * read them. The destructor ends the process before the directory with its files goes.
 */
#include "ChronydServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <csignal>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <array>

ChronydServer::ChronydServer(const QString& extraConfig, bool keyExchange, const ChronydPlacement& placement)
{
    const QString chronyd = QStringLiteral(CHRONYD_PATH);
    if (!QFileInfo(chronyd).isExecutable()) {
        problem_ = "chronyd not found at '" + chronyd + "'; the README's test command installs it";
        return;
    }
    // inet_pton leaves the address in network order, so the probes copy address_ into s_addr
    // without htonl, while the ports do need htons.
    if (inet_pton(AF_INET, placement.Address.toLatin1().constData(), &address_) != 1) {
        problem_ = "not an IPv4 address: " + placement.Address;
        return;
    }
    ntpPort_ = placement.NtpPort;
    keyExchangePort_ = placement.KeyExchangePort;
    const QString config = directory_.filePath("chrony.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        problem_ = "cannot write " + config + ": " + file.errorString();
        return;
    }
    // With "local" chronyd serves time though it has no source of its own. Port 0 and the "/"
    // switch off its command sockets, so several servers do not collide there. The extra lines are
    // added after arg() has run, so a percent sign in them stays as written.
    file.write(QStringLiteral("local stratum 1\n"
                              "allow %2\n"
                              "bindaddress %3\n"
                              "port %4\n"
                              "cmdport 0\n"
                              "bindcmdaddress /\n"
                              "pidfile %1/chronyd.pid\n"
                              "driftfile %1/drift\n")
                       .arg(directory_.path(), placement.EveryAddress ? QStringLiteral("all") : QStringLiteral("127.0.0.1"),
                            placement.EveryAddress ? QStringLiteral("0.0.0.0") : placement.Address, QString::number(placement.NtpPort))
                       .toUtf8()
                   + extraConfig.toUtf8());
    // Closing flushes the text to disk before chronyd reads it.
    file.close();

    process_.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList preload;
    if (!placement.Preload.isEmpty())
        preload << placement.Preload;
    if (!placement.ClockShift.isEmpty()) {
        if (!QFileInfo::exists(QStringLiteral(FAKETIME_LIBRARY))) {
            problem_ = QStringLiteral("libfaketime not found at '%1'; the README's test command installs it").arg(FAKETIME_LIBRARY);
            return;
        }
        preload << QStringLiteral(FAKETIME_LIBRARY);
        environment.insert(QStringLiteral("FAKETIME"), placement.ClockShift);
        // chronyd times its own timers by the monotonic clock; only what it serves is to be shifted.
        environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    }
    // The loader takes the libraries in the order listed, so the caller's comes ahead of
    // libfaketime. With neither, LD_PRELOAD stays as inherited.
    if (!preload.isEmpty())
        environment.insert(QStringLiteral("LD_PRELOAD"), preload.join(u':'));
    process_.setProcessEnvironment(environment);
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });  // gone with a crashed test
    // -x: never touch the clock; -d: stay in the foreground; -u root: the namespace's root is us.
    process_.start(chronyd, {"-x", "-d", "-u", "root", "-f", config});
    if (!process_.waitForStarted(5000)) {
        problem_ = "chronyd did not start: " + process_.errorString();
        return;
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10'000 && process_.state() == QProcess::Running) {
        // A started process has not necessarily bound its sockets yet, so only an answer counts.
        // The key exchange port is probed only when asked for, as nothing need listen there
        // otherwise.
        if (Answers() && (!keyExchange || TakesConnections())) {
            ready_ = true;
            return;
        }
        QThread::msleep(100);
    }
    // Gives the last output a moment to arrive, so that chronyd's own message ends up in the
    // problem text.
    process_.waitForReadyRead(100);
    problem_ = "chronyd does not answer: " + QString::fromUtf8(process_.readAll());
}

ChronydServer::~ChronydServer()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        // Five seconds to end by itself, then a kill; the wait after it reaps the process before
        // process_ is destroyed.
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(1000);
    }
}

bool ChronydServer::Answers() const
{
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(ntpPort_));
    server.sin_addr.s_addr = address_;
    std::array<std::uint8_t, 48> request{};
    // 0x1B is 00 011 011 in binary: no leap warning, version 3, mode 3 (client).
    request[0] = 0x1B;
    request[47] = 1;  // a non-zero transmit time, as every real client sends
    sendto(probe, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
    pollfd waiting{probe, POLLIN, 0};
    // Any datagram counts, its content unread. A time-out (0) and an error (-1) both mean no
    // answer yet, and the constructor's loop tries again.
    const bool answered = poll(&waiting, 1, 200) > 0;
    close(probe);
    return answered;
}

bool ChronydServer::TakesConnections() const
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(keyExchangePort_));
    server.sin_addr.s_addr = address_;
    // On loopback a port nobody listens on refuses at once. Success shows a listening socket only;
    // no TLS handshake is attempted.
    const bool connected = connect(probe, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0;
    close(probe);
    return connected;
}

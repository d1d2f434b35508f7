/*
 * Brings up chronyd in steps that each depend on the last: the authority writes key and chain, the
 * configuration names those files, the server starts, and the constructor then blocks until a
 * trial key exchange succeeds. A step that fails ends the constructor early, leaving the reason
 * with the authority, the server or problem_, where Problem looks in that order. Forward stands
 * apart and relays single datagrams.
 */
#include "NtsChronyd.h"

#include "Nts/NtsKeyExchange.h"
#include "Platform/Net/TlsClient.h"

#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

NtsChronyd::NtsChronyd(const NtsCertificate& certificate, const QString& ntpServer, const ChronydPlacement& placement)
    : authority_(certificate), address_(placement.EveryAddress ? QStringLiteral("127.0.0.1") : placement.Address),
      keyExchangePort_(placement.KeyExchangePort)
{
    // server_ stays null on this path, which Ready and Problem allow for.
    if (!authority_.Ready())
        return;
    QString config = QStringLiteral("ntsserverkey %1\nntsservercert %2\nntsport %4\n"
                                    "ntsprocesses 0\nntsdumpdir %3\n")
                         .arg(authority_.KeyPath(), authority_.ChainPath(), authority_.Folder(),
                              QString::number(placement.KeyExchangePort));
    if (!ntpServer.isEmpty())
        config += QStringLiteral("ntsntpserver %1\n").arg(ntpServer);
    server_ = std::make_unique<ChronydServer>(config, true, placement);
    if (!server_->Ready())
        return;
    // Taking connections is not yet answering: chronyd may open its port before its keys are
    // ready. Ready once a whole key exchange (certificate unchecked) has agreed.
    QElapsedTimer waited;
    waited.start();
    while (!KeyExchangeAgrees()) {
        // Checked only after a failed attempt, and each attempt is given two seconds, so the wait
        // can run somewhat past ten.
        if (waited.elapsed() > 10'000) {
            problem_ = QStringLiteral("chronyd takes connections on port 4460 but no key exchange agrees");
            return;
        }
        QThread::msleep(100);
    }
}

bool NtsChronyd::KeyExchangeAgrees() const
{
    // An exception counts as not yet agreed, so the constructor tries again instead of giving up
    // at the first failed connection.
    try {
        TTlsClient tls;
        const TIdDeadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        TIdPeer peer;
        in_addr address{};
        inet_pton(AF_INET, address_.toLatin1().constData(), &address);
        std::memcpy(peer.Address.data(), &address, 4);  // IPv4: the first four bytes
        peer.Port = static_cast<std::uint16_t>(keyExchangePort_);
        tls.Connect({peer}, address_.toStdString(), NtsKe::Alpn, deadline);
        return ExchangeNtsKeRecords(tls, deadline).Outcome == TNtsKeOutcome::Agreed;
    } catch (const std::exception&) {
        return false;
    }
}

// chronyd stops before the authority's files and the bound bundle go (the members' order).
NtsChronyd::~NtsChronyd() = default;

TIdBytes NtsChronyd::Forward(const TIdBytes& request)
{
    const int relay = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(123);
    // Being static, it knows no placement: requests go to loopback port 123.
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(relay, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
    TIdBytes reply(4096);
    pollfd waiting{relay, POLLIN, 0};
    // A time-out gives -1, as a receive error does, and both end as an empty reply.
    const ssize_t length = poll(&waiting, 1, 1000) > 0 ? recv(relay, reply.data(), reply.size(), 0) : -1;
    close(relay);
    reply.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return reply;
}

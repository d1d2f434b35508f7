#include "NtsChronyd.h"

#include "Nts/NtsClient.h"
#include "Platform/Net/TlsClient.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool WriteFile(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// A day before now, in certtool's form: the tests move the program's clock back a little, and
// certificates made this second would not cover it.
QString DayAgo()
{
    return QDateTime::currentDateTimeUtc().addDays(-1).toString("yyyy-MM-dd hh:mm:ss UTC");
}

}  // namespace

bool NtsChronyd::Run(const QStringList& arguments)
{
    QProcess certtool;
    certtool.setProcessChannelMode(QProcess::MergedChannels);
    certtool.start(QStringLiteral("certtool"), arguments);
    if (!certtool.waitForFinished(30'000) || certtool.exitStatus() != QProcess::NormalExit || certtool.exitCode() != 0) {
        problem_ = "certtool " + arguments.join(' ') + " failed: " + certtool.errorString() + " "
            + QString::fromUtf8(certtool.readAll());
        return false;
    }
    return true;
}

// A self-signed authority: <name>.key and <name>.pem.
bool NtsChronyd::MakeAuthority(const QString& name)
{
    const QString key = directory_.filePath(name + ".key");
    const QString templ = directory_.filePath(name + ".template");
    return WriteFile(templ, QStringLiteral("cn = \"%1\"\nca\ncert_signing_key\nactivation_date = \"%2\"\nexpiration_days = 3650\n")
                                .arg(name, DayAgo()))
        && Run({"--generate-privkey", "--key-type=ecdsa", "--outfile", key})
        && Run({"--generate-self-signed", "--load-privkey", key, "--template", templ, "--outfile",
                directory_.filePath(name + ".pem")});
}

NtsChronyd::NtsChronyd(const NtsCertificate& certificate, const QString& ntpServer)
{
    if (!QFileInfo::exists(SystemBundle)) {
        problem_ = QStringLiteral("%1 is missing: install ca-certificates (the README's test command does)").arg(SystemBundle);
        return;
    }
    if (!directory_.isValid() || !MakeAuthority("authority") || !MakeAuthority("stranger"))
        return;

    QString serverTemplate = QStringLiteral("cn = \"%1\"\ntls_www_server\nsigning_key\nencryption_key\n").arg(certificate.DnsName);
    if (!certificate.DnsName.isEmpty())
        serverTemplate += QStringLiteral("dns_name = \"%1\"\n").arg(certificate.DnsName);
    if (!certificate.IpAddress.isEmpty())
        serverTemplate += QStringLiteral("ip_address = \"%1\"\n").arg(certificate.IpAddress);
    serverTemplate += QStringLiteral("activation_date = \"%1\"\n").arg(certificate.Activation.isEmpty() ? DayAgo() : certificate.Activation);
    serverTemplate += certificate.Expiration.isEmpty() ? QStringLiteral("expiration_days = 365\n")
                                                       : QStringLiteral("expiration_date = \"%1\"\n").arg(certificate.Expiration);
    const QString key = directory_.filePath("server.key");
    const QString cert = directory_.filePath("server.pem");
    if (!WriteFile(directory_.filePath("server.template"), serverTemplate)
        || !Run({"--generate-privkey", "--key-type=ecdsa", "--outfile", key})
        || !Run({"--generate-certificate", "--load-privkey", key, "--load-ca-certificate", directory_.filePath("authority.pem"),
                 "--load-ca-privkey", directory_.filePath("authority.key"), "--template",
                 directory_.filePath("server.template"), "--outfile", cert}))
        return;

    // This process's mount namespace is the test's own (netns-run): the bind ends with it.
    const QString trusted = directory_.filePath(certificate.TrustedIssuer ? "authority.pem" : "stranger.pem");
    if (mount(QFile::encodeName(trusted).constData(), SystemBundle, nullptr, MS_BIND, nullptr) != 0) {
        problem_ = QStringLiteral("cannot bind the test's authority over %1: %2").arg(SystemBundle, std::strerror(errno));
        return;
    }
    bound_ = true;

    QString config = QStringLiteral("ntsserverkey %1\nntsservercert %2\nntsport 4460\n"
                                    "ntsprocesses 0\nntsdumpdir %3\n")
                         .arg(key, cert, directory_.path());
    if (!ntpServer.isEmpty())
        config += QStringLiteral("ntsntpserver %1\n").arg(ntpServer);
    server_ = std::make_unique<ChronydServer>(config, true);
    if (!server_->Ready())
        return;
    // Taking connections is not yet answering: chronyd may open its port before its keys are
    // ready. Ready once a whole key exchange (certificate unchecked) has agreed.
    QElapsedTimer waited;
    waited.start();
    while (!KeyExchangeAgrees()) {
        if (waited.elapsed() > 10'000) {
            problem_ = QStringLiteral("chronyd takes connections on port 4460 but no key exchange agrees");
            return;
        }
        QThread::msleep(100);
    }
}

bool NtsChronyd::KeyExchangeAgrees()
{
    try {
        TTlsClient tls;
        const TIdDeadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        TIdPeer peer;
        peer.Address = {127, 0, 0, 1};  // IPv4: the first four bytes
        peer.Port = 4460;
        tls.Connect({peer}, "127.0.0.1", NtsKe::Alpn, deadline);
        return ExchangeNtsKeRecords(tls, deadline).Outcome == TNtsKeOutcome::Agreed;
    } catch (const std::exception&) {
        return false;
    }
}

NtsChronyd::~NtsChronyd()
{
    server_.reset();
    // Before the bundle it names goes with the folder: the next server binds its own.
    if (bound_)
        umount2(SystemBundle, MNT_DETACH);
}

TIdBytes NtsChronyd::Forward(const TIdBytes& request)
{
    const int relay = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(123);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(relay, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
    TIdBytes reply(4096);
    pollfd waiting{relay, POLLIN, 0};
    const ssize_t length = poll(&waiting, 1, 1000) > 0 ? recv(relay, reply.data(), reply.size(), 0) : -1;
    close(relay);
    reply.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return reply;
}

/*
 * Stands in for name resolution at two points: a temporary file mounted over the system's
 * resolv.conf, and a UDP server thread that builds DNS replies by hand. Run queues the datagrams
 * it receives and, once released_ is set, has AnswerTo turn the queue into replies. The thread
 * shares the address table with the test under lock_, while the flags and the query counter are
 * atomic. A failed set-up does not throw, so Ready must be checked before use.
 */
#include "NameService.h"

#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

LocalResolvConf::LocalResolvConf(const QByteArray& content)
{
    const QString source = directory_.filePath(QStringLiteral("resolv.conf"));
    QFile file(source);
    if (!directory_.isValid() || !file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        problem_ = QStringLiteral("cannot write ") + source;
        return;
    }
    // Closing flushes the buffered bytes, so readers through the mount see the whole content.
    file.close();
    // The real file is the mount point, whatever it is a link to (resolv.conf often is).
    const QString real = QFileInfo(QStringLiteral("/etc/resolv.conf")).canonicalFilePath();
    if (real.isEmpty()) {
        problem_ = QStringLiteral("this machine has no /etc/resolv.conf to stand in for");
        return;
    }
    if (mount(source.toLocal8Bit().constData(), real.toLocal8Bit().constData(), nullptr, MS_BIND, nullptr) != 0) {
        problem_ = QStringLiteral("cannot bind-mount over %1: %2").arg(real, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = real;
}

LocalResolvConf::~LocalResolvConf()
{
    // Only a mount that succeeded is undone. MNT_DETACH works even while a process still has the
    // file open, and this runs before directory_ deletes the source.
    if (!mounted_.isEmpty())
        umount2(mounted_.toLocal8Bit().constData(), MNT_DETACH);
}

namespace {

// The name a question asks about, in dotted form, and where the question ends; -1 when malformed.
std::pair<QString, int> QuestionName(const QByteArray& query)
{
    QStringList labels;
    int at = 12;
    while (at < query.size() && query[at] != 0) {
        const int length = static_cast<unsigned char>(query[at]);
        // Lengths above 63 are compression pointers or reserved forms, which are not followed
        // here.
        if (length > 63 || at + 1 + length > query.size())
            return {{}, -1};
        labels << QString::fromLatin1(query.mid(at + 1, length)).toLower();
        at += 1 + length;
    }
    return {labels.join('.'), at + 1};
}

void AppendRecord(QByteArray& answer, int type, const QByteArray& address)
{
    // The bytes C0 and 12 point back to the name at offset 12; then come the type, class 1 (IN), a
    // lifetime of 60 seconds and the address length, 4 or 16.
    const char head[] = {'\xC0', 12, 0, static_cast<char>(type), 0, 1, 0, 0, 0, 60, 0, static_cast<char>(address.size())};
    answer.append(head, sizeof head);
    answer.append(address);
}

}  // namespace

ScriptedNameServer::ScriptedNameServer(Start start) : released_(start == Start::Answering)
{
    const int handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(53);
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (handle < 0 || bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        if (handle >= 0)
            close(handle);
        return;
    }
    socket_ = handle;
    thread_ = std::thread([this] { Run(); });
}

ScriptedNameServer::~ScriptedNameServer()
{
    // The thread sees stop_ soon after its 5 ms poll; joining it before the close keeps it from
    // using a closed socket.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (socket_ >= 0)
        close(socket_);
}

void ScriptedNameServer::SetAddresses(const QString& name, const QStringList& addresses)
{
    const std::lock_guard guard(lock_);
    addresses_[name.toLower()] = addresses;
}

// The answer to one query: its question repeated, and a record for each address of the kind asked
// (A or AAAA); a name with none of that kind gets an answer with no record.
QByteArray ScriptedNameServer::AnswerTo(const QByteArray& query)
{
    if (query.size() < 12)
        return {};
    const auto [name, end] = QuestionName(query);
    if (end < 0 || end + 4 > query.size())
        return {};
    const int type = static_cast<unsigned char>(query[end]) << 8 | static_cast<unsigned char>(query[end + 1]);
    QStringList addresses{QStringLiteral("127.0.0.1")};
    {
        const std::lock_guard guard(lock_);
        addresses = addresses_.value(name, addresses);
    }
    QByteArray records;
    int count = 0;
    for (const QString& text : addresses) {
        const QByteArray latin = text.toLatin1();
        unsigned char bytes[16];
        if (type == 1 && inet_pton(AF_INET, latin.constData(), bytes) == 1)
            AppendRecord(records, 1, QByteArray(reinterpret_cast<const char*>(bytes), 4)), ++count;
        else if (type == 28 && inet_pton(AF_INET6, latin.constData(), bytes) == 1)
            AppendRecord(records, 28, QByteArray(reinterpret_cast<const char*>(bytes), 16)), ++count;
    }
    // Cutting after the question's type and class drops whatever followed, which the zeroed counts
    // below then match.
    QByteArray answer = query.left(end + 4);
    answer[2] = static_cast<char>(0x81);  // a response, recursion desired
    answer[3] = static_cast<char>(0x80);  // recursion available, no error
    answer[4] = 0, answer[5] = 1;         // one question
    answer[6] = 0, answer[7] = static_cast<char>(count);
    std::memset(answer.data() + 8, 0, 4);  // no authority, no additional records
    return answer + records;
}

void ScriptedNameServer::Run()
{
    struct Held {
        QByteArray query;
        sockaddr_in client;
    };
    std::vector<Held> held;
    char buffer[1500];
    while (!stop_) {
        if (released_) {
            for (const Held& q : held) {
                const QByteArray answer = AnswerTo(q.query);
                sendto(socket_, answer.constData(), static_cast<size_t>(answer.size()), 0,
                       reinterpret_cast<const sockaddr*>(&q.client), sizeof q.client);
            }
            held.clear();
        }
        pollfd waiting{socket_, POLLIN, 0};
        // The short wait bounds how long a release or stop goes unnoticed when no query arrives.
        if (poll(&waiting, 1, 5) <= 0)
            continue;
        Held query{};
        socklen_t length = sizeof query.client;
        const ssize_t size
            = recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&query.client), &length);
        if (size <= 0)
            continue;
        ++queries_;
        query.query = QByteArray(buffer, static_cast<int>(size));
        held.push_back(query);
    }
}

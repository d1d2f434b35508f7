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

LocalNameFiles::LocalNameFiles(const QByteArray& hosts, const QByteArray& resolvConf)
{
    if (!directory_.isValid()) {
        problem_ = QStringLiteral("no temporary folder");
        return;
    }
    if (Replace(QStringLiteral("/etc/hosts"), hosts) && !resolvConf.isEmpty())
        Replace(QStringLiteral("/etc/resolv.conf"), resolvConf);
}

LocalNameFiles::~LocalNameFiles()
{
    for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it)
        umount2(it->toLocal8Bit().constData(), MNT_DETACH);
}

bool LocalNameFiles::Replace(const QString& target, const QByteArray& content)
{
    const QString source = directory_.filePath(QFileInfo(target).fileName());
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        problem_ = QStringLiteral("cannot write ") + source;
        return false;
    }
    file.close();
    // The real file is the mount point, whatever it is a link to (resolv.conf often is).
    const QString real = QFileInfo(target).canonicalFilePath();
    if (mount(source.toLocal8Bit().constData(), real.toLocal8Bit().constData(), nullptr, MS_BIND, nullptr) != 0) {
        problem_ = QStringLiteral("cannot bind-mount over %1: %2").arg(real, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    mounted_.push_back(real);
    return true;
}

namespace {

// The answer to one query: its question repeated, and one A record of 127.0.0.1 for an A query.
QByteArray AnswerTo(const QByteArray& query)
{
    if (query.size() < 12)
        return {};
    // The question: a name of labels, then its type and class.
    int end = 12;
    while (end < query.size() && query[end] != 0)
        end += 1 + static_cast<unsigned char>(query[end]);
    end += 1;
    if (end + 4 > query.size())
        return {};
    const int type = static_cast<unsigned char>(query[end]) << 8 | static_cast<unsigned char>(query[end + 1]);
    const bool a = type == 1;
    QByteArray answer = query.left(end + 4);
    answer[2] = static_cast<char>(0x81);  // a response, recursion desired
    answer[3] = static_cast<char>(0x80);  // recursion available, no error
    answer[4] = 0, answer[5] = 1;         // one question
    answer[6] = 0, answer[7] = a ? 1 : 0;  // the answers
    std::memset(answer.data() + 8, 0, 4);  // no authority, no additional records
    if (a) {
        const char record[] = {'\xC0', 12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 127, 0, 0, 1};
        answer.append(record, sizeof record);
    }
    return answer;
}

}  // namespace

ScriptedNameServer::ScriptedNameServer()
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
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (socket_ >= 0)
        close(socket_);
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

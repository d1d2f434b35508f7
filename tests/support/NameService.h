// The name service as the test arranges it, inside the test's own mount namespace (netns-run gives
// every test program one): files of the test's own bind-mounted over /etc/hosts and
// /etc/resolv.conf, and a name server of its own on 127.0.0.1:53. The machine's files are never
// touched; the mounts go with the namespace, or earlier with the object.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

class LocalNameFiles {
public:
    // `hosts` replaces /etc/hosts; `resolvConf`, when not empty, replaces /etc/resolv.conf.
    explicit LocalNameFiles(const QByteArray& hosts, const QByteArray& resolvConf = {});
    ~LocalNameFiles();
    LocalNameFiles(const LocalNameFiles&) = delete;
    LocalNameFiles& operator=(const LocalNameFiles&) = delete;

    bool Ready() const { return problem_.isEmpty(); }
    QString Problem() const { return problem_; }

private:
    bool Replace(const QString& target, const QByteArray& content);

    QTemporaryDir directory_;
    std::vector<QString> mounted_;
    QString problem_;
};

// A name server on 127.0.0.1:53 that answers every A query with 127.0.0.1 and every other query
// with no record, but only once released; until then it holds the queries. Never released, it is
// a name server that never answers.
class ScriptedNameServer {
public:
    ScriptedNameServer();
    ~ScriptedNameServer();
    ScriptedNameServer(const ScriptedNameServer&) = delete;
    ScriptedNameServer& operator=(const ScriptedNameServer&) = delete;

    bool Ready() const { return socket_ >= 0; }
    // Answers the queries held so far and every later one.
    void Release() { released_ = true; }
    // Queries received, repeats included.
    int QueryCount() const { return queries_; }

private:
    void Run();

    int socket_ = -1;
    std::atomic<bool> released_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> queries_{0};
    std::thread thread_;
};

// A resolv.conf naming only that server, with the resolver's shortest waits (one second, one try)
// so that a silent server costs a test one second instead of ten.
inline const QByteArray LocalResolvConf = "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n";

// The name service as the test arranges it, inside the test's own mount namespace (netns-run gives
// every test program one): a resolv.conf of the test's own bind-mounted over /etc/resolv.conf, and
// a name server of its own on 127.0.0.1:53. The machine's files are never touched; the mount goes
// with the namespace, or earlier with the object. Names come from the name server only, so that
// the test needs no /etc/hosts (a minimal Debian has none).
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>

class LocalResolvConf {
public:
    explicit LocalResolvConf(const QByteArray& content);
    ~LocalResolvConf();
    LocalResolvConf(const LocalResolvConf&) = delete;
    LocalResolvConf& operator=(const LocalResolvConf&) = delete;

    bool Ready() const { return problem_.isEmpty(); }
    QString Problem() const { return problem_; }

private:
    QTemporaryDir directory_;
    QString mounted_;
    QString problem_;
};

// A resolv.conf naming only the test's name server. Quick: the resolver's shortest waits (one
// second, one try), so that a silent server costs a test one second. Default: the resolver's own
// limits (five seconds, twice), as on a user's machine.
inline const QByteArray QuickLocalResolvConf = "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n";
inline const QByteArray DefaultLocalResolvConf = "nameserver 127.0.0.1\n";

// A name server on 127.0.0.1:53. Each name has the addresses the test gives it (IPv4 and IPv6
// literals); any other name has 127.0.0.1 alone. It answers only once released; until then it holds
// the queries, and never released it is a name server that never answers.
class ScriptedNameServer {
public:
    enum class Start { Answering, Holding };
    explicit ScriptedNameServer(Start start = Start::Answering);
    ~ScriptedNameServer();
    ScriptedNameServer(const ScriptedNameServer&) = delete;
    ScriptedNameServer& operator=(const ScriptedNameServer&) = delete;

    bool Ready() const { return socket_ >= 0; }
    void SetAddresses(const QString& name, const QStringList& addresses);
    // Answers the queries held so far and every later one.
    void Release() { released_ = true; }
    // Queries received, repeats included.
    int QueryCount() const { return queries_; }

private:
    void Run();
    QByteArray AnswerTo(const QByteArray& query);

    int socket_ = -1;
    std::atomic<bool> released_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> queries_{0};
    std::mutex lock_;
    QMap<QString, QStringList> addresses_;
    std::thread thread_;
};

// The name service a test answers itself, whole: the quick resolv.conf and a name server that
// answers at once.
class TestNames {
public:
    TestNames() : resolvConf_(QuickLocalResolvConf) {}
    // Empty once both are up; otherwise why not.
    QString Problem() const
    {
        if (!resolvConf_.Ready())
            return resolvConf_.Problem();
        return server_.Ready() ? QString() : QStringLiteral("the name server cannot listen on 127.0.0.1:53");
    }
    void SetAddresses(const QString& name, const QStringList& addresses) { server_.SetAddresses(name, addresses); }

private:
    LocalResolvConf resolvConf_;
    ScriptedNameServer server_;
};

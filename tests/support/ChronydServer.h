// A real chronyd serving time on 127.0.0.1:123 (or another loopback address) inside the test's
// namespace. It runs with -x, so it
// never touches a clock; it serves its own reading of the system clock as a stratum-1 server.
#pragma once

#include <QProcess>

#include <netinet/in.h>
#include <QTemporaryDir>

// Where and how chronyd runs, beyond the tests' 127.0.0.1 alone.
struct ChronydPlacement {
    bool EveryAddress = false;  // serves on every address of the namespace, to anyone
    QString Preload;            // a library loaded into it ahead of the others (LD_PRELOAD)
    // The address it serves on, NTP and the NTS key exchange alike: any of 127.0.0.0/8, so that
    // several servers each have their own.
    QString Address = QStringLiteral("127.0.0.1");
    // Its ports, NTP's and the NTS key exchange's, for several servers on one address.
    int NtpPort = 123;
    int KeyExchangePort = 4460;
    // A clock that reads this far from the machine's ("+1h", "-400d"; empty: the machine's own),
    // through libfaketime preloaded into this chronyd alone. Its monotonic clock stays real.
    QString ClockShift;
};

class ChronydServer {
public:
    // `extraConfig`: lines added to the configuration. With `keyExchange`, ready only once the NTS
    // key exchange also takes connections on port 4460.
    explicit ChronydServer(const QString& extraConfig = {}, bool keyExchange = false, const ChronydPlacement& placement = {});
    ~ChronydServer();

    // True once it answers SNTP requests; otherwise Problem() says why.
    bool Ready() const { return ready_; }
    QString Problem() const { return problem_; }

private:
    bool Answers() const;
    bool TakesConnections() const;

    QTemporaryDir directory_;
    in_addr_t address_ = 0;  // network order
    int ntpPort_ = 123;
    int keyExchangePort_ = 4460;
    QProcess process_;
    bool ready_ = false;
    QString problem_;
};

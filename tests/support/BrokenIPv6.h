// A network whose IPv6 is configured but goes nowhere, inside the test's own namespace: a global
// address (no duplicate detection, so that it serves at once) and the IPv6 default route, both on
// the loopback device, which hands whatever is routed into it back to this host, where nobody
// takes a packet for another address (a host does not forward). Packets to DeadAddress leave
// without an error and vanish, and a connection to it waits for an answer that never comes, as on
// a hotel or office network with a broken IPv6 uplink. (A TUN device nobody reads would do the
// same, but needs /dev/net/tun, which a container may not have.) The name server of the test's
// own (NameService.h) gives Name that dead address first and 127.0.0.1 second; an empty gai.conf
// bound over the machine's keeps the resolver's default order (RFC 6724, IPv6 first) whatever the
// machine's says. Needs the namespace's CAP_NET_ADMIN (netns-run gives it) and `ip`.
#pragma once

#include "NameService.h"

#include <QString>
#include <QTemporaryDir>

class BrokenIPv6 {
public:
    static constexpr const char* Name = "broken.test";
    static constexpr const char* DeadAddress = "3fff:0:0:2::1";

    BrokenIPv6();
    ~BrokenIPv6();
    BrokenIPv6(const BrokenIPv6&) = delete;
    BrokenIPv6& operator=(const BrokenIPv6&) = delete;

    // Empty once the device, the name service and the order are as above; otherwise why not.
    const QString& Problem() const { return problem_; }
    TestNames& Names() { return names_; }

private:
    bool Run(const QStringList& arguments);

    bool routed_ = false;
    QTemporaryDir directory_;
    bool gaiBound_ = false;
    TestNames names_;
    QString problem_;
};

// Stands in for the network component pack's UDP client component: datagrams to and from the
// host and port it is set to.
#pragma once

#include "Platform/Net/IdUDPBase.h"

#include <QString>

#include <vector>

class TIdUDPClient : public TIdUDPBase {
    Q_OBJECT
    Q_PROPERTY(QString Host READ Host WRITE SetHost)
    Q_PROPERTY(int Port READ Port WRITE SetPort)

public:
    explicit TIdUDPClient(QObject* owner = nullptr);

    QString Host() const { return host_; }
    void SetHost(const QString& host) { host_ = host; }

    int Port() const { return port_; }
    void SetPort(int port) { port_ = port; }

protected:
    // Host's addresses with Port, in the order an exchange tries them (AttemptOrder), resolved
    // afresh at every call (TIdStack::Resolve, without a cache). Throws the lookup's
    // EIdSocketError, or EINVAL's for a port outside 1 to 65535, before any socket is made.
    std::vector<TIdPeer> Addresses() const { return AddressesOf(host_, port_); }
    // The same for another host and port.
    std::vector<TIdPeer> AddressesOf(const QString& host, int port) const;

private:
    QString host_;
    int port_ = 0;
};

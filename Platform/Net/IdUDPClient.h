// Stands in for the network component pack's UDP client component: datagrams to and from the
// host and port it is set to.
#pragma once

#include "Platform/Net/IdUDPBase.h"

#include <QString>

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

    // One datagram to Host:Port as they stand now. Host is resolved afresh at every send
    // (TIdStack::Resolve); the first of its addresses that takes the datagram is used, in the
    // resolver's order: on a send error the next is tried, and the last error is thrown when none
    // takes it.
    void SendBuffer(const TIdBytes& bytes);

    // One datagram from the address and port of the last send, waiting at most until the deadline.
    std::optional<TIdBytes> ReceiveBuffer(TIdDeadline deadline);

    // Where the last send went.
    const TIdPeer& LastPeer() const { return lastPeer_; }

    using TIdUDPBase::DiscardPending;

private:
    QString host_;
    int port_ = 0;
    TIdPeer lastPeer_;
};

/*
 * Pairs each accepted client with an upstream socket of its own and copies bytes both ways through
 * signal handlers, so nothing moves unless the event loop runs. When either side disconnects, the
 * other is told to disconnect too.
 */
#include "KeyExchangeRelay.h"

#include <QTcpSocket>

KeyExchangeRelay::KeyExchangeRelay(quint16 port, const QString& address) : address_(address)
{
    connect(&server_, &QTcpServer::newConnection, this, &KeyExchangeRelay::Relay);
    server_.listen(address_, port);
}

void KeyExchangeRelay::Relay()
{
    while (QTcpSocket* client = server_.nextPendingConnection()) {
        // Counted on acceptance, before the upstream connection is known to succeed.
        ++connections_;
        // A child of the client, so the client's deleteLater frees both sockets.
        auto* upstream = new QTcpSocket(client);
        // Bytes that arrive before the upstream connection is made wait in the client's buffer.
        connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] {
            if (upstream->state() == QAbstractSocket::ConnectedState)
                upstream->write(client->readAll());
        });
        connect(upstream, &QTcpSocket::connected, client, [client, upstream] { upstream->write(client->readAll()); });
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        upstream->connectToHost(address_, 4460);
    }
}

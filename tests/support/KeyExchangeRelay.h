// A TCP relay of the test's own on 127.0.0.1:4461 (or another address and port) in front of the
// key-exchange port 4460 of the same address, which counts the connections it passes on: how a test sees whether a synchronisation made a key
// exchange. It runs on the test's event loop (which a test waiting for a synchronisation runs).
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

class KeyExchangeRelay : public QObject {
public:
    static constexpr quint16 Port = 4461;

    explicit KeyExchangeRelay(quint16 port = Port, const QString& address = QStringLiteral("127.0.0.1"));
    bool Ready() const { return server_.isListening(); }
    int Connections() const { return connections_; }

private:
    void Relay();

    QTcpServer server_;
    QHostAddress address_;
    int connections_ = 0;
};

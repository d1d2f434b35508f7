// Stands in for the network component pack's UDP base component: datagram sockets over POSIX
// sockets, one per address family, each created by the first send to that family and kept for the
// component's life.
#pragma once

#include "Platform/Net/IdPeer.h"
#include "Platform/Net/SocketWait.h"
#include "Platform/System/AbortSignal.h"
#include "Platform/System/UtcTime.h"
#include "Platform/Net/IdBytes.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// A datagram an exchange received from an address it asked.
struct TIdDatagram {
    std::size_t Attempt = 0;  // whose request's address sent it, counted from 0
    TIdBytes Bytes;           // at most BufferSize of them
    std::size_t Length = 0;   // the datagram's own length: more than Bytes.size() when it was cut
    TUtcTime Received{};      // this clock's reading right after it came (RFC 5905's T4)
};

// What an exchange with several addresses asks of its user: a request for each address, built the
// moment before it is sent, and a judgement on each datagram from an address asked.
class TIdRequester {
public:
    virtual ~TIdRequester() = default;
    // The request for the `attempt`-th address; none to ask no further address.
    virtual std::optional<TIdBytes> Request(std::size_t attempt) = 0;
    // True when the datagram answers its attempt's request, and so ends the exchange.
    virtual bool Answers(const TIdDatagram& datagram) = 0;
};

class TIdUDPBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active)
    Q_PROPERTY(bool BroadcastEnabled READ BroadcastEnabled)
    Q_PROPERTY(int BufferSize READ BufferSize WRITE SetBufferSize)
    Q_PROPERTY(int ReceiveTimeout READ ReceiveTimeout WRITE SetReceiveTimeout)

public:
    static constexpr int DefaultBufferSize = 8192;
    static constexpr int NoReceiveTimeout = -1;  // wait for as long as it takes

    explicit TIdUDPBase(QObject* owner = nullptr);
    ~TIdUDPBase() override;

    // True once a socket exists.
    bool Active() const { return socket4_ >= 0 || socket6_ >= 0; }
    // Nothing here broadcasts: the option is switched off on every socket.
    bool BroadcastEnabled() const { return false; }

    // The largest datagram a receive accepts, in bytes.
    int BufferSize() const { return bufferSize_; }
    void SetBufferSize(int size) { bufferSize_ = size < 0 ? 0 : size; }

    // Milliseconds, zero or negative for none: the wait the component asks of its receives. The
    // base keeps the value for its users; its own exchange waits until the deadline it is given.
    int ReceiveTimeout() const { return receiveTimeout_; }
    void SetReceiveTimeout(int timeout) { receiveTimeout_ = timeout; }

    // The signal that ends the component's waits (its name lookups and exchanges) early with
    // EAbort; none by default. The component does not own it.
    const TAbortSignal* AbortSignal() const { return abort_; }
    void SetAbortSignal(const TAbortSignal* signal) { abort_ = signal; }

protected:
    // One exchange with `addresses` (AttemptOrder's order), tried as Happy Eyeballs has it for
    // datagrams: a request to the first; when no datagram has ended the exchange AttemptDelay
    // later, or at once when the send failed, one to the next, and so on, all within the one wait
    // until `deadline`, both families' sockets waited on together. Datagrams already waiting are
    // dropped before the first send, and datagrams from an address not asked when they come. True
    // when the requester's Answers ended the exchange, false at the deadline. Throws the last send's
    // error when no request went out (EIdInvalidSocket, EIdSocketError, EIdNotAllBytesSent),
    // EIdSocketError on a receive error, EAbort once the abort signal is raised, and whatever the
    // requester throws.
    bool ExchangeWith(const std::vector<TIdPeer>& addresses, TIdRequester& requester, TIdDeadline deadline);

private:
    // Sends the bytes as one datagram, creating the family's socket first if there is none.
    void SendTo(const TIdPeer& peer, const TIdBytes& bytes);
    // Drops the datagrams already waiting on the sockets.
    void DiscardPending();
    // Hands each datagram waiting on `handle` from an address asked to the requester: true once
    // one ends the exchange.
    // `asked` holds each attempt's address, none where its send failed.
    bool Deliver(int handle, const std::vector<std::optional<TIdPeer>>& asked, TIdRequester& requester, TIdBytes& buffer);

    int& SocketFor(TIdPeer::TFamily family) { return family == TIdPeer::TFamily::IPv4 ? socket4_ : socket6_; }

    int socket4_ = -1;
    int socket6_ = -1;
    int bufferSize_ = DefaultBufferSize;
    int receiveTimeout_ = NoReceiveTimeout;
    const TAbortSignal* abort_ = nullptr;
};

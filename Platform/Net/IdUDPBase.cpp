#include "Platform/Net/IdUDPBase.h"

#include "Platform/Net/IdException.h"
#include "Platform/Net/IdStack.h"
#include "Platform/System/AbortSignal.h"
#include "Platform/System/LastError.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Enough to empty a socket's queue in practice; a flood that outpaces it leaves datagrams that
// the caller's own checks reject anyway, and the send is not held up.
constexpr int MaxDiscardedDatagrams = 1024;

EIdSocketError SocketError(int code)
{
    return {code, SysErrorMessage(static_cast<DWORD>(code))};
}

// Either kind of socket address, as the calls take it.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }
};

SocketAddress ToSockaddr(const TIdPeer& peer)
{
    SocketAddress result;
    if (peer.Family == TIdPeer::TFamily::IPv4) {
        auto* address = reinterpret_cast<sockaddr_in*>(&result.storage);
        address->sin_family = AF_INET;
        std::memcpy(&address->sin_addr, peer.Address.data(), 4);
        address->sin_port = htons(peer.Port);
        result.length = sizeof(sockaddr_in);
    } else {
        auto* address = reinterpret_cast<sockaddr_in6*>(&result.storage);
        address->sin6_family = AF_INET6;
        std::memcpy(&address->sin6_addr, peer.Address.data(), 16);
        address->sin6_scope_id = peer.ScopeId;
        address->sin6_port = htons(peer.Port);
        result.length = sizeof(sockaddr_in6);
    }
    return result;
}

// The sender of a datagram, compared by address and port; nullopt for another family.
std::optional<TIdPeer> FromSockaddr(const SocketAddress& source)
{
    TIdPeer peer;
    if (source.storage.ss_family == AF_INET) {
        const auto* address = reinterpret_cast<const sockaddr_in*>(&source.storage);
        std::memcpy(peer.Address.data(), &address->sin_addr, 4);
        peer.Port = ntohs(address->sin_port);
        return peer;
    }
    if (source.storage.ss_family == AF_INET6) {
        const auto* address = reinterpret_cast<const sockaddr_in6*>(&source.storage);
        peer.Family = TIdPeer::TFamily::IPv6;
        std::memcpy(peer.Address.data(), &address->sin6_addr, 16);
        peer.ScopeId = address->sin6_scope_id;
        peer.Port = ntohs(address->sin6_port);
        return peer;
    }
    return std::nullopt;
}

bool SameSender(const TIdPeer& from, const TIdPeer& peer)
{
    // A link-local sender carries its interface; a peer named without one matches any interface.
    return from.Family == peer.Family && from.Address == peer.Address && from.Port == peer.Port
        && (peer.ScopeId == 0 || from.ScopeId == peer.ScopeId);
}

int MillisecondsUntil(TIdDeadline deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1'000'000'000));
}

void CloseSocket(int handle)
{
    if (handle >= 0) {
        shutdown(handle, SHUT_WR);
        close(handle);
    }
}

}  // namespace

TIdUDPBase::TIdUDPBase(QObject* owner) : QObject(owner)
{
    TIdStack::Acquire();
}

TIdUDPBase::~TIdUDPBase()
{
    CloseSocket(socket4_);
    CloseSocket(socket6_);
    TIdStack::Release();
}

void TIdUDPBase::SendTo(const TIdPeer& peer, const TIdBytes& bytes)
{
    int& handle = SocketFor(peer.Family);
    if (handle < 0) {
        const bool v4 = peer.Family == TIdPeer::TFamily::IPv4;
        const int created = socket(v4 ? AF_INET : AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        if (created < 0)
            throw EIdInvalidSocket();
        const int off = 0;
        setsockopt(created, SOL_SOCKET, SO_BROADCAST, &off, sizeof off);
        if (!v4) {
            // IPv4 goes through its own socket, never as a mapped address through this one.
            const int on = 1;
            setsockopt(created, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        }
        handle = created;
    }
    const SocketAddress address = ToSockaddr(peer);
    const ssize_t sent = sendto(handle, bytes.data(), bytes.size(), 0, address.get(), address.length);
    if (sent < 0)
        throw SocketError(errno);
    if (static_cast<std::size_t>(sent) != bytes.size())
        throw EIdNotAllBytesSent();
}

std::optional<TIdBytes> TIdUDPBase::ReceiveFrom(const TIdPeer& peer, TIdDeadline deadline)
{
    const int handle = SocketFor(peer.Family);
    if (handle < 0)
        return std::nullopt;
    const bool unbounded = deadline == TIdDeadline::max();
    // One buffer for the whole wait: a flood of foreign datagrams costs no allocation each.
    TIdBytes buffer(static_cast<std::size_t>(bufferSize_));
    for (;;) {
        pollfd waits[2] = {{handle, POLLIN, 0}, {AbortHandleOf(abort_), POLLIN, 0}};
        const int ready = poll(waits, 2, unbounded ? -1 : MillisecondsUntil(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw SocketError(errno);
        }
        if (waits[1].revents != 0)
            throw EAbort();
        if (ready == 0)
            return std::nullopt;

        SocketAddress source;
        source.length = sizeof source.storage;
        // MSG_TRUNC makes the call return the datagram's real length, so an over-long one is seen.
        const ssize_t length
            = recvfrom(handle, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT, source.get(), &source.length);
        if (length < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            throw SocketError(errno);
        }
        const std::optional<TIdPeer> from = FromSockaddr(source);
        if (!from || !SameSender(*from, peer))
            continue;
        if (static_cast<std::size_t>(length) > buffer.size())
            throw MessageTooLongError();
        buffer.resize(static_cast<std::size_t>(length));
        return buffer;
    }
}

void TIdUDPBase::DiscardPending()
{
    for (const int handle : {socket4_, socket6_}) {
        if (handle < 0)
            continue;
        std::uint8_t scratch;
        for (int i = 0; i < MaxDiscardedDatagrams; ++i) {
            if (recv(handle, &scratch, sizeof scratch, MSG_DONTWAIT | MSG_TRUNC) < 0 && errno != EINTR)
                break;
        }
    }
}

#include "Platform/Net/IdUDPBase.h"

#include "Platform/Net/IdException.h"
#include "Platform/Net/IdStack.h"
#include "Platform/System/LastError.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Enough to empty a socket's queue in practice; a flood that outpaces it leaves datagrams that
// the caller's own checks reject anyway, and the send is not held up.
constexpr int MaxDiscardedDatagrams = 1024;

EIdSocketError SocketError(int code)
{
    return {code, SysErrorMessage(static_cast<DWORD>(code))};
}

sockaddr_in ToSockaddr(const TIdPeer& peer)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(peer.Address);
    address.sin_port = htons(peer.Port);
    return address;
}

int MillisecondsUntil(TIdDeadline deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1'000'000'000));
}

}  // namespace

TIdUDPBase::TIdUDPBase(QObject* owner) : QObject(owner)
{
    TIdStack::Acquire();
}

TIdUDPBase::~TIdUDPBase()
{
    if (socket_ >= 0) {
        shutdown(socket_, SHUT_WR);
        close(socket_);
    }
    TIdStack::Release();
}

void TIdUDPBase::AllocateSocket()
{
    const int handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (handle < 0)
        throw EIdInvalidSocket();
    const int off = 0;
    setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &off, sizeof off);
    socket_ = handle;
}

void TIdUDPBase::SendTo(const TIdPeer& peer, const TIdBytes& bytes)
{
    if (socket_ < 0)
        AllocateSocket();
    const sockaddr_in address = ToSockaddr(peer);
    const ssize_t sent
        = sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent < 0)
        throw SocketError(errno);
    if (static_cast<std::size_t>(sent) != bytes.size())
        throw EIdNotAllBytesSent();
}

std::optional<TIdBytes> TIdUDPBase::ReceiveFrom(const TIdPeer& peer, TIdDeadline deadline)
{
    if (socket_ < 0)
        return std::nullopt;
    const bool unbounded = deadline == TIdDeadline::max();
    // One buffer for the whole wait: a flood of foreign datagrams costs no allocation each.
    TIdBytes buffer(static_cast<std::size_t>(bufferSize_));
    for (;;) {
        pollfd waiting{socket_, POLLIN, 0};
        const int ready = poll(&waiting, 1, unbounded ? -1 : MillisecondsUntil(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw SocketError(errno);
        }
        if (ready == 0)
            return std::nullopt;

        sockaddr_in source{};
        socklen_t sourceLength = sizeof source;
        // MSG_TRUNC makes the call return the datagram's real length, so an over-long one is seen.
        const ssize_t length = recvfrom(socket_, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&source), &sourceLength);
        if (length < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            throw SocketError(errno);
        }
        const TIdPeer from{ntohl(source.sin_addr.s_addr), ntohs(source.sin_port)};
        if (source.sin_family != AF_INET || !(from == peer))
            continue;
        if (static_cast<std::size_t>(length) > buffer.size())
            throw EIdSocketError(Id_WSAEMSGSIZE, "Message too long.");
        buffer.resize(static_cast<std::size_t>(length));
        return buffer;
    }
}

void TIdUDPBase::DiscardPending()
{
    if (socket_ < 0)
        return;
    std::uint8_t scratch;
    for (int i = 0; i < MaxDiscardedDatagrams; ++i) {
        if (recv(socket_, &scratch, sizeof scratch, MSG_DONTWAIT | MSG_TRUNC) < 0 && errno != EINTR)
            return;
    }
}

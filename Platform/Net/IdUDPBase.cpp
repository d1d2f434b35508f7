#include "Platform/Net/IdUDPBase.h"

#include "Platform/Net/AttemptOrder.h"
#include "Platform/Net/IdException.h"
#include "Platform/Net/SocketAddress.h"
#include "Platform/Net/SocketWait.h"
#include "Platform/System/AbortSignal.h"
#include "Platform/System/LastError.h"
#include "Platform/System/ClockSeam.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

namespace {

// Enough to empty a socket's queue in practice; a flood that outpaces it leaves datagrams that
// the caller's own checks reject anyway, and the send is not held up.
constexpr int MaxDiscardedDatagrams = 1024;

EIdSocketError SocketError(int code)
{
    return {code, SysErrorMessage(static_cast<DWORD>(code))};
}

bool SameSender(const TIdPeer& from, const TIdPeer& peer)
{
    // A link-local sender carries its interface; a peer named without one matches any interface.
    return from.Family == peer.Family && from.Address == peer.Address && from.Port == peer.Port
        && (peer.ScopeId == 0 || from.ScopeId == peer.ScopeId);
}

void CloseSocket(int handle)
{
    if (handle >= 0) {
        shutdown(handle, SHUT_WR);
        close(handle);
    }
}

}  // namespace

TIdUDPBase::TIdUDPBase(QObject* owner) : QObject(owner) {}

TIdUDPBase::~TIdUDPBase()
{
    CloseSocket(socket4_);
    CloseSocket(socket6_);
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

bool TIdUDPBase::ExchangeWith(const std::vector<TIdPeer>& addresses, TIdRequester& requester, TIdDeadline deadline)
{
    using Clock = std::chrono::steady_clock;
    // Whatever waits on the sockets now answers an earlier exchange.
    DiscardPending();
    std::vector<std::optional<TIdPeer>> asked;
    std::exception_ptr sendError;
    bool sent = false;
    bool sending = true;
    Clock::time_point nextSend = Clock::now();
    // One buffer for the whole wait: a flood of foreign datagrams costs no allocation each.
    TIdBytes buffer(static_cast<std::size_t>(bufferSize_));
    for (;;) {
        sending = sending && asked.size() < addresses.size();
        const Clock::time_point now = Clock::now();
        if (sending && now >= nextSend && now < deadline) {
            const std::optional<TIdBytes> request = requester.Request(asked.size());
            if (!request) {
                sending = false;
                continue;
            }
            const TIdPeer& peer = addresses[asked.size()];
            try {
                SendTo(peer, *request);
                asked.emplace_back(peer);
                sent = true;
                nextSend = now + AttemptDelay;
            } catch (const EIdException&) {
                // Only a send can tell that an address is unreachable (an unconnected socket hears
                // of no ICMP): the next address at once.
                asked.emplace_back();
                sendError = std::current_exception();
            }
            continue;
        }
        if (!sent && !sending) {
            if (sendError)
                std::rethrow_exception(sendError);
            return false;  // nothing asked at all
        }
        if (now >= deadline)
            return false;

        pollfd waits[2] = {{socket4_, POLLIN, 0}, {socket6_, POLLIN, 0}};
        PollSockets(waits, sending ? std::min(deadline, nextSend) : deadline, abort_);
        for (const pollfd& wait : waits) {
            if (wait.revents != 0 && Deliver(wait.fd, asked, requester, buffer))
                return true;
        }
    }
}

bool TIdUDPBase::Deliver(int handle, const std::vector<std::optional<TIdPeer>>& asked, TIdRequester& requester, TIdBytes& buffer)
{
    for (;;) {
        SocketAddress source;
        source.length = sizeof source.storage;
        // MSG_TRUNC makes the call return the datagram's real length, so an over-long one is seen.
        const ssize_t length
            = recvfrom(handle, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT, source.get(), &source.length);
        if (length < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return false;
            throw SocketError(errno);
        }
        // T4 before anything else is done with the datagram.
        const TUtcTime received = ReadUtcClock();
        const std::optional<TIdPeer> from = FromSockaddr(source);
        if (!from)
            continue;
        const auto attempt = std::find_if(asked.begin(), asked.end(), [&](const std::optional<TIdPeer>& peer) {
            return peer && SameSender(*from, *peer);
        });
        if (attempt == asked.end())
            continue;  // from an address not asked: a late or forged datagram
        TIdDatagram datagram;
        datagram.Attempt = static_cast<std::size_t>(attempt - asked.begin());
        datagram.Length = static_cast<std::size_t>(length);
        datagram.Bytes.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(std::min(datagram.Length, buffer.size())));
        datagram.Received = received;
        if (requester.Answers(datagram))
            return true;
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

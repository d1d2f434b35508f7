#include "Platform/Net/SocketAddress.h"

#include "Platform/Net/IdException.h"
#include "Platform/System/LastError.h"

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

int MillisecondsUntil(TIdDeadline deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1'000'000'000));
}

bool WaitForSocket(int handle, short events, TIdDeadline deadline, const TAbortSignal* abort)
{
    for (;;) {
        pollfd waits[2] = {{handle, events, 0}, {AbortHandleOf(abort), POLLIN, 0}};
        const int ready = poll(waits, 2, deadline == TIdDeadline::max() ? -1 : MillisecondsUntil(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw EIdSocketError(errno, SysErrorMessage(static_cast<DWORD>(errno)));
        }
        if (waits[1].revents != 0)
            throw EAbort();
        return ready > 0;
    }
}

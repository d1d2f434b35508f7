// What the UDP components and the TLS client share below their sockets: a peer as the socket calls
// take it, and the wait for a socket bounded by a deadline and an abort signal.
#pragma once

#include "Platform/Net/IdPeer.h"
#include "Platform/System/AbortSignal.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <optional>

using TIdDeadline = std::chrono::steady_clock::time_point;

// Either kind of socket address, as the calls take it.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }
};

SocketAddress ToSockaddr(const TIdPeer& peer);

// The sender of a datagram, compared by address and port; nullopt for another family.
std::optional<TIdPeer> FromSockaddr(const SocketAddress& source);

// What poll takes for the time left until the deadline: at least 0.
int MillisecondsUntil(TIdDeadline deadline);

// Waits until `handle` has one of `events` (POLLIN, POLLOUT) or the deadline passes (false).
// Throws EAbort once `abort` (which may be none) is raised, EIdSocketError when poll fails.
bool WaitForSocket(int handle, short events, TIdDeadline deadline, const TAbortSignal* abort);

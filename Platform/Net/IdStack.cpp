#include "Platform/Net/IdStack.h"

#include "Platform/Net/IdException.h"
#include "Platform/System/LastError.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <mutex>

namespace {

// POSIX sockets need no start-up call, so the shared object only records that the socket library
// is in use; it keeps the component pack's lifecycle and its one lock.
struct SocketLibrary {};

std::mutex stackLock;
std::unique_ptr<SocketLibrary> library;
int users = 0;

EIdSocketError LookupError(int code)
{
    switch (code) {
    case EAI_NONAME:
        return {Id_WSAHOST_NOT_FOUND, "Host not found."};
    case EAI_AGAIN:
        return {Id_WSATRY_AGAIN, gai_strerror(code)};
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
        return {Id_WSANO_DATA, gai_strerror(code)};
    case EAI_SYSTEM:
        return {errno, SysErrorMessage(errno)};
    default:
        return {Id_WSANO_RECOVERY, gai_strerror(code)};
    }
}

}  // namespace

void TIdStack::Acquire()
{
    const std::lock_guard guard(stackLock);
    if (users++ == 0)
        library = std::make_unique<SocketLibrary>();
}

void TIdStack::Release()
{
    const std::lock_guard guard(stackLock);
    if (users > 0 && --users == 0)
        library.reset();
}

int TIdStack::Users()
{
    const std::lock_guard guard(stackLock);
    return users;
}

std::uint32_t TIdStack::ResolveIPv4(const QString& host)
{
    const QByteArray name = host.toUtf8();
    // A name with a NUL in it would be looked up cut short, as another name.
    if (name.contains('\0'))
        throw LookupError(EAI_NONAME);

    in_addr address{};
    if (inet_pton(AF_INET, name.constData(), &address) == 1)
        return ntohl(address.s_addr);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int code = getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (code != 0)
        throw LookupError(code);
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, &freeaddrinfo);
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET)
            return ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
    }
    throw LookupError(EAI_NODATA);
}

#include "Platform/Net/IdStack.h"

#include "Platform/Net/IdException.h"
#include "Platform/Net/SocketWait.h"
#include "Platform/System/AbortSignal.h"
#include "Platform/System/LastError.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

EIdSocketError LookupError(int code, int savedErrno = 0)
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
        return {savedErrno, SysErrorMessage(static_cast<DWORD>(savedErrno))};
    default:
        return {Id_WSANO_RECOVERY, gai_strerror(code)};
    }
}

using AddrInfoList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

std::vector<TIdPeer> PeersOf(const addrinfo* list)
{
    std::vector<TIdPeer> peers;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        TIdPeer peer;
        if (entry->ai_family == AF_INET) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            peer.Family = TIdPeer::TFamily::IPv4;
            std::memcpy(peer.Address.data(), &address->sin_addr, 4);
        } else if (entry->ai_family == AF_INET6) {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ai_addr);
            peer.Family = TIdPeer::TFamily::IPv6;
            std::memcpy(peer.Address.data(), &address->sin6_addr, 16);
            peer.ScopeId = address->sin6_scope_id;
        } else {
            continue;
        }
        // The resolver gives each address once per socket type; we asked for datagrams only.
        if (std::find(peers.begin(), peers.end(), peer) == peers.end())
            peers.push_back(peer);
    }
    return peers;
}

// An address literal, converted without asking anyone. Only the strict forms: a dotted four-part
// IPv4 address, or text with a colon that is an IPv6 address (with a scope, "fe80::1%eth0").
std::optional<std::vector<TIdPeer>> Literal(const std::string& name)
{
    in_addr v4{};
    if (inet_pton(AF_INET, name.c_str(), &v4) == 1)
        return std::vector<TIdPeer>{TIdPeer::IPv4(ntohl(v4.s_addr))};
    if (name.find(':') == std::string::npos)
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0)
        return std::nullopt;
    const AddrInfoList owner(found, &freeaddrinfo);
    return PeersOf(found);
}

// One lookup on a helper thread. Shared by the helper and the caller, so that a caller that stops
// waiting leaves the helper with everything it writes to.
struct PendingLookup {
    explicit PendingLookup(std::string host) : name(std::move(host)), done(eventfd(0, EFD_CLOEXEC)) {}
    ~PendingLookup()
    {
        if (done >= 0)
            close(done);
    }
    PendingLookup(const PendingLookup&) = delete;
    PendingLookup& operator=(const PendingLookup&) = delete;

    void Run()
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        const int result = getaddrinfo(name.c_str(), nullptr, &hints, &found);
        const int error = errno;
        {
            const std::lock_guard guard(lock);
            code = result;
            savedErrno = error;
            list.reset(found);
        }
        const std::uint64_t one = 1;
        while (write(done, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

    const std::string name;
    const int done;  // readable once Run has finished
    std::mutex lock;
    int code = 0;
    int savedErrno = 0;
    AddrInfoList list{nullptr, &freeaddrinfo};
};

}  // namespace

std::vector<TIdPeer> TIdStack::Resolve(const QString& host, const TAbortSignal* abort)
{
    const QByteArray utf8 = host.toUtf8();
    // A name with a NUL in it would be looked up cut short, as another name.
    if (utf8.contains('\0'))
        throw LookupError(EAI_NONAME);
    const std::string name = utf8.toStdString();
    if (auto literal = Literal(name))
        return *literal;

    CheckAbort(abort);
    auto lookup = std::make_shared<PendingLookup>(name);
    if (lookup->done < 0)
        throw EIdSocketError(errno, SysErrorMessage(static_cast<DWORD>(errno)));
    std::thread([lookup] { lookup->Run(); }).detach();
    WaitForSocket(lookup->done, POLLIN, TIdDeadline::max(), abort);  // the lookup is done

    const std::lock_guard guard(lookup->lock);
    if (lookup->code != 0)
        throw LookupError(lookup->code, lookup->savedErrno);
    std::vector<TIdPeer> peers = PeersOf(lookup->list.get());
    if (peers.empty())
        throw LookupError(EAI_NODATA);
    return peers;
}

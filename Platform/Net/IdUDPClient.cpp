#include "Platform/Net/IdUDPClient.h"

#include "Platform/Net/IdException.h"
#include "Platform/Net/IdStack.h"
#include "Platform/System/LastError.h"

#include <cerrno>
#include <exception>

TIdUDPClient::TIdUDPClient(QObject* owner) : TIdUDPBase(owner) {}

void TIdUDPClient::SendBuffer(const TIdBytes& bytes)
{
    const std::vector<TIdPeer> addresses = TIdStack::Resolve(host_, AbortSignal());
    if (port_ <= 0 || port_ > 65535)
        throw EIdSocketError(EINVAL, SysErrorMessage(EINVAL));
    std::exception_ptr lastError;
    for (TIdPeer peer : addresses) {
        peer.Port = static_cast<std::uint16_t>(port_);
        try {
            SendTo(peer, bytes);
            lastPeer_ = peer;
            return;
        } catch (const EIdException&) {
            // This address cannot be reached from here (no IPv6 route, say): try the next one.
            lastError = std::current_exception();
        }
    }
    std::rethrow_exception(lastError);
}

std::optional<TIdBytes> TIdUDPClient::ReceiveBuffer(TIdDeadline deadline)
{
    return ReceiveFrom(lastPeer_, deadline);
}

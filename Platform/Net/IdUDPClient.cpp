#include "Platform/Net/IdUDPClient.h"

#include "Platform/Net/IdException.h"
#include "Platform/Net/IdStack.h"
#include "Platform/System/LastError.h"

#include <cerrno>

TIdUDPClient::TIdUDPClient(QObject* owner) : TIdUDPBase(owner) {}

void TIdUDPClient::SendBuffer(const TIdBytes& bytes)
{
    const std::uint32_t address = TIdStack::ResolveIPv4(host_);
    if (port_ <= 0 || port_ > 65535)
        throw EIdSocketError(EINVAL, SysErrorMessage(EINVAL));
    const TIdPeer peer{address, static_cast<std::uint16_t>(port_)};
    SendTo(peer, bytes);
    lastPeer_ = peer;
}

std::optional<TIdBytes> TIdUDPClient::ReceiveBuffer(TIdDeadline deadline)
{
    return ReceiveFrom(lastPeer_, deadline);
}

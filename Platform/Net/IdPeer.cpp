#include "Platform/Net/IdPeer.h"

#include <arpa/inet.h>

TIdPeer TIdPeer::IPv4(std::uint32_t address, std::uint16_t port)
{
    TIdPeer peer;
    peer.Family = TFamily::IPv4;
    peer.Address[0] = static_cast<std::uint8_t>(address >> 24);
    peer.Address[1] = static_cast<std::uint8_t>(address >> 16);
    peer.Address[2] = static_cast<std::uint8_t>(address >> 8);
    peer.Address[3] = static_cast<std::uint8_t>(address);
    peer.Port = port;
    return peer;
}

QString TIdPeer::AddressText() const
{
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(Family == TFamily::IPv4 ? AF_INET : AF_INET6, Address.data(), text, sizeof text);
    return QString::fromLatin1(text);
}

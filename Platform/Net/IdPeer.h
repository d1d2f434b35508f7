// An IPv4 or IPv6 address with a port: where a datagram goes and where one came from.
#pragma once

#include <array>
#include <cstdint>

struct TIdPeer {
    enum class TFamily : std::uint8_t { IPv4, IPv6 };

    TFamily Family = TFamily::IPv4;
    // Network byte order: an IPv4 address fills the first four bytes, the rest stay zero.
    std::array<std::uint8_t, 16> Address{};
    std::uint32_t ScopeId = 0;  // the interface of an IPv6 link-local address
    std::uint16_t Port = 0;     // host order

    bool operator==(const TIdPeer&) const = default;

    // An IPv4 address from its host-order 32-bit value.
    static TIdPeer IPv4(std::uint32_t address, std::uint16_t port = 0);
};

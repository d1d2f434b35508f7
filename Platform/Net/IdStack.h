// Stands in for the network component pack's shared socket-library object: created with the
// first network component, released with the last, and the name lookup it offers.
#pragma once

#include <QString>

#include <cstdint>

class TIdStack {
public:
    // Counted under the pack's one lock; the first Acquire starts the socket library.
    static void Acquire();
    static void Release();
    static int Users();

    // Host-order IPv4 address of a host: a dotted four-part decimal address as it stands, any
    // other text (the empty one included) through the system's lookup, taking its first IPv4
    // address. No cache. Throws EIdSocketError with the lookup's code when that fails.
    static std::uint32_t ResolveIPv4(const QString& host);
};

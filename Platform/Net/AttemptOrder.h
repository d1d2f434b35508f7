// The order in which a host's addresses are tried, and how long each attempt is given alone, as
// Happy Eyeballs (RFC 8305) has it: a network whose IPv6 is configured but goes nowhere must not
// keep a client from the IPv4 address that works, nor cost it more than one attempt's delay.
#pragma once

#include "Platform/Net/IdPeer.h"

#include <chrono>
#include <vector>

// RFC 8305, section 5's recommended Connection Attempt Delay: the next address is tried when the
// last has not answered by then. UDP exchanges use it too, between their requests.
inline constexpr std::chrono::milliseconds AttemptDelay{250};

// RFC 8305, section 4: the resolver's answer, both families, interleaved by family, beginning with
// the family of its first address (a First Address Family Count of one) and keeping the resolver's
// order within each family.
std::vector<TIdPeer> AttemptOrder(const std::vector<TIdPeer>& resolved);

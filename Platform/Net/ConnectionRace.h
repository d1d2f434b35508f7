// The TCP side of Happy Eyeballs (RFC 8305, section 5): connection attempts to a host's addresses
// started one attempt delay apart, all waited on together, the first connection made winning.
#pragma once

#include "Platform/Net/IdPeer.h"
#include "Platform/Net/SocketWait.h"
#include "Platform/System/AbortSignal.h"

#include <vector>

struct TIdConnection {
    int Handle = -1;   // the connected non-blocking socket, the caller's to close; -1 for none
    TIdPeer Peer;      // the address that took the connection
    int LastError = 0; // without a connection: the last attempt's errno, or ETIMEDOUT at the deadline
};

// Connects to `peers` in their order (AttemptOrder's). The next attempt starts when the last has
// neither connected nor failed within AttemptDelay, or at once when it failed; the first
// connection made wins and every other attempt is closed. Nothing outlives the call but the
// winner's socket: not at the deadline, and not when `abort` (which may be none) ends the wait
// with EAbort. Throws EIdSocketError when poll fails.
TIdConnection ConnectFirst(const std::vector<TIdPeer>& peers, TIdDeadline deadline, const TAbortSignal* abort);

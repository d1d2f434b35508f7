// The wait for one socket that the UDP components, the name lookup and the TLS client share:
// bounded by a deadline, ended early by an abort signal.
#pragma once

#include "Platform/System/AbortSignal.h"

using TIdDeadline = TSteadyDeadline;

// Waits until `handle` has one of `events` (POLLIN, POLLOUT) or the deadline passes (false).
// Throws EAbort once `abort` (which may be none) is raised, EIdSocketError when poll fails.
bool WaitForSocket(int handle, short events, TIdDeadline deadline, const TAbortSignal* abort);

// PollUntil for sockets: throws EIdSocketError when poll fails.
int PollSockets(std::span<pollfd> waits, TIdDeadline deadline, const TAbortSignal* abort);

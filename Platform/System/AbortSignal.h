// Stands in for the class library's silent exception (EAbort) and gives it a source: a flag one
// thread raises to end another thread's waits early. A synchronisation runs on a worker thread;
// when its window closes, the worker's waits (the name lookup, the reply, the time service) end at
// once instead of holding the program open. Each wait is handed the signal it watches.
#pragma once

#include "Platform/System/Exception.h"

#include <poll.h>

#include <atomic>
#include <chrono>
#include <span>

// Raised by a wait that ended because its thread's abort signal was raised.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted.") {}
};

class TAbortSignal {
public:
    TAbortSignal();
    ~TAbortSignal();
    TAbortSignal(const TAbortSignal&) = delete;
    TAbortSignal& operator=(const TAbortSignal&) = delete;

    // From any thread, any number of times; the signal stays raised.
    void Raise();
    bool Raised() const { return raised_.load(); }

    // A descriptor that becomes readable once the signal is raised and stays so: poll it beside
    // whatever the wait is for.
    int Handle() const { return handle_; }

private:
    int handle_ = -1;
    std::atomic<bool> raised_{false};
};

// Throws EAbort when `signal` (which may be none) is raised.
void CheckAbort(const TAbortSignal* signal);

using TSteadyDeadline = std::chrono::steady_clock::time_point;

// The one wait of the program's blocking work (sockets, the name lookup, the system bus): polls
// `waits` beside `abort` (which may be none), through interruptions by signals, until one of them
// is ready or `deadline` passes (max(): no end). Returns how many of `waits` are ready, 0 at the
// deadline, or -1 with errno when poll fails. Throws EAbort once `abort` is raised.
int PollUntil(std::span<pollfd> waits, TSteadyDeadline deadline, const TAbortSignal* abort);

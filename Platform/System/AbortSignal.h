// Stands in for the class library's silent exception (EAbort) and gives it a source: a flag one
// thread raises to end another thread's waits early. A synchronisation runs on a worker thread;
// when its window closes, the worker's waits (the name lookup, the reply, the time service) end at
// once instead of holding the program open. Each wait is handed the signal it watches.
#pragma once

#include "Platform/System/Exception.h"

#include <atomic>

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

// The descriptor to poll for `signal`, which may be none: -1 then, which poll skips.
inline int AbortHandleOf(const TAbortSignal* signal)
{
    return signal != nullptr ? signal->Handle() : -1;
}

// Throws EAbort when `signal` (which may be none) is raised.
void CheckAbort(const TAbortSignal* signal);

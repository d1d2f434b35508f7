// Stands in for the class library's silent exception (EAbort) and gives it a source: a flag one
// thread raises to end another thread's waits early. A synchronisation runs on a worker thread;
// when its window closes, the worker's waits (the name lookup, the reply, the time service) end at
// once instead of holding the program open.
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

// The signal the waits on the calling thread watch; none (nullptr) unless the thread set one.
TAbortSignal* ThreadAbortSignal();
void SetThreadAbortSignal(TAbortSignal* signal);

// Throws EAbort when the calling thread's signal is raised.
void CheckThreadAbort();

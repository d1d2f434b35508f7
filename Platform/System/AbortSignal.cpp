#include "Platform/System/AbortSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

TAbortSignal::TAbortSignal() : handle_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TAbortSignal::~TAbortSignal()
{
    if (handle_ >= 0)
        close(handle_);
}

void TAbortSignal::Raise()
{
    if (raised_.exchange(true))
        return;
    // Nobody reads the counter, so it stays readable for every later poll.
    const std::uint64_t one = 1;
    if (handle_ >= 0 && write(handle_, &one, sizeof one) < 0) {
        // Cannot fail for an eventfd counter this small; the flag above still holds.
    }
}

void CheckAbort(const TAbortSignal* signal)
{
    if (signal != nullptr && signal->Raised())
        throw EAbort();
}

#include "Platform/System/LastError.h"

#include <cstring>

namespace {
// Code built position-independent reaches a thread-local through the loader's __tls_get_addr; the
// linker turns those calls into direct accesses in an executable, but the reference stays and names
// the loader as a needed library, early in the order it then searches for every symbol of every
// library at start-up. This code is only ever linked into executables, where the initial-exec model
// is exact and needs no call.
[[gnu::tls_model("initial-exec")]] thread_local DWORD lastError = 0;
}

DWORD GetLastError()
{
    return lastError;
}

void SetLastError(DWORD code)
{
    lastError = code;
}

std::string SysErrorMessage(DWORD code)
{
    char buffer[256];
    // The GNU strerror_r returns the text, which need not be in the buffer.
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    return CleanSystemMessage(text);
}

std::string CleanSystemMessage(std::string text)
{
    while (!text.empty()) {
        const auto last = static_cast<unsigned char>(text.back());
        if (last > ' ' && last != '.' && last != 0x7F)
            break;
        text.pop_back();
    }
    return text;
}

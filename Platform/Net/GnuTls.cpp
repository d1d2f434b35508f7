#include "Platform/Net/GnuTls.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace {

// The run-time library of the API the headers describe (GnuTLS 3.x).
constexpr const char* LibraryName = "libgnutls.so.30";

struct TLoaded {
    TGnuTls Functions;
    std::string Error;

    TLoaded()
    {
        // Never unloaded: its credentials and sessions may be used until the program ends.
        void* handle = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            Error = dlerror();
            return;
        }
        const auto resolve = [&](auto& function, const char* symbol) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, symbol));
            if (function == nullptr && Error.empty())
                Error = std::string("no ") + symbol;
        };
#define GNUTLS_RESOLVE_FUNCTION(name) resolve(Functions.name, #name);
        GNUTLS_LOADED_FUNCTIONS(GNUTLS_RESOLVE_FUNCTION)
#undef GNUTLS_RESOLVE_FUNCTION
    }
};

}  // namespace

const TGnuTls& TGnuTls::Get()
{
    static const TLoaded library;
    if (!library.Error.empty())
        throw ETlsUnavailable("Cannot load " + std::string(LibraryName) + ": " + library.Error);
    return library.Functions;
}

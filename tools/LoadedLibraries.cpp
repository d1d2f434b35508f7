// Not installed. A program that refers, by name, to every function the program loads on use from
// GnuTLS and libjpeg: the program's own executable names neither library, so the package build
// hands this one to dpkg-shlibdeps, which then writes into the program's dependencies the
// packages that hold the two libraries, at the least versions that have every one of those
// functions. It is never run.
#include "Platform/Graphics/LibJpeg.h"
#include "Platform/Net/GnuTls.h"

namespace {

// Kept although nothing reads it: its relocations are the references.
#define ADDRESS_OF(name) reinterpret_cast<const void*>(&::name),
[[gnu::used]] const void* const Functions[] = {GNUTLS_LOADED_FUNCTIONS(ADDRESS_OF) JPEG_LOADED_FUNCTIONS(ADDRESS_OF)};
#undef ADDRESS_OF

}  // namespace

int main() {}

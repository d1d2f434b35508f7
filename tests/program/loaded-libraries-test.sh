#!/bin/sh
# The libraries the program loads on use are the ones the package's dependencies are generated
# from: the sonames tools/LoadedLibraries links (besides the C and C++ run-time libraries) are the
# names the program passes to the loader, no more and no fewer.
#   sh loaded-libraries-test.sh PROGRAM LOADED-LIBRARIES
set -eu
program=$1 stub=$2
linked=$(readelf -d "$stub" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
    grep -Ev '^(libc|libm|libstdc\+\+|libgcc_s)\.so\.' | sort)
loaded=$(strings "$program" | grep -Ex 'lib(gnutls|jpeg)\.so\.[0-9]+' | sort -u)
if [ "$linked" != "$loaded" ] || [ -z "$linked" ]; then
    echo "the program loads: $(echo $loaded); the dependency stub links: $(echo $linked)"
    exit 1
fi
echo "the program loads, and the package depends on: $(echo $linked)"

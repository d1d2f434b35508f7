#!/bin/sh
# The libraries the program loads on use are the ones the package's dependencies are generated
# from: the sonames tools/LoadedLibraries links beyond those the program links itself (the C and
# C++ run-time libraries, a sanitizer's) are the names the program passes to the loader, no more
# and no fewer.
#   sh loaded-libraries-test.sh PROGRAM LOADED-LIBRARIES
set -eu
program=$1 stub=$2
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
needed "$program" >"$work/program"
linked=$(needed "$stub" | comm -23 - "$work/program")
loaded=$(strings "$program" | grep -Ex 'lib(gnutls|jpeg)\.so\.[0-9]+' | sort -u)
if [ "$linked" != "$loaded" ] || [ -z "$linked" ]; then
    echo "the program loads: $(echo $loaded); the dependency stub links besides: $(echo $linked)"
    exit 1
fi
echo "the program loads, and the package depends on: $(echo $linked)"

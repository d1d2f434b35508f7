#!/bin/sh
# Builds the packages a second time, in another folder and at another time, and compares them byte
# for byte with those tools/package.sh built in OUT: a reproducible build gives the same .deb files.
# The second build skips the tests (nocheck) and the checks, which the first has made: what is
# installed is built the same way either way, so the same bytes show both.
#   sh tests/package/reproducible.sh OUT
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
first=$(cd "$1" && pwd)
second=$(mktemp -d /tmp/internet-time-sync-rebuild.XXXXXX)
trap 'rm -rf "$second"' EXIT
"$top/tools/package.sh" --build-only "$second" >"$second.log" 2>&1 || { tail -20 "$second.log"; rm -f "$second.log"; exit 1; }
rm -f "$second.log"
(cd "$first" && sha256sum ./*.deb)
if (cd "$first" && sha256sum ./*.deb) | (cd "$second" && sha256sum --quiet -c -); then
    echo "reproducible: the second build, in $second, gave the same $(ls "$first"/*.deb | wc -l) packages"
else
    echo "not reproducible: see diffoscope $first/<package>.deb <the same, rebuilt>" >&2
    exit 1
fi

#!/bin/sh
# Builds the Debian packages (the package preset, in build/package/): internet-time-sync and
# internet-time-sync-clock-right, in build/package/debs/. Install with
#   sudo apt install ./build/package/debs/internet-time-sync_*.deb
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 0 ]; then
    echo "usage: tools/package.sh" >&2
    exit 2
fi
"$top/tools/install-deps.sh" --package
cd "$top"
cmake --preset package >/dev/null
cmake --build --preset package
cpack --preset package
ls -1 "$top"/build/package/debs/*.deb

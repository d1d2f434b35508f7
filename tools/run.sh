#!/bin/sh
# Builds the program (the run preset, in build/run/) and starts it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 0 ]; then
    echo "usage: tools/run.sh" >&2
    exit 2
fi
"$top/tools/install-deps.sh"
cd "$top"
cmake --preset run >/dev/null
cmake --build --preset run
exec "$top/build/run/program/internet-time-sync"

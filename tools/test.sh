#!/bin/sh
# Builds everything and runs every test through CTest. Each test runs in its own unprivileged
# user+network namespace (tests/support/netns-run), where the kernel refuses clock changes.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh" --tests
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build "$top/build"
cd "$top/build"
exec ctest --output-on-failure -j "$(nproc)"

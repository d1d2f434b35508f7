#!/bin/sh
# Builds everything and runs every test through CTest. Each test runs in its own unprivileged
# user+network+mount namespace (tests/support/netns-run), where the kernel refuses clock changes.
#
#   tools/test.sh               the test preset, in build/test/
#   tools/test.sh --sanitizers  with AddressSanitizer, UndefinedBehaviorSanitizer and
#                               LeakSanitizer, in build/sanitizers/; any report fails the test
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
preset=test
case "$*" in
    "") ;;
    --sanitizers) preset=sanitizers ;;
    *) echo "usage: tools/test.sh [--sanitizers]" >&2; exit 2 ;;
esac
"$top/tools/install-deps.sh" --tests
"$top/tools/check-namespaces.sh"
cd "$top"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
exec ctest --preset "$preset" -j "$(nproc)"

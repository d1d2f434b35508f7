#!/bin/sh
# Builds everything and runs every test through CTest. Each test runs in its own unprivileged
# user+network namespace (tests/support/netns-run), where the kernel refuses clock changes.
#
#   tools/test.sh               the normal build, in build/
#   tools/test.sh --sanitizers  with AddressSanitizer, UndefinedBehaviorSanitizer and
#                               LeakSanitizer, in build-sanitizers/; any report fails the test
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh" --tests

build="$top/build"
options=""
if [ "${1:-}" = "--sanitizers" ]; then
    build="$top/build-sanitizers"
    options="-DSANITIZE=ON"
    export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    export LSAN_OPTIONS="suppressions=$top/tests/support/lsan.supp:print_suppressions=0"
fi
# shellcheck disable=SC2086
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $options
cmake --build "$build"
cd "$build"
exec ctest --output-on-failure -j "$(nproc)"

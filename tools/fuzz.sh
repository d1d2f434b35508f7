#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer (with AddressSanitizer, UndefinedBehaviorSanitizer
# and leak checks) and runs each for a bounded time from its seed corpus in fuzz/corpus/. A crash,
# a leak or a hang (one input taking over 10 s) fails the run.
#
#   tools/fuzz.sh          about a minute per target
#   tools/fuzz.sh 3600     an hour per target
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-60}" in
    *[!0-9]* | "") echo "usage: tools/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac
if [ $# -gt 1 ]; then echo "usage: tools/fuzz.sh [SECONDS]" >&2; exit 2; fi
seconds=${1:-60}
"$top/tools/install-deps.sh" --fuzz

build="$top/build/fuzz"
cd "$top"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
for run in "ReplyFuzzer reply 100" "JpegFuzzer jpeg 65536"; do
    set -- $run
    # New inputs go to the build tree; the seeds in the repository stay as they are.
    mkdir -p "$build/corpus/$2"
    echo "== $1: $seconds s"
    "$top/tests/support/netns-run" "$build/fuzz/$1" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$3" -print_final_stats=1 "$build/corpus/$2" "$top/fuzz/corpus/$2"
done

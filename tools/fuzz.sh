#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer (with AddressSanitizer, UndefinedBehaviorSanitizer
# and leak checks, and coverage feedback from every library they drive) and runs each for a bounded
# time from its seed corpus in fuzz/corpus/. A crash, a leak or a hang (one input taking over 10 s)
# fails the run. Prints each target's final coverage.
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
summary=""
for run in "ReplyFuzzer reply 100" "JpegFuzzer jpeg 65536" "TimestampFuzzer timestamp 51" \
           "NtsKeFuzzer nts-ke 4096" "NtsReplyFuzzer nts-reply 2048"; do
    set -- $run
    # New inputs go to the build tree; the seeds in the repository stay as they are.
    mkdir -p "$build/corpus/$2" "$build/logs"
    # The About dialog's own banner is a seed too; the repository does not hold it twice.
    [ "$2" = jpeg ] && cp "$top/resources/banner.jpg" "$build/corpus/jpeg/banner.jpg"
    log="$build/logs/$1.log"
    echo "== $1: $seconds s (log: $log)"
    status=0
    "$top/tests/support/netns-run" "$build/fuzz/$1" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$3" -artifact_prefix="$build/logs/" -print_final_stats=1 "$build/corpus/$2" "$top/fuzz/corpus/$2" > "$log" 2>&1 || status=$?
    # The coverage reached: the last status line's "cov:" (edges of the instrumented code).
    final=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
    summary="$summary$1: final $final
"
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log"
        echo "$1 failed (status $status)" >&2
        exit "$status"
    fi
    echo "$1: final $final, $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log")"
done
printf '== Fuzzing reached\n%s' "$summary"

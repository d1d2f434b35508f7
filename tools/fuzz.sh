#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer (with AddressSanitizer, UndefinedBehaviorSanitizer
# and leak checks, and coverage feedback from every library they drive) and runs each for a bounded
# time from its seed corpus in fuzz/corpus/. A crash, a leak or a hang (one input taking over 10 s)
# fails the run. As many targets run at a time as there are cores. Prints each target's final
# coverage.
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
# One target: its log, and its status in a file beside it.
fuzz_one() { # target corpus max_len
    # New inputs go to the build tree; the seeds in the repository stay as they are.
    mkdir -p "$build/corpus/$2" "$build/logs"
    # The About dialog's own banner is a seed too; the repository does not hold it twice.
    [ "$2" = jpeg ] && cp "$top/resources/banner.jpg" "$build/corpus/jpeg/banner.jpg"
    status=0
    "$top/tests/support/netns-run" "$build/fuzz/$1" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$3" -artifact_prefix="$build/logs/" -print_final_stats=1 "$build/corpus/$2" "$top/fuzz/corpus/$2" \
        > "$build/logs/$1.log" 2>&1 || status=$?
    echo "$status" > "$build/logs/$1.status"
}

# As many targets at a time as there are cores: each is one process.
jobs=$(nproc)
summary=""
set -- "ReplyFuzzer reply 100" "JpegFuzzer jpeg 65536" "TimestampFuzzer timestamp 51" \
       "NtsKeFuzzer nts-ke 4096" "NtsReplyFuzzer nts-reply 2048"
while [ $# -gt 0 ]; do
    batch=""
    while [ $# -gt 0 ] && [ "$(echo $batch | wc -w)" -lt "$jobs" ]; do
        target=${1%% *}
        echo "== $target: $seconds s (log: $build/logs/$target.log)"
        fuzz_one $1 &
        batch="$batch $target"
        shift
    done
    wait
    for target in $batch; do
        log="$build/logs/$target.log"
        status=$(cat "$build/logs/$target.status")
        # The coverage reached: the last status line's "cov:" (edges of the instrumented code).
        final=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
        summary="$summary$target: final $final
"
        if [ "$status" -ne 0 ]; then
            tail -n 60 "$log"
            echo "$target failed (status $status)" >&2
            exit "$status"
        fi
        echo "$target: final $final, $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log")"
    done
done
printf '== Fuzzing reached\n%s' "$summary"

#!/bin/sh
# Builds the benchmarks in Release and runs them all, each next to its baseline in the same run,
# then prints a table of every figure, its baseline and the ratio (also kept in
# build/bench/results/table.md). Takes about five minutes; the idle measurement alone is 60 s.
#
#   tools/bench.sh           the full run, whose table bench/README.md shows
#   tools/bench.sh --short   every program, a few iterations each (CI): shows that each builds and
#                            runs; its figures are too few to judge
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
short=false
case "$*" in
    "") ;;
    --short) short=true ;;
    *) echo "usage: tools/bench.sh [--short]" >&2; exit 2 ;;
esac
if $short; then
    runs=3 warmup=1 rss_runs="1 2 3" frames=50 live_s=2 idle_s=5 sntp_time=--benchmark_min_time=0.05 count_runs=1 trip_runs=3
else
    runs=30 warmup=3 rss_runs="1 2 3 4 5 6 7 8 9" frames=500 live_s=10 idle_s=60 sntp_time= count_runs=3 trip_runs=9
fi
"$top/tools/install-deps.sh" --bench

cd "$top"
# The bench build preset's targets.
targets=$(python3 -c 'import json; print(*next(p["targets"] for p in json.load(open("CMakePresets.json"))["buildPresets"] if p["name"] == "bench"))')
if $short; then
    # Into the test command's tree, whose libraries are built already: the figures are not judged,
    # so neither Release nor the package's flags matter here.
    build="$top/build/test"
    cmake --preset test -DBUILD_BENCHMARKS=ON >/dev/null
    cmake --build "$build" --target $targets
    packaged=$build
else
    build="$top/build/bench"
    cmake --preset bench >/dev/null
    cmake --build --preset bench
    # The two start-up programs once more, built as the package builds the program: Debian's flags
    # with every hardening feature (-O2, the stack protector, fortify, RELRO and BIND_NOW), build
    # type None.
    packaged="$top/build/bench-package"
    flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
    cmake -S "$top" -B "$packaged" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_BENCHMARKS=ON \
        -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
    cmake --build "$packaged" --target StartupProgram PlainFormProgram
fi
out="$build/results"
mkdir -p "$out"
bin="$build/bench"
netns="$top/tests/support/netns-run"

echo "== SNTP exchange and reply to clock (chronyd on 127.0.0.1, in a namespace)"
"$netns" "$bin/SntpBench" $sntp_time --benchmark_out="$out/sntp.json" --benchmark_out_format=json >/dev/null

echo "== NTS synchronisation against SNTP (chronyd serving both on 127.0.0.1, in a namespace)"
"$netns" "$bin/NtsBench" $sntp_time --benchmark_out="$out/nts.json" --benchmark_out_format=json >/dev/null

echo "== Round trips of one synchronisation, chronyd behind 20 ms each way (a TUN device, in a namespace)"
"$netns" "$bin/RoundTrips" "$trip_runs" > "$out/roundtrips"

echo "== The clock's error after a set behind delayed paths (a TUN device), and a broken IPv6's cost, in a namespace"
"$netns" "$bin/RealNetworks" "$trip_runs" > "$out/realnetworks"

echo "== Running text: instructions per frame (callgrind)"
for mode in runstr plain; do
    loop=DriveRunStrFrames
    [ "$mode" = plain ] && loop=DrivePlainFrames
    QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.$mode" \
        --toggle-collect="*$loop*" "$bin/RunStrFrames" "$mode" "$frames" 2>&1 |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p' > "$out/instructions.$mode"
done

echo "== Running text: CPU share over $live_s s at 50 frames a second (Xvfb)"
for mode in live plain-live; do
    xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$bin/RunStrFrames" "$mode" "$live_s" 2>/dev/null | tail -n 1 > "$out/$mode"
done

# The program, the same window in stock Qt, and a one-label window.
startups="StartupProgram PlainFormProgram MinimalProgram"
echo "== Start-up and peak memory (hyperfine, /usr/bin/time)"
# shellcheck disable=SC2086
QT_QPA_PLATFORM=offscreen hyperfine -N --style none --warmup $warmup --runs $runs --export-json "$out/startup-offscreen.json" \
    $(for p in $startups; do echo "$bin/$p"; done) >/dev/null
Xvfb :97 -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
# shellcheck disable=SC2086
DISPLAY=:97 QT_QPA_PLATFORM=xcb hyperfine -N --style none --warmup $warmup --runs $runs --export-json "$out/startup-xvfb.json" \
    $(for p in $startups; do echo "$bin/$p"; done) >/dev/null
kill "$xvfb"
# Peak memory: each program's runs taken in turn with the others'. "packaged." names the programs
# built with the package's flags.
for program in $startups; do : > "$out/rss.$program"; done
for program in StartupProgram PlainFormProgram; do : > "$out/rss.packaged.$program"; done
for run in $rss_runs; do
    for program in $startups; do
        QT_QPA_PLATFORM=offscreen /usr/bin/time -f %M "$bin/$program" 2>&1 >/dev/null | tail -n 1 >> "$out/rss.$program"
    done
    for program in StartupProgram PlainFormProgram; do
        QT_QPA_PLATFORM=offscreen /usr/bin/time -f %M "$packaged/bench/$program" 2>&1 >/dev/null |
            tail -n 1 >> "$out/rss.packaged.$program"
    done
done

# The count varies by about ±0.07 % from run to run (the font configuration's start), so the
# figure is the median of three runs, each program's runs taken in turn with the others'.
echo "== Start-up: instructions to the first paint (callgrind, median of $count_runs)"
count() { # name executable
    QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.$1.$run" "$2" 2>&1 |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p' >> "$out/instructions.$1.runs"
}
counted="$startups packaged.StartupProgram packaged.PlainFormProgram"
for name in $counted; do : > "$out/instructions.$name.runs"; done
for run in $(seq "$count_runs"); do
    for program in $startups; do count "$program" "$bin/$program"; done
    for program in StartupProgram PlainFormProgram; do count "packaged.$program" "$packaged/bench/$program"; done
done
for name in $counted; do
    sort -n "$out/instructions.$name.runs" | sed -n "$(( (count_runs + 1) / 2 ))p" > "$out/instructions.$name"
done

echo "== Event loop held during one synchronisation into a slow world (in a namespace)"
"$netns" "$bin/EventLoopHold" 2>/dev/null > "$out/hold"

echo "== Idle main window: CPU share over $idle_s s (in a namespace)"
"$netns" "$bin/IdleProgram" "$idle_s" 2>/dev/null | tail -n 1 > "$out/idle"

if $short; then
    python3 "$top/tools/bench-table.py" "$out" "$frames" | sed '1s/$/ A short run: too few iterations to judge a figure./'
else
    python3 "$top/tools/bench-table.py" "$out" "$frames" | tee "$out/table.md"
fi

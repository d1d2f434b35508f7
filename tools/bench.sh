#!/bin/sh
# Builds the benchmarks in Release and runs them all, each next to its baseline in the same run,
# then prints a table of every figure, its baseline and the ratio (also kept in
# build/bench/results/table.md). Takes about three and a half minutes; the idle measurement alone
# is 60 s.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 0 ]; then
    echo "usage: tools/bench.sh" >&2
    exit 2
fi
"$top/tools/install-deps.sh" --bench

build="$top/build/bench"
out="$build/results"
cd "$top"
cmake --preset bench >/dev/null
cmake --build --preset bench
mkdir -p "$out"
bin="$build/bench"
netns="$top/tests/support/netns-run"

echo "== SNTP exchange and reply to clock (chronyd on 127.0.0.1, in a namespace)"
"$netns" "$bin/SntpBench" --benchmark_out="$out/sntp.json" --benchmark_out_format=json >/dev/null

echo "== Running text: instructions per frame (callgrind)"
frames=500
for mode in runstr plain; do
    loop=DriveRunStrFrames
    [ "$mode" = plain ] && loop=DrivePlainFrames
    QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.$mode" \
        --toggle-collect="*$loop*" "$bin/RunStrFrames" "$mode" "$frames" 2>&1 |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p' > "$out/instructions.$mode"
done

echo "== Running text: CPU share over 10 s at 50 frames a second (Xvfb)"
for mode in live plain-live; do
    xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$bin/RunStrFrames" "$mode" 10 2>/dev/null | tail -n 1 > "$out/$mode"
done

echo "== Start-up and peak memory (hyperfine, /usr/bin/time)"
QT_QPA_PLATFORM=offscreen hyperfine -N --style none --warmup 3 --runs 30 --export-json "$out/startup-offscreen.json" \
    "$bin/StartupProgram" "$bin/MinimalProgram" >/dev/null
Xvfb :97 -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY=:97 QT_QPA_PLATFORM=xcb hyperfine -N --style none --warmup 3 --runs 30 --export-json "$out/startup-xvfb.json" \
    "$bin/StartupProgram" "$bin/MinimalProgram" >/dev/null
kill "$xvfb"
for program in StartupProgram MinimalProgram; do
    : > "$out/rss.$program"
    for run in 1 2 3 4 5 6 7 8 9; do
        QT_QPA_PLATFORM=offscreen /usr/bin/time -f %M "$bin/$program" 2>&1 >/dev/null | tail -n 1 >> "$out/rss.$program"
    done
done

echo "== Start-up: instructions to the first paint (callgrind; the same on every run)"
for program in StartupProgram MinimalProgram; do
    QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.$program" "$bin/$program" 2>&1 |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p' > "$out/instructions.$program"
done

echo "== Event loop held during one synchronisation into a slow world (in a namespace)"
"$netns" "$bin/EventLoopHold" 2>/dev/null > "$out/hold"

echo "== Idle main window: CPU share over 60 s (in a namespace)"
"$netns" "$bin/IdleProgram" 60 2>/dev/null | tail -n 1 > "$out/idle"

python3 "$top/tools/bench-table.py" "$out" "$frames" | tee "$out/table.md"

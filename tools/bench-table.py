#!/usr/bin/env python3
"""Turns the raw results of tools/bench.sh into one table: figure, value, baseline, ratio, goal."""
import datetime
import json
import os
import statistics
import sys

out, frames = sys.argv[1], int(sys.argv[2]) + 20  # the frame loops also run 20 warm-up frames


def read(name):
    with open(os.path.join(out, name)) as f:
        return f.read().strip()


def sntp(name, counter, results="sntp.json"):
    runs = [b for b in json.loads(read(results))["benchmarks"]
            if b["name"].startswith(name + "/") and b.get("run_type") == "iteration"]
    return statistics.median(b[counter] for b in runs)


def startup(kind, program):
    results = json.loads(read(f"startup-{kind}.json"))["results"]
    times = next(r["times"] for r in results if r["command"].endswith(program))
    return statistics.median(times) * 1000


def rss(program):
    return statistics.median(int(line) for line in read(f"rss.{program}").split())


def trips(name):
    return dict((line.split()[0], float(line.split()[1])) for line in read("roundtrips").splitlines())[name]


def realnet(name):
    return dict((line.split()[0], float(line.split()[1])) for line in read("realnetworks").splitlines())[name]


def hold(name):
    return dict((line.split()[0], float(line.split()[1])) for line in read("hold").splitlines())[name]


rows = []


def row(figure, value, baseline, unit, goal, limit, absolute=False, difference=False):
    ratio = value / baseline if baseline and not difference else None
    measured = value - baseline if difference else value if absolute or not baseline else ratio
    verdict = "met" if measured <= limit else "missed"
    rows.append((figure, f"{value:.2f} {unit}", f"{baseline:.2f} {unit}" if baseline else "-",
                 f"{ratio:.3f}" if ratio else "-", f"{goal} ({verdict})" if limit != float("inf") else "-"))


row("SNTP exchange, median", sntp("ServerTime", "median_us"), sntp("BareExchange", "median_us"), "µs", "≤ 1.3 ×", 1.3)
row("SNTP exchange, p99", sntp("ServerTime", "p99_us"), sntp("BareExchange", "p99_us"), "µs", "≤ 1.3 ×", 1.3)
# What authentication costs: a key exchange (TCP, TLS 1.3, records) and a larger request. No goal;
# once a week it is nothing.
row("NTS synchronisation's exchange against SNTP's, median", sntp("NtsServerTime", "median_us", "nts.json"),
    sntp("SntpServerTime", "median_us", "nts.json"), "µs", "-", float("inf"))
row("NTS synchronisation with a kept session against SNTP's, median", sntp("WarmNtsServerTime", "median_us", "nts.json"),
    sntp("SntpServerTime", "median_us", "nts.json"), "µs", "-", float("inf"))
# Round trips from the start of a synchronisation to the set clock, chronyd behind 20 ms each way.
# A cold NTS one is the client's four (TCP, TLS 1.3, the records, NTP) with chronyd's Nagle off; as
# chronyd is, its key-exchange server holds the rest of its handshake flight for the client's
# acknowledgement of the ServerHello: one more, its own.
row("round trips, plain SNTP synchronisation", trips("sntp"), 1, "RT", "≤ 1.1 ×", 1.1)
row("round trips, NTS cold, chronyd's Nagle off", trips("nts-cold-server-nodelay"), 4, "RT", "≤ 1.1 ×", 1.1)
row("round trips, NTS cold, chronyd as it is (4 + its own 1)", trips("nts-cold"), 5, "RT", "≤ 1.1 ×", 1.1)
row("round trips, NTS warm (a kept session)", trips("nts-warm"), 1, "RT", "≤ 1.1 ×", 1.1)
row("TCP segments sent by warm NTS synchronisations", trips("warm-tcp-segments"), 0, "segments", "none", 0)
# The clock's error after a set against chronyd's, less the floor no client can see (half the
# difference of the path's holds out and back: 0 on a symmetric path, 30 ms on 80/20), in ms. NTS
# computes the offset from the four timestamps; plain SNTP takes the transmit time as such, so its
# error is the reply's way back and the time from the reply to the step (no goal: its rule).
for path, label in (("0", "no delay"), ("20", "20 ms each way"), ("100", "100 ms each way"), ("80-20", "80 ms out, 20 back")):
    for kind, name in (("nts-cold", "NTS cold"), ("nts-warm", "NTS warm")):
        row(f"clock's error less the floor, {name}, {label}, median", realnet(f"{kind}-{path}-off-floor-median"), 0, "ms",
            "≤ 1 ms", 1)
        row(f"clock's error less the floor, {name}, {label}, p90", realnet(f"{kind}-{path}-off-floor-p90"), 0, "ms", "-",
            float("inf"))
    row(f"clock's error, plain SNTP, {label}, median", realnet(f"sntp-{path}-error"), 0, "ms", "-", float("inf"))
# A network whose IPv6 goes nowhere: the server's name resolves to a dead IPv6 address first. The
# cost is one connection attempt delay, 250 ms (goal: at most that, plus 10 ms of noise).
for kind, name in (("sntp", "plain SNTP"), ("nts-cold", "NTS cold")):
    row(f"click to set, {name}, broken IPv6 against healthy, median", realnet(f"click-to-set-{kind}-broken-ipv6"),
        realnet(f"click-to-set-{kind}-healthy"), "ms", "≤ 260 ms more", 260, difference=True)
# Three NTS servers asked side by side against one of them, 20 ms each way: the three handshakes
# overlap, so the entry of several costs about what its slowest server does.
for kind, name in (("cold", "cold"), ("warm", "warm")):
    row(f"click to set, three NTS servers against one, {name}, 20 ms each way, median",
        realnet(f"click-to-set-nts-{kind}-three-20"), realnet(f"click-to-set-nts-{kind}-one-20"), "ms", "≤ 1.1 ×", 1.1)
row("reply to set clock and status text, median", sntp("ReplyToClock", "median_us"), 0, "µs", "< 200 µs", 200)
row("running text, instructions per frame", int(read("instructions.runstr")) / frames / 1000,
    int(read("instructions.plain")) / frames / 1000, "k", "≤ 1.2 ×", 1.2)
row("running text, CPU at 50 frames/s (Xvfb)", float(read("live")), float(read("plain-live")), "%", "< 3.5 %", 3.5,
    absolute=True)
# Start-up against the same window in stock Qt (PlainFormProgram), and the one-label window below it.
# The instruction count's median of three runs is good to about 0.1 %; wall-clock times drift with
# the machine's load by ±0.15 ×.
for kind, label in (("offscreen", "offscreen"), ("xvfb", "Xvfb")):
    row(f"start-up to first paint, {label}, median", startup(kind, "StartupProgram"),
        startup(kind, "PlainFormProgram"), "ms", "≤ 1.00 × (± 0.15)", 1.15)
# Lazy binding, as the bench preset links: binding our classes' virtual tables to Qt at start is the
# floor a window of classes of our own cannot go below.
row("start-up to first paint, instructions (callgrind)", int(read("instructions.StartupProgram")) / 1e6,
    int(read("instructions.PlainFormProgram")) / 1e6, "M", "≤ 1.02 ×", 1.02)
row("peak RSS, offscreen, median", rss("StartupProgram") / 1024, rss("PlainFormProgram") / 1024, "MiB", "-",
    float("inf"))
# Built as the package builds the program (-O2, BIND_NOW and the rest of Debian's hardening flags,
# both programs): binding our classes' virtual tables and call slots at start is the floor there.
row("start-up instructions, package's flags", int(read("instructions.packaged.StartupProgram")) / 1e6,
    int(read("instructions.packaged.PlainFormProgram")) / 1e6, "M", "≤ 1.03 ×", 1.03)
row("peak RSS, offscreen, median, package's flags", rss("packaged.StartupProgram") / 1024,
    rss("packaged.PlainFormProgram") / 1024, "MiB", "≤ 1.03 ×", 1.03)
row("start-up instructions, against the one-label window", int(read("instructions.StartupProgram")) / 1e6,
    int(read("instructions.MinimalProgram")) / 1e6, "M", "none", float("inf"))
row("peak RSS, against the one-label window", rss("StartupProgram") / 1024, rss("MinimalProgram") / 1024, "MiB",
    "none", float("inf"))
for world, name in (("a silent server", "silent-server"), ("a silent name server", "silent-name-server"),
                    ("a slow time service", "slow-time-service")):
    row(f"event loop held, longest, during one synchronisation with {world}", hold(name), hold("idle"), "ms",
        "≤ 100 ms", 100, absolute=True)
row("idle main window, CPU over 60 s", float(read("idle")), 0, "%", "< 0.1 %", 0.1)

print(f"Measured {datetime.date.today()} on {os.cpu_count()} cores.\n")
print("| figure | value | baseline | ratio | goal |")
print("|---|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")

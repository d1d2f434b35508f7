// Times every iteration of a Google Benchmark loop, so that the median and the 99th percentile of
// single operations can be reported besides the library's mean.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// `work` returns false when the operation gave no usable result; the benchmark then stops with
// that error.
template <typename Work>
void TimeEach(benchmark::State& state, Work work)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> micros;
    for (auto _ : state) {
        const auto started = Clock::now();
        if (!work()) {
            state.SkipWithError("no usable reply");
            return;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

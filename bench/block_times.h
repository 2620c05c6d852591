// What the process benchmarks measure besides the benchmark's own time: the thread's CPU time and
// the spread of single blocks' wall-clock times.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace block_times
{

// CPU time of the calling thread, in seconds.
inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Mean, p99 and max of the blocks' wall-clock times, in microseconds.
inline void countBlockTimes(benchmark::State& state, std::vector<double>& blockSeconds)
{
    double sum = 0.0;
    for (double s : blockSeconds)
        sum += s;
    std::sort(blockSeconds.begin(), blockSeconds.end());
    const size_t p99 = std::min(blockSeconds.size() - 1, blockSeconds.size() * 99 / 100);
    state.counters["mean_us"] = 1e6 * sum / static_cast<double>(blockSeconds.size());
    state.counters["p99_us"] = 1e6 * blockSeconds[p99];
    state.counters["max_us"] = 1e6 * blockSeconds.back();
}

} // namespace block_times

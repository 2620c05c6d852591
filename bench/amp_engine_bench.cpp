// Cost of the amplifier engines: ns per stereo frame (mean, and the worst 64-frame block) for
// every model, the full engine in stereo and in mono and the economy engine, with the cabinet on
// and off, at 44.1, 48 and 96 kHz; the cost of each heavy control change to an engine that runs no
// frame (it holds the re-design), and that of a block carrying a change to both engines; runs of
// 256 frames frame by frame and as one processFrames call.
#include "amp/amp_engine.h"
#include "amp/amp_engine_eco.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr int kBlock = 64; // frames per timed block
constexpr int kInputLength = 4096;

enum Variant : int
{
    kFullStereo = 0,
    kFullMono = 1,
    kEco = 2
};

// The parameter table's defaults, with the model and the rate of the case.
struct Settings
{
    int rate = 48000;
    unsigned model = 0;
    unsigned cabSwitch = 0;
    float gains[12] = {1.33f, 1.33f, 1, 1, 1, 1, 1, 1, 0.7f, 0.7f, 0.8f, 0.9f};
};

void setUp(CAmpEngine& e, const Settings& s)
{
    const float* g = s.gains;
    e.reset(s.rate, 1.0f, s.model, 0.05f, 0.5f, 0.5f, 0.5f, 1.0f, 4, 245, 155, 0.0f, g[0], g[1],
            g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11]);
    e.prepare(s.rate, 1.0f, s.model, 0.05f, 0.5f, 0.5f, 0.5f, 1.0f, 4, 245, 155, 0.0f, g[0], g[1],
              g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], 0, 1.0, 0, 40.0f, 25.0f,
              30.0f);
}

void setUp(CAmpEngineEco& e, const Settings& s)
{
    const float* g = s.gains;
    e.toneMixA = e.toneMixB = 1.0;
    e.reset(s.rate, 1.0f, s.model, 0.05f, 0.5f, 0.5f, 0.5f, 1.0f, 14, 15, g[0], g[1], g[2], g[3],
            g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11]);
    e.prepare(s.rate, 1.0f, s.model, 0.05f, 0.5f, 0.5f, 0.5f, 1.0f, 14, 15, g[0], g[1], g[2], g[3],
              g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], 0, 1.0, 0, 40.0f, 25.0f, 30.0f);
}

const std::vector<float>& input()
{
    static const std::vector<float> samples = []
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
        std::vector<float> v(2 * kInputLength);
        for (float& x : v)
            x = dist(rng);
        return v;
    }();
    return samples;
}

// Times blocks of kBlock frames; reports the mean and the worst block per frame.
template <class Frame>
void timeFrames(benchmark::State& state, Frame frame)
{
    const std::vector<float>& in = input();
    float out[2];
    int position = 0;
    double worst = 0.0;
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i)
        {
            frame(&in[2 * size_t(position)], out);
            position = (position + 1) % kInputLength;
        }
        benchmark::DoNotOptimize(out);
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        worst = std::max(worst, took.count());
        total += took.count();
    }
    const double frames = double(state.iterations()) * kBlock;
    state.SetItemsProcessed(int64_t(frames));
    state.counters["ns_per_frame"] = total / frames;
    // The process's CPU time per frame: steadier than the wall clock on a shared machine.
    state.counters["cpu_per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst_block_ns_per_frame"] = worst / kBlock;
}

// Arguments: variant, model, cabinet switch (1 bypasses it), sample rate.
void BM_AmpEngineFrame(benchmark::State& state)
{
    Settings s;
    const int variant = int(state.range(0));
    s.model = unsigned(state.range(1));
    s.cabSwitch = unsigned(state.range(2));
    s.rate = int(state.range(3));
    if (variant == kEco)
    {
        auto e = std::make_unique<CAmpEngineEco>(s.rate);
        setUp(*e, s);
        timeFrames(state,
                   [&](const float* in, float* out)
                   {
                       e->processFrame(in, out, 2, 2, 2, 1, s.model, s.cabSwitch, 1.0f, 1.0f, 1.0f,
                                       0, 0, 0.13f, 1.0f, 1.0f);
                   });
        return;
    }
    auto e = std::make_unique<CAmpEngine>(s.rate);
    setUp(*e, s);
    const int mode = variant == kFullStereo ? 2 : 0;
    timeFrames(state,
               [&](const float* in, float* out)
               {
                   e->processFrame(in, out, 2, 2, mode, 0, 0.0f, s.model, s.cabSwitch, 1.0f, 1.0f,
                                   1.0f, 0, 0, 0.13f, 1.0f, 1.0f);
               });
}

void frameArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"variant", "model", "cabOff", "rate"});
    for (int rate : {44100, 48000, 96000})
        for (int variant : {kFullStereo, kFullMono, kEco})
            for (int model = 0; model < 4; ++model)
                for (int cabOff : {0, 1})
                    b->Args({variant, model, cabOff, rate});
}

BENCHMARK(BM_AmpEngineFrame)->Apply(frameArgs)->Unit(benchmark::kNanosecond);

// Runs of kRunFrames frames from the shared input through `process` (one run per iteration):
// ns per stereo frame.
constexpr unsigned kRunFrames = 256;

template <class Process>
void timeRuns(benchmark::State& state, Process process)
{
    const std::vector<float>& in = input();
    std::vector<float> out(2 * kRunFrames);
    size_t position = 0;
    for (auto _ : state)
    {
        process(&in[2 * position], out.data());
        benchmark::DoNotOptimize(out.data());
        position = (position + kRunFrames) % kInputLength;
    }
    const double frames = double(state.iterations()) * kRunFrames;
    state.SetItemsProcessed(int64_t(frames));
    state.counters["cpu_per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A run through the full engine, frame by frame (0) or as one processFrames call (1).
// Arguments: call, settings (0 the defaults, 1 "UHG2Amp" at width 1), rate.
void BM_AmpEngineRun(benchmark::State& state)
{
    const bool run = state.range(0) != 0;
    const bool worst = state.range(1) != 0;
    Settings s;
    s.model = worst ? 3 : 0;
    s.rate = int(state.range(2));
    const float width = worst ? 1.0f : 0.0f;
    auto e = std::make_unique<CAmpEngine>(s.rate);
    setUp(*e, s);
    timeRuns(state,
             [&](const float* x, float* out)
             {
                 if (run)
                     e->processFrames(x, out, kRunFrames, 2, 2, 2, 0, width, s.model, 0, 1.0f, 1.0f,
                                      1.0f, 0, 0, 0.13f, 1.0f, 1.0f);
                 else
                     for (unsigned i = 0; i < kRunFrames; ++i)
                         e->processFrame(x + 2 * i, &out[2 * i], 2, 2, 2, 0, width, s.model, 0,
                                         1.0f, 1.0f, 1.0f, 0, 0, 0.13f, 1.0f, 1.0f);
             });
}

BENCHMARK(BM_AmpEngineRun)
    ->ArgNames({"run", "worst", "rate"})
    ->ArgsProduct({{0, 1}, {0, 1}, {48000, 96000}})
    ->Unit(benchmark::kMicrosecond);

// The same for the economy engine. Arguments: call, model, rate.
void BM_AmpEngineEcoRun(benchmark::State& state)
{
    const bool run = state.range(0) != 0;
    Settings s;
    s.model = unsigned(state.range(1));
    s.rate = int(state.range(2));
    auto e = std::make_unique<CAmpEngineEco>(s.rate);
    setUp(*e, s);
    timeRuns(state,
             [&](const float* x, float* out)
             {
                 if (run)
                     e->processFrames(x, out, kRunFrames, 2, 2, 2, 1, s.model, 0, 1.0f, 1.0f, 1.0f,
                                      0, 0, 0.13f, 1.0f, 1.0f);
                 else
                     for (unsigned i = 0; i < kRunFrames; ++i)
                         e->processFrame(x + 2 * i, &out[2 * i], 2, 2, 2, 1, s.model, 0, 1.0f, 1.0f,
                                         1.0f, 0, 0, 0.13f, 1.0f, 1.0f);
             });
}

BENCHMARK(BM_AmpEngineEcoRun)
    ->ArgNames({"run", "model", "rate"})
    ->ArgsProduct({{0, 1}, {0, 3}, {48000, 96000}})
    ->Unit(benchmark::kMicrosecond);

// Arguments: engine (0 full, 1 economy), control ID; model "UHG2Amp", the costliest re-designs.
void BM_AmpEngineControlChange(benchmark::State& state)
{
    const bool eco = state.range(0) != 0;
    const int id = int(state.range(1));
    Settings s;
    s.model = 3;
    const float* g = s.gains;
    unsigned cab = 0;
    auto full = std::make_unique<CAmpEngine>(s.rate);
    auto economy = std::make_unique<CAmpEngineEco>(s.rate);
    setUp(*full, s);
    setUp(*economy, s);
    for (auto _ : state)
    {
        cab = (cab + 1) % 9;
        if (eco)
            economy->onControlChanged(s.rate, id, s.model, 0, 1.0, 0.05f, 0.5f, 0.5f, 0.5f, 1.0f,
                                      1.0f, cab, 40.0f, 25.0f, 30.0f, 14, 15, g[0], g[1], g[2],
                                      g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11]);
        else
            full->onControlChanged(s.rate, id, s.model, 0, 1.0, 0.05f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f,
                                   cab, 40.0f, 25.0f, 30.0f, 4, g[0], g[1], g[2], g[3], g[4], g[5],
                                   g[6], g[7], g[8], g[9], g[10], g[11], 0.0f, 245, 155);
        benchmark::ClobberMemory();
    }
}

// Tone (Treble 12), bright (Gain 6), model (AmpModel 118), cabinet (Cab 19).
BENCHMARK(BM_AmpEngineControlChange)
    ->ArgNames({"eco", "id"})
    ->ArgsProduct({{0, 1}, {12, 6, 118, 19}})
    ->Unit(benchmark::kMicrosecond);

// A block carrying a control change, as the product makes it: both engines are told, the selected
// one runs the 64 frames. Arguments: selected engine (0 full, 1 economy), control ID; "UHG2Amp".
void BM_AmpEngineChangeInBlock(benchmark::State& state)
{
    const bool eco = state.range(0) != 0;
    const int id = int(state.range(1));
    Settings s;
    s.model = 3;
    const float* g = s.gains;
    unsigned cab = 0;
    auto full = std::make_unique<CAmpEngine>(s.rate);
    auto economy = std::make_unique<CAmpEngineEco>(s.rate);
    setUp(*full, s);
    setUp(*economy, s);
    timeFrames(state,
               [&, frame = 0](const float* in, float* out) mutable
               {
                   if (frame++ % kBlock == 0)
                   {
                       cab = (cab + 1) % 9;
                       full->onControlChanged(s.rate, id, s.model, 0, 1.0, 0.05f, 0.5f, 0.5f, 0.5f,
                                              1.0f, 1.0f, cab, 40.0f, 25.0f, 30.0f, 4, g[0], g[1],
                                              g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10],
                                              g[11], 0.0f, 245, 155);
                       economy->onControlChanged(s.rate, id, s.model, 0, 1.0, 0.05f, 0.5f, 0.5f,
                                                 0.5f, 1.0f, 1.0f, cab, 40.0f, 25.0f, 30.0f, 14, 15,
                                                 g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7],
                                                 g[8], g[9], g[10], g[11]);
                   }
                   if (eco)
                       economy->processFrame(in, out, 2, 2, 2, 1, s.model, 0, 1.0f, 1.0f, 1.0f, 0,
                                             0, 0.13f, 1.0f, 1.0f);
                   else
                       full->processFrame(in, out, 2, 2, 2, 0, 0.0f, s.model, 0, 1.0f, 1.0f, 1.0f,
                                          0, 0, 0.13f, 1.0f, 1.0f);
               });
}

BENCHMARK(BM_AmpEngineChangeInBlock)
    ->ArgNames({"eco", "id"})
    ->ArgsProduct({{0, 1}, {12, 6, 19, 34}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

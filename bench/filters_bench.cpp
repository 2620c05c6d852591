// Per-sample cost of the small filters: mean ns per sample on noise and on a decaying tail
// (loud input, then silence), and the worst and 99th-percentile single sample.
#include "dsp/dc_blocker.h"
#include "dsp/dc_blocker_stereo.h"
#include "dsp/dist_clip_stage.h"
#include "dsp/dist_gain_filter.h"
#include "dsp/dist_tone_filter.h"
#include "dsp/stage_filter_a.h"
#include "dsp/stage_filter_b.h"
#include "dsp/stage_filter_c.h"
#include "dsp/state_variable_filter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <random>
#include <string>
#include <vector>

namespace
{

// Sample rate handed to every filter's constructor and init call below.
constexpr int kSampleRate = 48000;
// Samples per timed iteration, and the length of the shared noise buffer.
constexpr size_t kBlock = 4096;

// Fixed seed 42, so every benchmark and every run sees the same noise, uniform in [-1, 1).
std::vector<double> makeNoise(size_t count)
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> out(count);
    for (double& v : out)
        v = dist(rng);
    return out;
}

// Function-local static: the noise is built once, on first use, and every benchmark reads that one
// buffer.
const std::vector<double>& noise()
{
    static const std::vector<double> n = makeNoise(kBlock);
    return n;
}

// Mean cost per sample, on noise or, after one loud block, on silence: the tail runs through
// the range where unguarded filters would produce subnormal numbers.
template <class Filter, class Step>
void meanCost(benchmark::State& state, const Filter& prototype, Step step, bool tail)
{
    // Works on a copy, so each registered benchmark starts from the prototype's state and the
    // prototype is never changed.
    Filter f = prototype;
    const std::vector<double> silence(kBlock, 0.0);
    const std::vector<double>& input = tail ? silence : noise();
    // One block of noise goes through before timing, so the timed silence starts with a decaying
    // state. The state keeps decaying across iterations, so later iterations run deeper into the
    // tail.
    if (tail)
        for (double x : noise())
            step(f, x);
    for (auto _ : state)
    {
        // DoNotOptimize keeps each output live, so the call cannot be dropped as unused.
        for (double x : input)
            benchmark::DoNotOptimize(step(f, x));
        benchmark::ClobberMemory();
    }
    // Counts 4096 items per iteration, one for each sample.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBlock));
    // Seconds per sample, shown with an SI prefix ("3.1n" is 3.1 ns).
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Times every call: noise, then a long silence, repeatedly. The clock's own cost (the
// cheapest empty measurement) is subtracted.
template <class Filter, class Step>
void singleSampleCost(benchmark::State& state, const Filter& prototype, Step step)
{
    using Clock = std::chrono::steady_clock;
    // Starts at 1e9 ns so the first measurement replaces it. The minimum over 10000 back-to-back
    // clock reads is taken as the clock's cost.
    double overhead = 1e9;
    for (int i = 0; i < 10000; ++i)
    {
        const auto t0 = Clock::now();
        const auto t1 = Clock::now();
        overhead = std::min(overhead, std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    Filter f = prototype;
    std::vector<double> times;
    // Room for at least 1 << 20 (1048576) times, reserved before timing. The capacity check below
    // stops recording instead of letting the vector grow, so no reallocation lands inside a timed
    // sample.
    times.reserve(1 << 20);
    // Sample count over all iterations, used to pick the input block.
    size_t n = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 64; ++i, ++n)
        {
            // One block in eight is noise, the other seven are silence. For example, n in [0,
            // 4096) reads noise, n in [4096, 32768) gets zeros, and n = 32768 starts noise again.
            const double x = (n / kBlock) % 8 == 0 ? noise()[n % kBlock] : 0.0;
            const auto t0 = Clock::now();
            benchmark::DoNotOptimize(step(f, x));
            const auto t1 = Clock::now();
            // Once the buffer is full, later samples are still processed but not recorded.
            if (times.size() < times.capacity())
                times.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() -
                                overhead);
        }
    }
    // No times are recorded when the loop ran no iterations.
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    // The clamp at 0 covers samples that measured below the subtracted clock cost.
    state.counters["worst_ns"] = std::max(0.0, times.back());
    // For 1000 times, the 99th percentile is index 990 of the sorted vector.
    state.counters["p99_ns"] = std::max(0.0, times[times.size() * 99 / 100]);
    state.counters["median_ns"] = std::max(0.0, times[times.size() / 2]);
}

// Each filter gets three benchmarks. The lambdas capture the prototype and step by copy, so they
// stay valid after this call returns.
template <class Filter, class Step>
void registerFilter(const std::string& name, const Filter& prototype, Step step)
{
    benchmark::RegisterBenchmark((name + "/noise").c_str(), [=](benchmark::State& st)
                                 { meanCost(st, prototype, step, false); });
    benchmark::RegisterBenchmark((name + "/tail").c_str(), [=](benchmark::State& st)
                                 { meanCost(st, prototype, step, true); });
    benchmark::RegisterBenchmark((name + "/single_sample").c_str(), [=](benchmark::State& st)
                                 { singleSampleCost(st, prototype, step); });
}

// A generic lambda that works for any filter with process(double).
const auto mono = [](auto& f, double x)
{
    return f.process(x);
};

// Mean cost per frame of two channels: per-sample calls, left then right, against one run.
template <class Make>
void registerStereo(const std::string& name, Make make)
{
    using Filter = decltype(make());
    // Left gets the noise and right its negation, written interleaved. Each channel is a separate
    // instance called once per sample.
    benchmark::RegisterBenchmark((name + "/stereo_per_sample").c_str(),
                                 [=](benchmark::State& state)
                                 {
                                     // Two fresh filters from make(), one per channel, reused
                                     // across iterations.
                                     Filter left = make(), right = make();
                                     std::vector<double> frames(2 * kBlock);
                                     for (auto _ : state)
                                     {
                                         for (size_t i = 0; i < kBlock; ++i)
                                         {
                                             frames[2 * i] = left.process(noise()[i]);
                                             frames[2 * i + 1] = right.process(-noise()[i]);
                                         }
                                         benchmark::ClobberMemory();
                                     }
                                     state.counters["per_frame"] = benchmark::Counter(
                                         static_cast<double>(state.iterations() * kBlock),
                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
                                 });
    // Fills the interleaved buffer, then hands both filters, the buffer and the frame count to the
    // filter's static processRun in one call.
    benchmark::RegisterBenchmark((name + "/stereo_run").c_str(),
                                 [=](benchmark::State& state)
                                 {
                                     Filter left = make(), right = make();
                                     std::vector<double> frames(2 * kBlock);
                                     for (auto _ : state)
                                     {
                                         for (size_t i = 0; i < kBlock; ++i)
                                         {
                                             // Refilled every iteration, so each run gets the same
                                             // noise whatever processRun left in the buffer.
                                             frames[2 * i] = noise()[i];
                                             frames[2 * i + 1] = -noise()[i];
                                         }
                                         Filter::processRun(left, right, frames.data(), kBlock);
                                         benchmark::ClobberMemory();
                                     }
                                     state.counters["per_frame"] = benchmark::Counter(
                                         static_cast<double>(state.iterations() * kBlock),
                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
                                 });
}

// The distortion pedal's stages for one channel, as the product sets them up at defaults.
struct PedalStages
{
    // The curve indices and init arguments are applied after the members' constructors have run.
    PedalStages()
    {
        clip2.selectCurve(1);
        clip3.selectCurve(2);
        gain.init(0, 0, 0, 0.5, kSampleRate);
        tone.init(4, 0, 0.5, 1.0, kSampleRate);
        volumeStage.init(0, 0, 0.5, kSampleRate);
    }
    CStageFilterC inputStage{kSampleRate, 0};
    CDistClipStage clip1, clip2, clip3;
    CDistGainFilter gain{0.0, kSampleRate, 0};
    CStageFilterA middleStage{kSampleRate, 0};
    CDistToneFilter tone{0.5, kSampleRate, 0};
    CStageFilterB volumeStage{0.0, kSampleRate, 0};
};

// 4096 / 256 gives 16 runs per block in pedalCost.
constexpr int kPedalRun = 256; // frames per run, as the product takes them
// Input scale factors, applied before inputStage, clip2 and clip3 in that order.
constexpr double kLevels[3] = {0.7, 0.7, 0.8};

// Both channels' pedals over runs of frames: each stage over the run by per-sample calls.
void pedalPerSample(PedalStages (&p)[2], double* frames, int n)
{
    // Runs one stage over the whole run before the next stage starts. Frame i's channel k sits at
    // index 2 * i + k.
    const auto stage = [&](auto step)
    {
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 2; ++k)
                frames[2 * i + k] = step(p[k], frames[2 * i + k]);
    };
    // The chain order, which pedalInPairs must match: input, clip1, gain, clip2, middle, clip3,
    // tone, volume.
    stage([](PedalStages& s, double x) { return s.inputStage.process(x * kLevels[0]); });
    stage([](PedalStages& s, double x) { return s.clip1.process(x); });
    stage([](PedalStages& s, double x) { return s.gain.process(x); });
    stage([](PedalStages& s, double x) { return s.clip2.process(x * kLevels[1]); });
    stage([](PedalStages& s, double x) { return s.middleStage.process(x); });
    stage([](PedalStages& s, double x) { return s.clip3.process(x * kLevels[2]); });
    stage([](PedalStages& s, double x) { return s.tone.process(x); });
    stage([](PedalStages& s, double x) { return s.volumeStage.process(x); });
}

// Runs step over every frame of the run, both channels in one register.
template <class Step>
void forFrames(double* frames, int n, Step step)
{
    // Each unaligned two-double load is one stereo frame, left in the low lane and right in the
    // high.
    for (int i = 0; i < n; ++i)
        _mm_storeu_pd(frames + 2 * i, step(_mm_loadu_pd(frames + 2 * i)));
}

// Every stage's pair for one run; the stages take their state back at the end of it.
struct PedalPairs
{
    explicit PedalPairs(PedalStages (&p)[2])
        : inputStage(CStageFilterC::pair(p[0].inputStage, p[1].inputStage))
        , clip1(p[0].clip1, p[1].clip1)
        , gain(CDistGainFilter::pair(p[0].gain, p[1].gain))
        , clip2(p[0].clip2, p[1].clip2)
        , middleStage(CStageFilterA::pair(p[0].middleStage, p[1].middleStage))
        , clip3(p[0].clip3, p[1].clip3)
        , tone(CDistToneFilter::pair(p[0].tone, p[1].tone))
        , volumeStage(CStageFilterB::pair(p[0].volumeStage, p[1].volumeStage))
    {
    }
    // Because the stores run in the destructor, the PedalStages see the run's final state only
    // when the PedalPairs goes out of scope.
    ~PedalPairs()
    {
        inputStage.store();
        clip1.store();
        gain.store();
        clip2.store();
        middleStage.store();
        clip3.store();
        tone.store();
        volumeStage.store();
    }
    // Members are constructed in declaration order, which matches the initializer list.
    CCircuitBiquad::Pair inputStage;
    CDistClipStage::Pair clip1;
    CCircuitBiquad::Pair gain;
    CDistClipStage::Pair clip2;
    CCircuitBiquad::Pair middleStage;
    CDistClipStage::Pair clip3;
    CCircuitBiquad::Pair tone;
    CCircuitBiquad::Pair volumeStage;
};

// Broadcasts one level to both lanes, so both channels get the same scaling.
__m128d level(int k)
{
    return _mm_set1_pd(kLevels[k]);
}

// The same through the stages' pairs, as the product runs them: each filter with the clip that
// follows it, the last two filters together.
void pedalInPairs(PedalStages (&p)[2], double* frames, int n)
{
    PedalPairs s(p);
    // Four passes instead of eight. Each fuses consecutive stages in pedalPerSample's order, with
    // the same level applied between them.
    forFrames(frames, n,
              [&](__m128d v) { return s.clip1.step(s.inputStage.step(_mm_mul_pd(v, level(0)))); });
    forFrames(frames, n,
              [&](__m128d v) { return s.clip2.step(_mm_mul_pd(s.gain.step(v), level(1))); });
    forFrames(frames, n,
              [&](__m128d v) { return s.clip3.step(_mm_mul_pd(s.middleStage.step(v), level(2))); });
    forFrames(frames, n, [&](__m128d v) { return s.volumeStage.step(s.tone.step(v)); });
}

// Mean cost per stereo frame of the whole pedal on noise; loud noise takes the clips onto their
// extensions half of the time.
void pedalCost(benchmark::State& state, void (*run)(PedalStages (&)[2], double*, int),
               double amplitude)
{
    // Both channels' pedals persist across iterations, so filter state carries over from block to
    // block.
    PedalStages p[2];
    std::vector<double> frames(2 * kBlock);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kBlock; ++i)
        {
            // amplitude 0.25 keeps the input within ±0.25. At 4.0 it spans ±4.
            frames[2 * i] = amplitude * noise()[i];
            frames[2 * i + 1] = -amplitude * noise()[i];
        }
        // frames.data() + 2 * i points at frame i. Runs start at frames 0, 256, …, 3840.
        for (size_t i = 0; i < kBlock; i += kPedalRun)
            run(p, frames.data() + 2 * i, kPedalRun);
        benchmark::ClobberMemory();
    }
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// An immediately invoked lambda, run during static initialisation so every benchmark is registered
// before the benchmark library lists them. The bool itself is not read.
const bool registered = []
{
    registerFilter("DCBlocker", CDCBlocker(5.0, kSampleRate), mono);
    // The two channels ride in one complex value, x in the real part and -x in the imaginary. Only
    // the real output is returned.
    registerFilter("DCBlockerStereo", CDCBlockerStereo(5.0, kSampleRate),
                   [](CDCBlockerStereo& f, double x)
                   {
                       f.process(std::complex<double>(x, -x));
                       return f.getOutput().real();
                   });
    // Configured once, then copied into the single-channel benchmarks and, by the captures below,
    // into every stereo instance.
    CDistGainFilter gain(0.0, kSampleRate, 0);
    gain.init(0, 0, 0, 0.5, kSampleRate);
    registerFilter("DistGainFilter", gain, mono);
    CDistToneFilter tone(0.5, kSampleRate, 0);
    tone.init(4, 0, 0.5, 1.0, kSampleRate);
    registerFilter("DistToneFilter", tone, mono);
    registerFilter("StageFilterA", CStageFilterA(kSampleRate, 0), mono);
    CStageFilterB stageB(0.0, kSampleRate, 0);
    stageB.init(0, 0, 0.5, kSampleRate);
    registerFilter("StageFilterB", stageB, mono);
    registerFilter("StageFilterC", CStageFilterC(kSampleRate, 0), mono);
    // Each make() call returns a fresh copy of the configured gain filter.
    registerStereo("DistGainFilter", [=] { return gain; });
    registerStereo("DistToneFilter", [=] { return tone; });
    registerStereo("StageFilterA", [] { return CStageFilterA(kSampleRate, 0); });
    registerStereo("StageFilterB", [=] { return stageB; });
    registerStereo("StageFilterC", [] { return CStageFilterC(kSampleRate, 0); });
    registerStereo("DistClipStage", [] { return CDistClipStage(); });
    using PedalRun = void (*)(PedalStages(&)[2], double*, int);
    // Each pedal runner is registered at two amplitudes. RegisterBenchmark forwards run and the
    // amplitude to pedalCost.
    const std::pair<const char*, PedalRun> pedalRuns[] = {{"per_sample", pedalPerSample},
                                                          {"paired", pedalInPairs}};
    for (const auto& [what, run] : pedalRuns)
    {
        benchmark::RegisterBenchmark((std::string("PedalStages/quiet/") + what).c_str(), pedalCost,
                                     run, 0.25);
        benchmark::RegisterBenchmark((std::string("PedalStages/loud/") + what).c_str(), pedalCost,
                                     run, 4.0);
    }
    registerFilter("StateVariableFilter", CStateVariableFilter(440.0, kSampleRate, 0.5), mono);
    return true;
}();

} // namespace

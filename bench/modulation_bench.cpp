// Per-sample cost of the LFOs, delay primitives, modulated delays, phaser, reverb and the
// engines' stereo echo.
// Each iteration processes one block; "per_sample" reports the time per sample.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "dsp/all_pass_delay.h"
#include "dsp/delay_line.h"
#include "dsp/fractional_delay.h"
#include "dsp/modulated_delay.h"
#include "dsp/modulation_lfo.h"
#include "dsp/phaser.h"
#include "dsp/reverb.h"
#include "dsp/stereo_delay.h"
#include "dsp/wave_table_lfo.h"

namespace
{

constexpr int kBlock = 512;
constexpr int kRate = 44100;

const std::vector<double>& guitarLikeInput()
{
    static const std::vector<double> input = []
    {
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> noise(-0.1, 0.1);
        std::vector<double> x(kBlock);
        for (int n = 0; n < kBlock; ++n)
            x[n] = 0.5 * std::sin(2.0 * 3.141592653589793 * 196.0 * n / kRate) + noise(rng);
        return x;
    }();
    return input;
}

void reportPerSample(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Block>
void runBlock(benchmark::State& state, Block& block, const std::vector<double>& input)
{
    for (auto _ : state)
    {
        double sum = 0.0;
        for (double x : input)
            sum += block.process(x);
        benchmark::DoNotOptimize(sum);
    }
    reportPerSample(state);
}

void BM_WaveTableLfo(benchmark::State& state)
{
    CWaveTableLfo lfo;
    lfo.rateHz = 5.0f;
    lfo.waveform = 2;
    lfo.reset();
    for (auto _ : state)
    {
        float main = 0.0f, quadrature = 0.0f;
        for (int n = 0; n < kBlock; ++n)
        {
            lfo.process(&main, &quadrature);
            benchmark::DoNotOptimize(main);
        }
    }
    reportPerSample(state);
}
BENCHMARK(BM_WaveTableLfo);

void BM_ModulationLfo(benchmark::State& state)
{
    CModulationLfo lfo(1024, kRate, 0.5, false, 0, 0, 1);
    for (auto _ : state)
    {
        double main = 0.0, quadrature = 0.0;
        for (int n = 0; n < kBlock; ++n)
        {
            lfo.process(&main, &quadrature);
            benchmark::DoNotOptimize(main);
        }
    }
    reportPerSample(state);
}
BENCHMARK(BM_ModulationLfo);

void BM_CombDelayLine(benchmark::State& state)
{
    CDelayLine comb(kRate, 1116.5, -0.69);
    runBlock(state, comb, guitarLikeInput());
}
BENCHMARK(BM_CombDelayLine);

void BM_AllPassDelay(benchmark::State& state)
{
    CAllPassDelay allPass(kRate, 225, -0.6);
    runBlock(state, allPass, guitarLikeInput());
}
BENCHMARK(BM_AllPassDelay);

void BM_FractionalDelaySwept(benchmark::State& state)
{
    CFractionalDelay line(kRate, 5.0, 2 * kRate, 0.5, 0.5);
    const std::vector<double>& input = guitarLikeInput();
    double ms = 5.0;
    for (auto _ : state)
    {
        double sum = 0.0;
        for (double x : input)
        {
            ms = ms < 30.0 ? ms + 0.001 : 5.0;
            line.setDelayMs(ms);
            sum += line.process(x);
        }
        benchmark::DoNotOptimize(sum);
    }
    reportPerSample(state);
}
BENCHMARK(BM_FractionalDelaySwept);

void BM_ModulatedDelay(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    CModulatedDelay delay(kRate, 1024, 2 * kRate, mode);
    delay.prepare(kRate, 1.0, 1.0, 0, 0, 0.5, 0.5, mode);
    runBlock(state, delay, guitarLikeInput());
}
BENCHMARK(BM_ModulatedDelay)
    ->ArgName("mode")
    ->Arg(CModulatedDelay::kFlanger)
    ->Arg(CModulatedDelay::kVibrato)
    ->Arg(CModulatedDelay::kChorus);

// The same through runs of 256 samples, as the product calls it.
void BM_ModulatedDelayRun(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    CModulatedDelay delay(kRate, 1024, 2 * kRate, mode);
    delay.prepare(kRate, 1.0, 1.0, 0, 0, 0.5, 0.5, mode);
    const std::vector<double>& input = guitarLikeInput();
    std::vector<double> samples(input.size());
    for (auto _ : state)
    {
        samples = input;
        for (size_t first = 0; first < samples.size(); first += 256)
            delay.processRun(samples.data() + first, 256);
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state);
}
BENCHMARK(BM_ModulatedDelayRun)
    ->ArgName("mode")
    ->Arg(CModulatedDelay::kFlanger)
    ->Arg(CModulatedDelay::kVibrato)
    ->Arg(CModulatedDelay::kChorus);

// A stereo pair on the chorus, the right channel in wide mode, sample by sample (arg 0) or
// through runs of 256 frames (arg 1); per_sample counts one stereo frame.
void BM_ModulatedDelayPair(benchmark::State& state)
{
    const bool runs = state.range(0) != 0;
    const int mode = CModulatedDelay::kChorus;
    CModulatedDelay left(kRate, 1024, 2 * kRate, mode), right(kRate, 1024, 2 * kRate, mode);
    left.prepare(kRate, 1.0, 1.0, 0, 0, 0.5, 0.5, mode);
    right.prepare(kRate, 1.0, 1.0, 0, 1, 0.5, 0.5, mode);
    const std::vector<double>& input = guitarLikeInput();
    std::vector<double> l(input.size()), r(input.size());
    for (auto _ : state)
    {
        l = input;
        r = input;
        if (runs)
            for (size_t first = 0; first < l.size(); first += 256)
                CModulatedDelay::processPairRun(left, right, l.data() + first, r.data() + first,
                                                256);
        else
            for (size_t n = 0; n < l.size(); ++n)
            {
                l[n] = left.process(l[n]);
                r[n] = right.process(r[n]);
            }
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state);
}
BENCHMARK(BM_ModulatedDelayPair)->ArgName("run")->Arg(0)->Arg(1);

void BM_PhaserTypical(benchmark::State& state)
{
    CPhaser phaser(kRate, 1024);
    phaser.prepare(0.34, 0.5, 0, 0, 0.5, 1.0, 3.75, 0.3, 0.5); // the product's defaults
    runBlock(state, phaser, guitarLikeInput());
}
BENCHMARK(BM_PhaserTypical);

// Worst case: fastest sweep over the widest ranges, wide mode, highest feedback, so all six
// stages are re-designed (six tan() calls) every sample near the top of the band.
void BM_PhaserWorstCase(benchmark::State& state)
{
    CPhaser phaser(kRate, 1024);
    phaser.prepare(5.0, 1.0, 0, 1, 0.99, 1.0, 1.0, 1.0, 0.99);
    runBlock(state, phaser, guitarLikeInput());
}
BENCHMARK(BM_PhaserWorstCase);

// A stereo pair on the product's defaults, the right channel run alone (arg 0) or against the
// left as partner (arg 1); per_sample counts one stereo frame.
void BM_PhaserStereoPair(benchmark::State& state)
{
    const bool partnered = state.range(0) != 0;
    CPhaser left(kRate, 1024), right(kRate, 1024);
    for (CPhaser* phaser : {&left, &right})
        phaser->prepare(0.34, 0.5, 0, 0, 0.5, 1.0, 3.75, 0.3, 0.5);
    const std::vector<double>& input = guitarLikeInput();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (double x : input)
        {
            sum += left.process(x);
            sum += partnered ? right.process(x, left) : right.process(x);
        }
        benchmark::DoNotOptimize(sum);
    }
    reportPerSample(state);
}
BENCHMARK(BM_PhaserStereoPair)->ArgName("partner")->Arg(0)->Arg(1);

// A prepared pair taken through runs of 256 frames, the right channel on `right` or (null) mono;
// per_sample counts one frame.
void runPhaserFrames(benchmark::State& state, CPhaser& left, CPhaser* right)
{
    struct Frame
    {
        double left, right;
    };
    std::vector<Frame> frames(kBlock);
    const std::vector<double>& input = guitarLikeInput();
    for (auto _ : state)
    {
        for (int n = 0; n < kBlock; ++n)
            frames[n] = {input[n], -input[n]};
        for (int start = 0; start < kBlock; start += 256)
            CPhaser::processFrames(left, right, frames.data() + start, 256);
        benchmark::DoNotOptimize(frames.data());
    }
    reportPerSample(state);
}

// The same pair in runs, in stereo or mono, with the default feedback or none.
void BM_PhaserFrames(benchmark::State& state)
{
    const bool stereo = state.range(0) != 0;
    const double feedback = state.range(1) ? 0.5 : 0.0;
    CPhaser left(kRate, 1024), right(kRate, 1024);
    for (CPhaser* phaser : {&left, &right})
        phaser->prepare(0.34, 0.5, 0, 0, feedback, 1.0, 3.75, 0.3, 0.5);
    runPhaserFrames(state, left, stereo ? &right : nullptr);
}
BENCHMARK(BM_PhaserFrames)->ArgNames({"stereo", "feedback"})->ArgsProduct({{0, 1}, {0, 1}});

// The slowest loop, in stereo runs: every stage at the bottom of its range, the highest feedback.
void BM_PhaserSlowLoop(benchmark::State& state)
{
    CPhaser left(kRate, 1024), right(kRate, 1024);
    for (CPhaser* phaser : {&left, &right})
        phaser->prepare(0.34, 0.5, 0, 0, 0.989010989010989, 1.0, 1.0, 0.0, 0.989);
    runPhaserFrames(state, left, &right);
}
BENCHMARK(BM_PhaserSlowLoop);

// Decaying tails in silence: the flush guards keep subnormals out of the loops.
void BM_PhaserSilentTail(benchmark::State& state)
{
    CPhaser phaser(kRate, 1024);
    phaser.prepare(5.0, 1.0, 0, 1, 0.99, 1.0, 1.0, 1.0, 0.99);
    for (double x : guitarLikeInput())
        phaser.process(x);
    const std::vector<double> silence(kBlock, 0.0);
    runBlock(state, phaser, silence);
}
BENCHMARK(BM_PhaserSilentTail);

CReverb makeReverb()
{
    return CReverb(kRate, 1116.5, -0.6902715912898277, 1188.0, -0.6049507228527126, 1277.9,
                   -0.5767930250810664, 1356.0, -0.5715575948173628, 225.0, -0.5997910762555093,
                   341.0, -0.5997910762555093);
}

void BM_Reverb(benchmark::State& state)
{
    CReverb reverb = makeReverb();
    runBlock(state, reverb, guitarLikeInput());
}
BENCHMARK(BM_Reverb);

// The reverb as the product runs it: a stereo pair through runs of 256 frames; per_sample counts
// one frame.
void BM_ReverbRun(benchmark::State& state)
{
    CReverb left = makeReverb(), right = makeReverb();
    const std::vector<double>& input = guitarLikeInput();
    std::vector<double> negated(input.size()), outLeft(input.size()), outRight(input.size());
    for (size_t n = 0; n < input.size(); ++n)
        negated[n] = -input[n];
    for (auto _ : state)
    {
        for (int start = 0; start < kBlock; start += 256)
            CReverb::processFrames(left, &right, input.data() + start, negated.data() + start,
                                   outLeft.data() + start, outRight.data() + start, 256);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
    }
    reportPerSample(state);
}
BENCHMARK(BM_ReverbRun);

void BM_ReverbSilentTail(benchmark::State& state)
{
    CReverb reverb = makeReverb();
    for (double x : guitarLikeInput())
        reverb.process(x);
    const std::vector<double> silence(kBlock, 0.0);
    runBlock(state, reverb, silence);
}
BENCHMARK(BM_ReverbSilentTail);

// The engines' echo at one second. Argument: feedback in percent (25: the loop settles within a
// second; 99: it would take minutes).
void BM_StereoDelay(benchmark::State& state)
{
    CStereoDelay delay(kRate, 1000.0, double(state.range(0)), 30.0);
    const std::vector<double>& input = guitarLikeInput();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (double x : input)
        {
            delay.process({x, -x});
            sum += delay.getOutput().real();
        }
        benchmark::DoNotOptimize(sum);
    }
    reportPerSample(state);
}
BENCHMARK(BM_StereoDelay)->ArgName("feedback")->Arg(25)->Arg(99);

} // namespace

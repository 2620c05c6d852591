// Runs of frames: the chain taken stage by stage over a run gives, bit for bit, what the same
// frames give one by one, and frames that smoothing may touch are left to processFrame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "tarnwick_vtwo_probe.h"

namespace
{

// Host parameter IDs (list indices) and normalised values.
using Setting = std::pair<uint32_t, float>;
// Every entry is applied by preparedEffect in list order; with() appends a case's extra settings
// after these, so those are set last.
const std::vector<Setting> kEveryEffect = {{69, 1.0f},  {94, 1.0f},  {83, 1.0f}, {102, 1.0f},
                                           {40, 1.0f},  {108, 1.0f}, {29, 1.0f}, {113, 1.0f},
                                           {115, 1.0f}, {76, 1.0f},  {74, 1.0f}, {30, 1.0f},
                                           {46, 0.5f},  {49, 0.5f}}; // threshold -30 dB, ratio 10.5
// Host parameter IDs used on top of kEveryEffect; kPower takes 1/3 in MuteMono, 2/3 (kEffectsMode)
// in EffectsMode and 1.0 in Bypass.
constexpr uint32_t kAmpModel = 43, kWidth = 22, kFullEco = 25, kPower = 34, kStereoMono = 0;
constexpr uint32_t kSignalSource = 75, kCompMeter = 77, kEqPrePost = 95, kChorusDepth = 36;
constexpr float kEffectsMode = 2.0f / 3.0f;

// Settings go in after initialize and before the rate is set and prepareForProcessing runs, so the
// preparation builds the objects with them; both effects of a case are built this same way.
std::unique_ptr<CTarnwickVTwo> preparedEffect(int rate, const std::vector<Setting>& settings)
{
    auto effect = std::make_unique<CTarnwickVTwo>();
    effect->initialize();
    for (const Setting& s : settings)
        effect->setControlNormalized(s.first, s.second, true);
    effect->sampleRate = rate;
    effect->prepareForProcessing();
    return effect;
}

// Compared with memcmp, so equality is bit for bit: a NaN meter matches an identical NaN, and +0
// differs from -0. The sixth value is always zero.
struct Meters
{
    float values[6];
    bool operator==(const Meters& o) const
    {
        return std::memcmp(values, o.values, sizeof values) == 0;
    }
};

Meters metersOf(const CTarnwickVTwo& e)
{
    return {{e.m_fMeterValueINL, e.m_fMeterValueINR, e.m_fMeterValueOUTL, e.m_fMeterValueOUTR,
             e.m_fMeterComp, 0.0f}};
}

// channels is 1 or 2 in every case; sideChannels is 0, 1 or 2; inPlace makes the run write over
// its own input.
struct RunCase
{
    const char* name;
    std::vector<Setting> settings;
    uint32_t channels;
    int sideChannels; // 0: no side chain
    bool inPlace;
    int rate;
};

// Feeds the run as the wrapper does: as runs while the effect takes them, else a frame alone.
// Returns how many frames went by runs.
uint32_t feed(CTarnwickVTwo& effect, FrameRun run)
{
    uint32_t inRuns = 0;
    // The first and last channel pointers: with one channel both slots hold the same buffer, so
    // the two-slot arrays below can be advanced without a channel count check.
    const float* inputs[2] = {run.inputs[0], run.inputs[run.channelCount - 1]};
    float* outputs[2] = {run.outputs[0], run.outputs[run.channelCount - 1]};
    const float* side[2] = {};
    if (run.side)
        side[0] = run.side[0], side[1] = run.side[run.sideChannelCount == 2 ? 1 : 0];
    // Each pass offers the remaining frames; processFrameRun returns how many it took, and zero
    // means it declined, so exactly one frame then goes through processFrame before the next
    // offer.
    while (run.frameCount > 0)
    {
        // The run points back at the local arrays, which are advanced after each pass, so every
        // offer starts at the first untaken frame; a null side stays null.
        run.inputs = inputs;
        run.outputs = outputs;
        run.side = run.side ? side : nullptr;
        uint32_t step = effect.processFrameRun(run);
        inRuns += step;
        if (step == 0)
        {
            float sideFrame[2] = {};
            AuxInputInfo aux;
            // The side frame is handed over through setAuxInputInfo before processFrame, as the
            // frame-by-frame twin in the test does, so both effects see the same side input.
            if (run.side)
            {
                sideFrame[0] = side[0][0];
                sideFrame[1] = run.sideChannelCount == 2 ? side[1][0] : 0.0f;
                aux.kind = 1;
                aux.frameValues = sideFrame;
                aux.channelCount = run.sideChannelCount;
                aux.valid = true;
                effect.setAuxInputInfo(&aux);
            }
            const float in[2] = {inputs[0][0], inputs[1][0]};
            float out[2];
            // Only the run's channels are copied back, so in mono the second output slot, which
            // aliases the first, is not written twice.
            effect.processFrame(in, out, run.channelCount, run.channelCount);
            for (uint32_t ch = 0; ch < run.channelCount; ++ch)
                outputs[ch][0] = out[ch];
            step = 1;
        }
        // Both slots advance even in mono, where they point into the same buffer; side pointers
        // advance only when a side chain was given.
        for (int ch = 0; ch < 2; ++ch)
        {
            inputs[ch] += step;
            outputs[ch] += step;
            if (side[ch])
                side[ch] += step;
        }
        run.frameCount -= step;
    }
    return inRuns;
}

class RunsOfFrames : public ::testing::TestWithParam<RunCase>
{
};

// One effect frame by frame, a twin through runs of uneven lengths: equal outputs and, at the
// end of every run, equal meters.
TEST_P(RunsOfFrames, GiveWhatTheFramesGiveOneByOne)
{
    // Two effects built identically: frames is fed one frame at a time, runs through feed, both on
    // the same 6000 frames.
    const RunCase& c = GetParam();
    auto frames = preparedEffect(c.rate, c.settings);
    auto runs = preparedEffect(c.rate, c.settings);
    const size_t count = 6000;
    const std::vector<double> noise = probeNoise(count * 2, 0.8);
    // A second noise with seed 11, so the side chain differs from the main input.
    const std::vector<double> side = probeNoise(count * 2, 0.9, 11);
    std::vector<float> input[2], expected[2], actual[2], sideIn[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        input[ch].resize(count);
        sideIn[ch].resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            // Bursts with silence between them, so tails and gates are crossed too.
            const bool burst = (i / 700) % 2 == 0;
            input[ch][i] = burst ? float(noise[2 * i + ch]) : 0.0f;
            sideIn[ch][i] = float(side[2 * i + ch]);
        }
        expected[ch].assign(count, 0.0f);
        // In place, the run's output buffer is its input buffer.
        actual[ch] = c.inPlace ? input[ch] : std::vector<float>(count, -9.0f);
    }

    // Run lengths cycle through these nine values, 888 frames a cycle, on both sides of 64; the
    // final run is cut to what is left, 40 frames for 6000.
    const int lengths[] = {1, 2, 63, 64, 65, 130, 7, 300, 256};
    size_t first = 0, ranInRuns = 0;
    for (int k = 0; first < count; ++k)
    {
        const uint32_t n = uint32_t(std::min<size_t>(lengths[k % 9], count - first));
        // The frame twin processes the same frames first, with the side frame set before each one
        // when the case has a side chain.
        for (size_t f = first; f < first + n; ++f)
        {
            float sideFrame[2] = {sideIn[0][f], c.sideChannels == 2 ? sideIn[1][f] : 0.0f};
            AuxInputInfo aux;
            aux.kind = 1;
            aux.frameValues = sideFrame;
            aux.channelCount = c.sideChannels;
            aux.valid = true;
            if (c.sideChannels > 0)
                frames->setAuxInputInfo(&aux);
            const float inFrame[2] = {input[0][f], input[1][f]};
            float outFrame[2];
            ASSERT_TRUE(frames->processFrame(inFrame, outFrame, c.channels, c.channels));
            for (uint32_t ch = 0; ch < c.channels; ++ch)
                expected[ch][f] = outFrame[ch];
        }
        // In place, the run reads from actual, which started as a copy of the input and is
        // overwritten as it goes.
        const std::vector<float>* source = c.inPlace ? actual : input;
        const float* inputs[2] = {source[0].data() + first, source[1].data() + first};
        float* outputs[2] = {actual[0].data() + first, actual[1].data() + first};
        const float* sides[2] = {sideIn[0].data() + first, sideIn[1].data() + first};
        FrameRun run;
        run.inputs = inputs;
        run.outputs = outputs;
        run.channelCount = c.channels;
        run.frameCount = n;
        run.side = c.sideChannels > 0 ? sides : nullptr;
        run.sideChannelCount = c.sideChannels;
        const uint32_t ran = feed(*runs, run);
        ranInRuns += ran;
        // Meters are checked at the end of every run, not only at the end of the input.
        ASSERT_TRUE(metersOf(*frames) == metersOf(*runs)) << "run ending at frame " << first + n;
        first += n;
    }
    // Exactly one frame over the whole input is declined; the glide test below shows a freshly
    // prepared effect taking runs after one processFrame call.
    EXPECT_EQ(ranInRuns, count - 1);
    // Outputs are compared bit for bit; in the out-of-place cases a -9 left in actual marks a
    // frame that was never written.
    for (uint32_t ch = 0; ch < c.channels; ++ch)
        EXPECT_EQ(std::memcmp(expected[ch].data(), actual[ch].data(), count * sizeof(float)), 0)
            << "channel " << ch;
}

// Takes base by value, so kEveryEffect itself is never changed.
std::vector<Setting> with(std::vector<Setting> base, std::initializer_list<Setting> more)
{
    base.insert(base.end(), more);
    return base;
}

// The lambda names each instance after RunCase::name. SideChainNotSelected feeds a side chain
// without setting kSignalSource.
INSTANTIATE_TEST_SUITE_P(
    Settings, RunsOfFrames,
    ::testing::Values(
        RunCase{"Defaults", {}, 2, 0, false, 44100},
        RunCase{"WorstCase", with(kEveryEffect, {{kAmpModel, 1.0f}, {kWidth, 1.0f}}), 2, 0, true,
                96000},
        RunCase{"EffectsMode", with(kEveryEffect, {{kPower, kEffectsMode}, {kEqPrePost, 1.0f}}), 2,
                0, false, 48000},
        RunCase{"EconomyMono", with(kEveryEffect, {{kFullEco, 1.0f}}), 1, 0, false, 44100},
        RunCase{"MonoModeStereoBuses", with(kEveryEffect, {{kStereoMono, 1.0f}}), 2, 0, true,
                44100},
        RunCase{"TwoChannelSideChain",
                with(kEveryEffect, {{kSignalSource, 1.0f}, {kCompMeter, 1.0f}}), 2, 2, false,
                44100},
        RunCase{"OneChannelSideChain", with(kEveryEffect, {{kSignalSource, 1.0f}}), 2, 1, false,
                44100},
        RunCase{"SideChainNotSelected", kEveryEffect, 2, 2, false, 44100},
        RunCase{"Bypass", with(kEveryEffect, {{kPower, 1.0f}}), 2, 0, true, 44100},
        RunCase{"MuteMono", with(kEveryEffect, {{kPower, 1.0f / 3.0f}}), 1, 0, false, 44100}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// A gliding control leaves the frames to processFrame; once the glide has settled, runs are taken
// again.
TEST(RunsOfFramesDeclined, WhileAControlGlides)
{
    // Eight silent frames per channel; the same run is offered three times.
    float in[2][8] = {}, out[2][8] = {};
    const float* inputs[2] = {in[0], in[1]};
    float* outputs[2] = {out[0], out[1]};
    FrameRun run;
    run.inputs = inputs;
    run.outputs = outputs;
    run.channelCount = 2;
    run.frameCount = 8;
    auto effect = preparedEffect(44100, kEveryEffect);
    const float silence[2] = {};
    float frameOut[2];
    effect->processFrame(silence, frameOut, 2, 2); // the controls' first smoothing step
    // After that one frame the run of eight is taken whole.
    EXPECT_EQ(effect->processFrameRun(run), 8u);
    // With false the control glides toward its new value, as in the setup test, and while it moves
    // the run is declined.
    effect->setControlNormalized(kChorusDepth, 0.9f, false);
    EXPECT_EQ(effect->processFrameRun(run), 0u);
    int frames = 0;
    // Capped at 441000 frames, ten seconds at 44100, so a glide that never settles fails the
    // assertion instead of hanging.
    while (effect->controlsMoving() && frames < 441000)
    {
        effect->processFrame(silence, frameOut, 2, 2);
        ++frames;
    }
    ASSERT_FALSE(effect->controlsMoving());
    EXPECT_EQ(effect->processFrameRun(run), 8u);
}

} // namespace

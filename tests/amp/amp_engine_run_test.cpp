// Runs of frames: processFrames gives, bit for bit, what as many processFrame calls give, for any
// split of the input into runs, over many convolution blocks, with a control change between runs.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "amp/amp_engine_models.h"
#include "amp_engine_fixture.h"

using namespace amp_engine_test;

namespace
{

// Five thousand frames take about three passes through kCounts, whose entries sum to 1662, so the
// run lengths restart from the first entry partway through the input.
constexpr int kFrames = 5000;
// Written before every run: an output sample the engine leaves alone keeps it.
constexpr float kUntouched = -12345.0f;
// Run lengths, repeated: single frames, partial, whole and over-long chunks, empty runs.
constexpr unsigned kCounts[] = {1, 7, 64, 65, 200, 0, 3, 128, 63, 1000, 0, 129, 2};
// Both engines see a tone control change before this frame.
constexpr int kChangeAt = 2600;

// One engine configuration per row. Its fields are copied one for one into Controls by controlsOf,
// and the other Controls fields keep their defaults.
struct Row
{
    unsigned ampModel;
    unsigned fullEco;
    float width;
    int channelMode;
    unsigned numOut;
    unsigned vintageMod;
    unsigned cabSwitch;
    unsigned delayOn;
};

// Noise bursts with silence after each, interleaved left and right.
std::vector<float> burstsAndSilence()
{
    // Both engines get this same vector, so the two outputs can be compared even though the noise
    // values themselves are never checked.
    Noise noise(0.8f, 11);
    std::vector<float> in(2 * size_t(kFrames), 0.0f);
    // Frames 0 to 1499 and 3000 to 3699 carry noise. The change at frame 2600 therefore falls in
    // silence, while the first burst may still be ringing through the chain.
    for (int n = 0; n < kFrames; ++n)
        if (n < 1500 || (n >= 3000 && n < 3700))
            for (int c = 0; c < 2; ++c)
                in[2 * size_t(n) + c] = noise();
    return in;
}

// cabVolR is fixed at 0.75 for every row, and sampleRate is the only other field not taken from
// the row.
Controls controlsOf(const Row& row, int sampleRate)
{
    Controls c;
    c.sampleRate = sampleRate;
    c.ampModel = row.ampModel;
    c.fullEco = row.fullEco;
    c.width = row.width;
    c.channelMode = row.channelMode;
    c.numOut = row.numOut;
    c.vintageMod = row.vintageMod;
    c.cabSwitch = row.cabSwitch;
    c.delayOn = row.delayOn;
    c.cabVolR = 0.75f;
    return c;
}

// Updates both the local Controls copy and the engine through changeControl, so frames after the
// change pass the new tone values as well.
void changeTone(CAmpEngine& e, Controls& c)
{
    c.treble = 0.9f;
    c.bass = 0.2f;
    changeControl(e, c, AmpEngineModels::kIdTreble);
}

std::vector<float> frameByFrame(const Controls& controls, const std::vector<float>& in,
                                CAmpEngine& e)
{
    // Works on a copy so the tone change stays inside this run and does not reach the caller's
    // const controls.
    Controls c = controls;
    // Prefilled with kUntouched so that any sample neither engine writes, such as the right
    // channel when numOut is 1, still compares equal.
    std::vector<float> out(in.size(), kUntouched);
    for (int n = 0; n < kFrames; ++n)
    {
        if (n == kChangeAt)
            changeTone(e, c);
        const size_t i = 2 * size_t(n);
        e.processFrame(&in[i], &out[i], 2, c.numOut, c.channelMode, c.fullEco, c.width, c.ampModel,
                       c.cabSwitch, c.paPush, c.overdrive, c.trim, c.vintageMod, c.delayOn,
                       c.volume, c.cabVolL, c.cabVolR);
    }
    return out;
}

std::vector<float> inRuns(const Controls& controls, const std::vector<float>& in, CAmpEngine& e)
{
    Controls c = controls;
    std::vector<float> out(in.size(), kUntouched);
    // Makes the change happen only once: after it, n can equal kChangeAt again only across
    // zero-length runs.
    bool changed = false;
    for (unsigned n = 0, k = 0; n < unsigned(kFrames); ++k)
    {
        if (!changed && n == unsigned(kChangeAt))
        {
            changeTone(e, c);
            changed = true;
        }
        // A run ends where the change comes.
        const unsigned end = changed ? unsigned(kFrames) : unsigned(kChangeAt);
        // Runs are capped so one ends exactly at kChangeAt. Second pass: n reaches 2193 after the
        // first nine entries, then 1000 is cut to 407, giving n = 2600. Zero entries make
        // processFrames run with count 0, which must leave the state as it is.
        const unsigned count = std::min(kCounts[k % std::size(kCounts)], end - n);
        const size_t i = 2 * size_t(n);
        e.processFrames(&in[i], &out[i], count, 2, c.numOut, c.channelMode, c.fullEco, c.width,
                        c.ampModel, c.cabSwitch, c.paPush, c.overdrive, c.trim, c.vintageMod,
                        c.delayOn, c.volume, c.cabVolL, c.cabVolR);
        // A zero count leaves n unchanged, but k still advances, so the loop always moves on to
        // the next length.
        n += count;
    }
    return out;
}

} // namespace

TEST(AmpEngineRun, RunsMatchFrameByFrameExactly)
{
    // model, fullEco, width, channelMode, numOut, vintageMod, cabSwitch, delayOn
    const Row rows[] = {
        {0, 0, 0.0f, 2, 2, 0, 0, 0}, {1, 0, 1.0f, 0, 2, 1, 0, 1}, {2, 1, 0.0f, 1, 1, 0, 1, 0},
        {3, 0, 1.0f, 2, 2, 0, 0, 1}, {3, 1, 1.0f, 0, 2, 1, 1, 1}, {2, 1, 0.0f, 2, 2, 1, 0, 0},
        {1, 0, 0.0f, 1, 1, 0, 1, 1}, {0, 1, 1.0f, 5, 2, 1, 0, 1}, {3, 0, 0.0f, 0, 1, 1, 0, 0},
        {4, 0, 1.0f, 2, 2, 0, 0, 1},
    };
    // One input vector serves every rate and row. Each row gets two new engines set up
    // identically, so the only difference between them is how the frames are grouped.
    const std::vector<float> in = burstsAndSilence();
    for (int rate : {44100, 96000})
        for (const Row& row : rows)
        {
            const Controls c = controlsOf(row, rate);
            auto single = std::make_unique<CAmpEngine>(rate);
            auto runs = std::make_unique<CAmpEngine>(rate);
            setUpEngine(*single, c);
            setUpEngine(*runs, c);
            const std::vector<float> expected = frameByFrame(c, in, *single);
            const std::vector<float> actual = inRuns(c, in, *runs);
            SCOPED_TRACE(::testing::Message()
                         << "rate " << rate << " model " << row.ampModel << " fullEco "
                         << row.fullEco << " width " << row.width << " mode " << row.channelMode
                         << " numOut " << row.numOut << " vintage " << row.vintageMod << " cabOff "
                         << row.cabSwitch << " delay " << row.delayOn);
            // memcmp checks the bytes rather than using float ==, so a sign difference on zero or
            // a NaN payload would also make the test fail.
            EXPECT_EQ(std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(float)),
                      0);
            // Besides the written samples, the engines' last stereo outputs must match byte for
            // byte as well.
            const Stereo a = single->getOutput();
            const Stereo b = runs->getOutput();
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
            // The output is not silent where a model runs: the comparison compares something.
            if (row.ampModel < AmpEngineModels::kModelCount)
            {
                EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                        [](float x) { return x != 0.0f && x != kUntouched; }));
            }
        }
}

// The economy engine's processFrame and processFrames take no width argument, so the rows' width
// is unused. This test has no control change, and its runs are capped only by kFrames.
TEST(AmpEngineRun, EconomyRunsMatchFrameByFrameExactly)
{
    // model, (fullEco), (width), channelMode, numOut, vintageMod, cabSwitch, delayOn
    const Row rows[] = {
        {0, 1, 0.0f, 2, 2, 0, 0, 0}, {1, 2, 0.0f, 0, 1, 1, 0, 1}, {2, 1, 0.0f, 1, 2, 0, 1, 1},
        {3, 1, 0.0f, 2, 2, 1, 1, 0}, {3, 1, 0.0f, 2, 1, 0, 0, 1}, {4, 1, 0.0f, 2, 2, 0, 0, 0},
    };
    const std::vector<float> in = burstsAndSilence();
    for (int rate : {44100, 96000})
        for (const Row& row : rows)
        {
            const Controls c = controlsOf(row, rate);
            CAmpEngineEco single(rate);
            CAmpEngineEco runs(rate);
            setUpEngine(single, c);
            setUpEngine(runs, c);
            std::vector<float> expected(in.size(), kUntouched);
            std::vector<float> actual(in.size(), kUntouched);
            for (int n = 0; n < kFrames; ++n)
            {
                const size_t i = 2 * size_t(n);
                single.processFrame(&in[i], &expected[i], 2, c.numOut, c.channelMode, c.fullEco,
                                    c.ampModel, c.cabSwitch, c.paPush, c.overdrive, c.trim,
                                    c.vintageMod, c.delayOn, c.volume, c.cabVolL, c.cabVolR);
            }
            // Same run lengths as inRuns: with no change to stop at, the second pass uses the
            // 1000-frame entry in full.
            for (unsigned n = 0, k = 0; n < unsigned(kFrames); ++k)
            {
                const unsigned count =
                    std::min(kCounts[k % std::size(kCounts)], unsigned(kFrames) - n);
                const size_t i = 2 * size_t(n);
                runs.processFrames(&in[i], &actual[i], count, 2, c.numOut, c.channelMode, c.fullEco,
                                   c.ampModel, c.cabSwitch, c.paPush, c.overdrive, c.trim,
                                   c.vintageMod, c.delayOn, c.volume, c.cabVolL, c.cabVolR);
                n += count;
            }
            SCOPED_TRACE(::testing::Message() << "rate " << rate << " model " << row.ampModel
                                              << " vintage " << row.vintageMod);
            EXPECT_EQ(std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(float)),
                      0);
        }
}

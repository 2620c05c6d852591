// The product effect behind the Processor: any sequence of block sizes renders what one fixed
// size renders, and the side-chain bus drives the compressor's detector.
#include "product_processor_fixture.h"

#include <algorithm>
#include <cmath>
#include <random>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

using ProductProcessor = ProductProcessorFixture;

struct Stereo
{
    std::vector<float> left, right;
};

Stereo noise(size_t frames)
{
    std::mt19937 generator(5);
    std::uniform_real_distribution<float> uniform(-0.4f, 0.4f);
    Stereo s{std::vector<float>(frames), std::vector<float>(frames)};
    for (size_t i = 0; i < frames; ++i)
        s.left[i] = uniform(generator), s.right[i] = 0.5f * uniform(generator);
    return s;
}

void addEverythingOn(ProductProcessorFixture::Processor* p, ProductBlock& block)
{
    for (const char* name : {"Dist Off/On", "EQ5 OffOn", "Phaser OffOn", "Flanger OffOn",
                             "ChorusOffOn", "Vibrato OffOn", "TD OffOn", "Reverb Off/ON",
                             "Compressor Off/On", "TremoloOffOn", "DelayOffOn", "SC Filter Off/On"})
        ProductProcessorFixture::addPlain(p, block, name, 1.0);
    ProductProcessorFixture::addPlain(p, block, "TD Delay mSec", 20.0);
    ProductProcessorFixture::addPlain(p, block, "Ratio", 4.0);
    ProductProcessorFixture::addPlain(p, block, "Threshold", -30.0);
}

// Every stage on; one Processor renders `input` in blocks of the sizes given, cycled.
Stereo renderInBlocks(ProductProcessorFixture::Processor* p, const Stereo& input,
                      const std::vector<int32_t>& sizes)
{
    p->setActive(true);
    ProductBlock block(4096);
    Stereo out{std::vector<float>(input.left.size()), std::vector<float>(input.left.size())};
    size_t k = 0;
    for (size_t start = 0; start < input.left.size(); ++k)
    {
        const auto n = static_cast<int32_t>(
            std::min<size_t>(size_t(sizes[k % sizes.size()]), input.left.size() - start));
        block.renew(n);
        if (start == 0)
            addEverythingOn(p, block);
        std::copy_n(input.left.begin() + start, n, block.inL.begin());
        std::copy_n(input.right.begin() + start, n, block.inR.begin());
        EXPECT_EQ(p->process(block.data), kResultOk);
        std::copy_n(block.outL.begin(), n, out.left.begin() + start);
        std::copy_n(block.outR.begin(), n, out.right.begin() + start);
        start += size_t(n);
    }
    return out;
}

TEST_F(ProductProcessor, AnySequenceOfBlockSizesRendersAsOneFixedSize)
{
    const Stereo input = noise(3 * 4096 + 77);
    const Stereo reference = renderInBlocks(make(), input, {512});
    float peak = 0.0f;
    for (float x : reference.left)
        peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 1e-3f);
    const std::vector<std::vector<int32_t>> sequences = {
        {1}, {32}, {4096}, {1, 7, 32, 513, 4096, 3, 100, 1000}, {255, 1, 2048, 64}};
    for (const auto& sizes : sequences)
    {
        SCOPED_TRACE(sizes.size() == 1 ? std::to_string(sizes[0]) : "varying");
        const Stereo out = renderInBlocks(make(), input, sizes);
        EXPECT_EQ(out.left, reference.left);
        EXPECT_EQ(out.right, reference.right);
    }
}

// The compressor in "Effects" mode with threshold -20 dB and ratio 4 on a 0.9 sine: the peak
// of its last quarter second, with the side-chain bus active or not and fed `auxLevel`.
float compressedPeak(ProductProcessorFixture::Processor* p, double source, bool sideChainActive,
                     float auxLevel)
{
    EXPECT_EQ(p->activateBus(kAudio, kInput, 1, sideChainActive), kResultOk);
    p->setActive(true);
    constexpr int32_t kBlock = 256;
    constexpr int kRate = 44100;
    ProductBlock block(kBlock);
    float peak = 0.0f;
    for (int start = 0; start < kRate; start += kBlock)
    {
        block.renew(kBlock, sideChainActive);
        if (start == 0)
        {
            ProductProcessorFixture::addPlain(p, block, "Power", 2.0);
            ProductProcessorFixture::addPlain(p, block, "Compressor Off/On", 1.0);
            ProductProcessorFixture::addPlain(p, block, "Signal Source", source);
            ProductProcessorFixture::addPlain(p, block, "Threshold", -20.0);
            ProductProcessorFixture::addPlain(p, block, "Ratio", 4.0);
        }
        for (int i = 0; i < kBlock; ++i)
        {
            const auto x = float(0.9 * std::sin(2.0 * M_PI * 440.0 * (start + i) / kRate));
            block.inL[size_t(i)] = block.inR[size_t(i)] = x;
            block.auxL[size_t(i)] = block.auxR[size_t(i)] = auxLevel * x;
        }
        EXPECT_EQ(p->process(block.data), kResultOk);
        if (start >= 3 * kRate / 4)
            for (float y : block.outL)
                peak = std::max(peak, std::fabs(y));
    }
    return peak;
}

TEST_F(ProductProcessor, TheSideChainBusDrivesTheCompressorsDetector)
{
    constexpr double kInternal = 0.0, kSideChain = 1.0;
    const struct
    {
        double source;
        bool busActive;
        float auxLevel;
        bool compressed;
    } rows[] = {
        {kInternal, false, 0.0f, true},  // the main signal is detected
        {kInternal, true, 0.0f, true},   // a silent side chain is not listened to
        {kSideChain, true, 0.0f, false}, // a silent side chain: no reduction
        {kSideChain, true, 1.0f, true},  // a loud side chain: reduction
        {kSideChain, false, 1.0f, true}, // no side-chain bus: the main signal again
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "source " << row.source << " bus " << row.busActive
                                          << " aux " << row.auxLevel);
        const float peak = compressedPeak(make(), row.source, row.busActive, row.auxLevel);
        if (row.compressed)
            EXPECT_LT(peak, 0.5f);
        else
            EXPECT_NEAR(peak, 0.9f, 0.01f);
    }
}

} // namespace

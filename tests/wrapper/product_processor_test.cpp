// The product effect behind the Processor: any sequence of block sizes renders what one fixed
// size renders, the side-chain bus drives the compressor's detector, volt/octave values hold
// still through a host's round trips and session reloads, and a list's text and plain value
// name the entry the effect plays.
#include "product_processor_fixture.h"
#include "common/list_step_probes.h"
#include "wrapper/enum_string.h"
#include "wrapper/parameter_ids.h"
#include "wrapper/utf16_text.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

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

namespace
{

// Every volt/octave control, with a value typed in somewhere inside its range.
struct VoltOctaveRow
{
    const char* name;
    double typed;
};

const VoltOctaveRow kVoltOctaveRows[] = {
    {"Trim", 1.7},         {"Gain", 0.3},
    {"Volume", 0.13},      {"SlopeShift", 2.2},
    {"Delay", 500.0},      {"ModRate", 5.0},
    {"Brightness", 1.3},   {"Dist Gain", 0.05},
    {"Dist Volume", 0.25}, {"Dist SlopeShift", 0.7},
    {"Phaser Rate", 0.34}, {"Flanger Rate", 0.18},
    {"Reverb Time", 0.5},
};

int voltOctaveCount(const CTarnwickVTwo& fx)
{
    int count = 0;
    for (int32_t i = 0; i < fx.controlCount; ++i)
        count += fx.controlTable[i] && fx.controlTable[i]->voltOctaveControl;
    return count;
}

// The plain values a host may hold for the control: its ends, its default and typed ones.
std::vector<double> plainValuesOf(ProductProcessorFixture::Processor* p, ParamID id, double typed)
{
    const CControlRecord& r = *ProductProcessorFixture::productOf(p).controlTable[id];
    std::vector<double> values = {r.minValue, r.maxValue, p->getProduct()->getControlValue(id),
                                  typed};
    if (std::string(r.displayName) == "Delay")
        values.insert(values.end(), {999.89, 1000.0, 40.0});
    return values;
}

} // namespace

TEST_F(ProductProcessor, VoltOctaveValuesHoldThroughHostRoundTrips)
{
    Processor* p = make();
    ASSERT_EQ(voltOctaveCount(productOf(p)), int(std::size(kVoltOctaveRows)));
    for (const VoltOctaveRow& row : kVoltOctaveRows)
    {
        const ParamID id = parameterNamed(p, row.name);
        ASSERT_TRUE(productOf(p).controlTable[id]->voltOctaveControl) << row.name;
        for (const double start : plainValuesOf(p, id, row.typed))
        {
            SCOPED_TRACE(testing::Message() << row.name << " " << start);
            double plain = start, held = 0.0;
            for (int pass = 0; pass < 1000; ++pass)
            {
                ASSERT_EQ(p->setParamNormalized(id, p->plainParamToNormalized(id, plain)),
                          kResultOk);
                plain = p->normalizedParamToPlain(id, p->getParamNormalized(id));
                if (pass == 0)
                    held = plain;
                ASSERT_EQ(plain, held) << "pass " << pass;
            }
            // The normalised value the host then holds maps back to itself.
            const ParamValue n = p->getParamNormalized(id);
            EXPECT_EQ(p->plainParamToNormalized(id, p->normalizedParamToPlain(id, n)), n);
        }
        // So does the default a host starts from, and any value it sends once it has passed.
        ParameterInfo info{};
        ASSERT_EQ(p->getParameterInfo(static_cast<int32>(id), info), kResultOk);
        const ParamValue fallback = info.defaultNormalizedValue;
        EXPECT_EQ(p->plainParamToNormalized(id, p->normalizedParamToPlain(id, fallback)), fallback);
        for (const ParamValue sent : {0.0, 0.3, 0.5, 0.77777, 1.0})
        {
            const ParamValue first =
                p->plainParamToNormalized(id, p->normalizedParamToPlain(id, sent));
            EXPECT_EQ(p->plainParamToNormalized(id, p->normalizedParamToPlain(id, first)), first)
                << row.name << " " << sent;
        }
    }
}

// A session saved and reloaded, after which the host sends the value it holds again: the
// effect's value and the host's stay as the first reload left them.
TEST_F(ProductProcessor, VoltOctaveValuesHoldThroughSessionReloads)
{
    for (const VoltOctaveRow& row : kVoltOctaveRows)
    {
        SCOPED_TRACE(row.name);
        Processor* p = make();
        const ParamID id = parameterNamed(p, row.name);
        p->setActive(true);
        ProductBlock block(64);
        addPlain(p, block, row.name, row.typed);
        ASSERT_EQ(p->process(block.data), kResultOk);
        float effectValue = 0.0f;
        double hostValue = 0.0;
        for (int cycle = 0; cycle < 100; ++cycle)
        {
            const std::vector<uint8_t> saved = stateOf(p);
            ASSERT_EQ(setStateOf(p, saved), kResultOk);
            MemoryStream stream(const_cast<uint8_t*>(saved.data()), TSize(saved.size()));
            ASSERT_EQ(p->setComponentState(&stream), kResultOk);
            block.renew(64);
            block.inChanges.add(id, 0, p->getParamNormalized(id));
            ASSERT_EQ(p->process(block.data), kResultOk);
            const float nowEffect = p->getProduct()->getControlValue(id);
            const double nowHost = p->normalizedParamToPlain(id, p->getParamNormalized(id));
            if (cycle == 0)
            {
                effectValue = nowEffect;
                hostValue = nowHost;
                EXPECT_NEAR(nowEffect, row.typed, 2e-4 * row.typed);
            }
            ASSERT_EQ(nowEffect, effectValue) << "cycle " << cycle;
            ASSERT_EQ(nowHost, hostValue) << "cycle " << cycle;
        }
    }
}

// A preset gives the effect the preset's plain value, and the host a value that its round
// trips keep from the start.
TEST_F(ProductProcessor, VoltOctavePresetValuesHoldThroughHostRoundTrips)
{
    Processor* p = make();
    ASSERT_EQ(p->setParamNormalized(Vrel2VST3::kParamFactoryPresets, 0.0), kResultOk);
    for (const VoltOctaveRow& row : kVoltOctaveRows)
    {
        SCOPED_TRACE(row.name);
        const ParamID id = parameterNamed(p, row.name);
        const auto preset = static_cast<float>(productOf(p).controlTable[id]->presetValues[0]);
        EXPECT_EQ(p->getProduct()->getControlValue(id), preset);
        const ParamValue n = p->getParamNormalized(id);
        EXPECT_NEAR(p->normalizedParamToPlain(id, n), preset, 2e-5 * preset);
        EXPECT_EQ(p->plainParamToNormalized(id, p->normalizedParamToPlain(id, n)), n);
    }
}

namespace
{

std::u16string textOf(const String128 text)
{
    return reinterpret_cast<const char16_t*>(text);
}

} // namespace

// A host that shows a list's value between two steps (a plain slider, an automation ramp, a MIDI
// learn) gets the text and the plain value of the entry the effect plays for it.
TEST_F(ProductProcessor, AListsTextAndPlainValueNameTheEntryTheEffectPlays)
{
    Processor* p = make();
    p->setActive(true);
    const CTarnwickVTwo& fx = productOf(p);
    ProductBlock block(1);
    int lists = 0;
    for (int32_t i = 0; i < fx.controlCount; ++i)
    {
        const CControlRecord* record = fx.controlTable[i];
        if (!record || record->dataType != kDataTypeUInt)
            continue;
        ++lists;
        const auto id = static_cast<ParamID>(i);
        const std::vector<double> probes =
            listStepProbes(p->getParameterObject(id)->getInfo().stepCount);
        std::ostringstream wrong;
        wrong.precision(9);
        int wrongCount = 0;
        for (double v : probes)
        {
            block.renew(1);
            block.inChanges.add(id, 0, v);
            ASSERT_EQ(p->process(block.data), kResultOk);
            const float played = p->getProduct()->getControlValue(static_cast<uint32_t>(i));
            String128 item{}, told{};
            Vrel2VST3::toString128(
                Vrel2VST3::getEnumString(record->enumStrings, static_cast<int>(played))->c_str(),
                item);
            ASSERT_EQ(p->getParamStringByValue(id, v, told), kResultOk);
            const ParamValue plain = p->normalizedParamToPlain(id, v);
            if (textOf(item) != textOf(told) || plain != played)
            {
                ++wrongCount;
                wrong << " " << v << " plays " << played << ", told " << plain;
            }
        }
        EXPECT_EQ(wrongCount, 0) << record->displayName << ", of " << probes.size() << ":"
                                 << wrong.str();
    }
    EXPECT_EQ(lists, 42);
}

/*
 * Tests for the Processor wrapper around CWrapperTestEffect. The fixture builds a TestProcessor,
 * initializes it against an SDK HostApplication, and reaches the wrapped effect through
 * getProduct. TestEffectOptions set through nextTestEffectOptions before make() shape the effect
 * that the next initialize creates. TearDown terminates and releases the processor, expects no
 * caught exceptions and a final reference count of zero, and checks that no test effect is still
 * alive. Tests that loop over rows terminate, release and null the processor themselves before
 * each new make(), so TearDown only handles the last one.
 */
#include "wrapper_test_effect.h"

#include "wrapper/log_parameter.h"
#include "wrapper/parameter_ids.h"
#include "wrapper/peak_parameter.h"
#include "wrapper/processor.h"
#include "wrapper/rounded_list_parameter.h"
#include "wrapper/volt_octave_parameter.h"

#include <gtest/gtest.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Vrel2VST3;

namespace
{

// Copies a zero-terminated SDK string into a std::u16string, so gtest can compare it with u""
// literals and print it when a check fails.
std::u16string u16(const char16* s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s));
}

// Opens the protected bus lists to the tests.
class TestProcessor : public Processor
{
public:
    // Bounds-checked: an index past the list gives nullptr instead of throwing. Tests use the
    // returned pointer to see whether a bus object was kept or rebuilt.
    Bus* audioInput(size_t i) { return i < audioInputs.size() ? audioInputs.at(i).get() : nullptr; }
    int32 unitCount() { return getUnitCount(); }
};

class ProcessorTest : public ::testing::Test
{
protected:
    // Options are read when initialize creates the effect, so they are reset here to keep one
    // test's options from reaching the next test's effect.
    void SetUp() override { nextTestEffectOptions() = TestEffectOptions(); }

    void TearDown() override
    {
        if (processor)
        {
            processor->terminate();
            // An exception that the wrapper caught and counted fails the test, even when every
            // call returned normally.
            EXPECT_EQ(processor->caughtExceptionCount(), 0u);
            // Zero means the test held the only reference, so the processor is destroyed here.
            EXPECT_EQ(processor->release(), 0u);
        }
        nextTestEffectOptions() = TestEffectOptions();
        // Options are reset again, and a live count of zero shows that destroying the processor
        // also destroyed its effect.
        EXPECT_EQ(CWrapperTestEffect::liveCount.load(), 0);
    }

    // The caller must have terminated, released and nulled any earlier processor first, because
    // this overwrites the pointer. The result of initialize is returned so tests can ASSERT on it.
    tresult make()
    {
        processor = new TestProcessor();
        return processor->initialize(host);
    }

    CWrapperTestEffect* effect()
    {
        // Gives nullptr when the effect could not be created, as
        // WithoutAnEffectOnlyTheFixedHostParts relies on.
        return static_cast<CWrapperTestEffect*>(processor->getProduct());
    }

    // Walks the parameters by index, so the vector shows the order in which the host sees the IDs.
    std::vector<ParamID> parameterIDs()
    {
        std::vector<ParamID> ids;
        for (int32 i = 0; i < processor->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            processor->getParameterInfo(i, info);
            ids.push_back(info.id);
        }
        return ids;
    }

    // A failed lookup gives "(none)" so a missing bus still compares as a string. The optional out
    // receives the full BusInfo only on success.
    std::u16string busName(MediaType type, BusDirection dir, int32 index, BusInfo* out = nullptr)
    {
        BusInfo info{};
        if (processor->getBusInfo(type, dir, index, info) != kResultOk)
            return u"(none)";
        if (out)
            *out = info;
        return u16(info.name);
    }

    HostApplication hostApplication; // not reference counted: lives as long as the test
    // Passed to every initialize call. Its address stays valid for the test because the fixture
    // owns hostApplication.
    FUnknown* host = &hostApplication;
    TestProcessor* processor = nullptr;
};

} // namespace

// 138 parameters: control records with IDs 0 to 122, then fifteen fixed IDs in the exact order
// listed, which is not sorted.
TEST_F(ProcessorTest, ProductShapeGives138ParametersInTableOrder)
{
    ASSERT_EQ(make(), kResultOk);
    std::vector<ParamID> expected;
    // Each control record's parameter ID equals its position in the table.
    for (ParamID id = 0; id < 123; ++id)
        expected.push_back(id);
    for (ParamID id : {0x8005u, 0x8006u, 0x8000u, 0x8001u, 0x8002u, 0x808u, 0x800u, 0x802u, 0x803u,
                       0x801u, 0x804u, 0x806u, 0x805u, 0x807u, 0x70727374u})
        expected.push_back(id);
    EXPECT_EQ(processor->getParameterCount(), 138);
    EXPECT_EQ(parameterIDs(), expected);
    // Meter indexes are parameter indexes. Here the meters are the last five controls, 118 to 122.
    EXPECT_EQ(processor->getMeterIndexes(), (std::vector<int32>{118, 119, 120, 121, 122}));
}

TEST_F(ProcessorTest, ControlParametersTakeTheirRecordsKind)
{
    ASSERT_EQ(make(), kResultOk);
    // A level control becomes an SDK RangeParameter with its record's title, units, flags and
    // precision.
    auto* level = processor->getParameterObject(0);
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->isA(RangeParameter::getFClassID()));
    EXPECT_EQ(u16(level->getInfo().title), u"Level 0");
    EXPECT_EQ(u16(level->getInfo().units), u"dB");
    EXPECT_EQ(level->getInfo().flags, ParameterInfo::kCanAutomate);
    EXPECT_EQ(level->getInfo().unitId, 0);
    EXPECT_EQ(level->getPrecision(), 2);
    EXPECT_DOUBLE_EQ(level->getInfo().defaultNormalizedValue, 0.5); // 0 dB in -12..12

    auto* freq = processor->getParameterObject(3);
    ASSERT_NE(freq, nullptr);
    EXPECT_TRUE(freq->isA(LogParameter::getFClassID()));
    // A log-scaled control's default maps back to 1000 in plain units, within 0.1.
    EXPECT_NEAR(freq->toPlain(freq->getInfo().defaultNormalizedValue), 1000.0, 0.1);

    // On a grid of 2^24 steps, the default of 8388528 steps is just under one half, since 8388608
    // would be exactly half.
    auto* rate = processor->getParameterObject(7);
    ASSERT_NE(rate, nullptr);
    EXPECT_TRUE(rate->isA(VoltOctaveParameter::getFClassID()));
    // The grid point whose plain value is nearest to the default 1.
    EXPECT_EQ(rate->getInfo().defaultNormalizedValue, 8388528.0 / (1 << 24));
    EXPECT_NEAR(rate->toPlain(rate->getInfo().defaultNormalizedValue), 1.0, 1e-7);

    // List controls: "SWITCH_OFF,SWITCH_ON" shows as OFF and ON. An SDK list whose steps are
    // the entries the effect plays.
    auto* onOff = processor->getParameterObject(73);
    ASSERT_NE(onOff, nullptr);
    EXPECT_TRUE(onOff->isA(RoundedListParameter::getFClassID()));
    EXPECT_TRUE(onOff->isTypeOf(StringListParameter::getFClassID()));
    EXPECT_EQ(onOff->getInfo().flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
    // Two entries give stepCount 1, following the SDK list rule of entries minus one. Control 75
    // below, with stepCount 3, has four entries.
    EXPECT_EQ(onOff->getInfo().stepCount, 1);
    String128 text{};
    onOff->toString(0.0, text);
    EXPECT_EQ(u16(text), u"OFF");
    onOff->toString(1.0, text);
    EXPECT_EQ(u16(text), u"ON");
    EXPECT_EQ(processor->getParameterObject(75)->getInfo().stepCount, 3);

    // Int controls show no decimals whatever their display precision.
    ASSERT_EQ(effect()->controlTable[115]->displayPrecision(), 2);
    EXPECT_EQ(processor->getParameterObject(115)->getPrecision(), 0);
    EXPECT_EQ(processor->getParameterObject(117)->getPrecision(), 2); // the double

    auto* meter = processor->getParameterObject(118);
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->isA(PeakParameter::getFClassID()));
    // Meters are read-only, not automatable, and start at 0.
    EXPECT_EQ(meter->getInfo().flags, ParameterInfo::kIsReadOnly);
    EXPECT_EQ(meter->getNormalized(), 0.0);
}

TEST_F(ProcessorTest, FixedParameters)
{
    ASSERT_EQ(make(), kResultOk);
    struct Row
    {
        ParamID id;
        std::u16string title;
        int32 flags;
        double def;
        int32 precision;
    };
    // The flags are raw SDK values: 1 is kCanAutomate and 0x10001 adds kIsBypass. The precision
    // column differs per parameter, with 4 for Bypass.
    const Row rows[] = {
        {kParamJoystickX, u"VectorJoystick X", 1, 0.5, 2},
        {kParamJoystickY, u"VectorJoystick Y", 1, 0.5, 2},
        {kParamAssignButton1, u"B1", 1, 0.0, 0},
        {kParamAssignButton3, u"B3", 1, 0.0, 0},
        {kParamBypass, u"Bypass", 0x10001, 0.0, 4},
        {kParamMidiPitchBend, u"PitchBend", 1, 0.0, 1},
        {kParamMidiVolume, u"MIDI Vol", 1, 0.0, 1},
        {kParamMidiChannelPressure, u"MIDI Channel Pressure", 1, 0.0, 1},
        {kParamMidiAllNotesOff, u"All Notes Off", 1, 0.0, 1},
    };
    for (const auto& row : rows)
    {
        Parameter* p = processor->getParameterObject(row.id);
        ASSERT_NE(p, nullptr) << row.id;
        EXPECT_EQ(u16(p->getInfo().title), row.title);
        EXPECT_EQ(p->getInfo().flags, row.flags) << row.id;
        EXPECT_EQ(p->getInfo().defaultNormalizedValue, row.def) << row.id;
        // None of the fixed parameters is stepped, and all sit in unit 0 with no units text.
        EXPECT_EQ(p->getInfo().stepCount, 0) << row.id;
        EXPECT_EQ(p->getInfo().unitId, 0) << row.id;
        EXPECT_EQ(u16(p->getInfo().units), u"") << row.id;
        EXPECT_EQ(p->getPrecision(), row.precision) << row.id;
    }
    Parameter* presets = processor->getParameterObject(kParamFactoryPresets);
    ASSERT_NE(presets, nullptr);
    // The preset a value loads follows the SDK's list rule, and so does its text.
    EXPECT_TRUE(presets->isA(StringListParameter::getFClassID()));
    EXPECT_EQ(presets->getInfo().flags, ParameterInfo::kIsProgramChange | ParameterInfo::kIsList);
    // stepCount 0 means a one-entry list: the default effect names a single preset.
    EXPECT_EQ(presets->getInfo().stepCount, 0);
    String128 text{};
    presets->toString(0.0, text);
    EXPECT_EQ(u16(text), u"Factory Preset");
}

// Slot 0 is named, slot 1 is empty and slot 5 is named. stepCount 1 means the list holds two
// entries, and normalized 1.0 showing "Crunch" proves that the empty slot was skipped.
TEST_F(ProcessorTest, PresetsListOnlyTheNamedSlots)
{
    auto& options = nextTestEffectOptions();
    options.presetNames[0] = "Clean";
    options.presetNames[1] = "";
    options.presetNames[5] = "Crunch";
    ASSERT_EQ(make(), kResultOk);
    Parameter* presets = processor->getParameterObject(kParamFactoryPresets);
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->getInfo().stepCount, 1);
    String128 text{};
    presets->toString(1.0, text);
    EXPECT_EQ(u16(text), u"Crunch");
}

TEST_F(ProcessorTest, UnitsCarryTheirOwnIDs)
{
    ASSERT_EQ(make(), kResultOk);
    // Unit IDs do not follow the unit index: index 0 is the root with ID 1, and index 1 is the
    // presets unit with ID 0, parented to the root.
    ASSERT_EQ(processor->getUnitCount(), 2);
    UnitInfo root{}, presets{};
    ASSERT_EQ(processor->getUnitInfo(0, root), kResultOk);
    ASSERT_EQ(processor->getUnitInfo(1, presets), kResultOk);
    EXPECT_EQ(root.id, 1);
    EXPECT_EQ(root.parentUnitId, 0);
    EXPECT_EQ(u16(root.name), u"RootUnit");
    EXPECT_EQ(root.programListId, kNoProgramListId);
    EXPECT_EQ(presets.id, 0);
    EXPECT_EQ(presets.parentUnitId, 1);
    EXPECT_EQ(u16(presets.name), u"PresetsUnit");
    // The program list ID is the same value as the last fixed parameter ID in
    // ProductShapeGives138ParametersInTableOrder.
    EXPECT_EQ(presets.programListId, 0x70727374);
}

TEST_F(ProcessorTest, WithoutPresetNamesOnlyTheRootUnit)
{
    auto& options = nextTestEffectOptions();
    // A null first preset name removes both the presets unit and the presets parameter. An empty
    // assign-button name drops only that button.
    options.presetNames[0] = nullptr;
    options.assignButtonNames[1] = "";
    ASSERT_EQ(make(), kResultOk);
    EXPECT_EQ(processor->getUnitCount(), 1);
    EXPECT_EQ(processor->getParameterObject(kParamFactoryPresets), nullptr);
    EXPECT_EQ(processor->getParameterObject(kParamAssignButton2), nullptr);
    EXPECT_NE(processor->getParameterObject(kParamAssignButton3), nullptr);
    // 138 minus the presets parameter and button 2 gives 136.
    EXPECT_EQ(processor->getParameterCount(), 136);
}

TEST_F(ProcessorTest, RecordsWithoutAParameterLeaveAGapInTheIDs)
{
    // Record types 101 and 105 make no parameter, so ID 0 stays unused and the first level control
    // moves to ID 1. The count stays 138 because an extra record was put in front.
    for (int32 type : {101, 105})
    {
        nextTestEffectOptions().leadingRecordType = type;
        ASSERT_EQ(make(), kResultOk);
        EXPECT_EQ(processor->getParameterObject(0), nullptr) << type;
        EXPECT_EQ(u16(processor->getParameterObject(1)->getInfo().title), u"Level 0");
        EXPECT_EQ(processor->getParameterCount(), 138);
        // Each pass releases its own processor so that the next make() starts clean.
        processor->terminate();
        processor->release();
        processor = nullptr;
    }
    nextTestEffectOptions().leadingRecordType = 102; // a kind that does make a parameter
    ASSERT_EQ(make(), kResultOk);
    EXPECT_NE(processor->getParameterObject(0), nullptr);
    // A leading record that makes a parameter adds one, giving 139.
    EXPECT_EQ(processor->getParameterCount(), 139);
}

TEST_F(ProcessorTest, BusesFollowTheEffectsInputs)
{
    struct Row
    {
        bool noInput;
        int32 sideChain;
        std::vector<std::u16string> inputs;
    };
    // Columns: whether the effect has no audio input, its side-chain setting, and the input bus
    // names expected. With no main input the side chain is dropped too.
    const Row rows[] = {
        {false, 1, {u"AudioInput", u"AuxInput"}},
        {false, 0, {u"AudioInput"}},
        {true, 1, {}},
    };
    for (const auto& row : rows)
    {
        nextTestEffectOptions().noAudioInput = row.noInput;
        nextTestEffectOptions().sideChainEnabled = row.sideChain;
        ASSERT_EQ(make(), kResultOk);
        std::vector<std::u16string> inputs;
        for (int32 i = 0; i < processor->getBusCount(kAudio, kInput); ++i)
            inputs.push_back(busName(kAudio, kInput, i));
        EXPECT_EQ(inputs, row.inputs);
        // The aux bus is only checked when a side chain exists: stereo and active by default.
        if (row.inputs.size() == 2)
        {
            BusInfo aux{};
            busName(kAudio, kInput, 1, &aux);
            EXPECT_EQ(aux.busType, kAux);
            EXPECT_EQ(aux.channelCount, 2);
            EXPECT_EQ(aux.flags, static_cast<uint32>(BusInfo::kDefaultActive));
        }
        EXPECT_EQ(processor->getBusCount(kAudio, kOutput), 1);
        EXPECT_EQ(busName(kAudio, kOutput, 0), u"Audio Output");
        BusInfo events{};
        EXPECT_EQ(busName(kEvent, kInput, 0, &events), u"Event Input");
        // The event input offers 16 channels. Whether it is present is checked only by its name
        // and channel count.
        EXPECT_EQ(events.channelCount, 16);
        processor->terminate();
        processor->release();
        processor = nullptr;
    }
}

TEST_F(ProcessorTest, WithoutAnEffectOnlyTheFixedHostParts)
{
    // Creation fails, yet initialize still succeeds and the processor offers only its fixed parts.
    nextTestEffectOptions().failCreation = true;
    ASSERT_EQ(make(), kResultOk);
    EXPECT_EQ(processor->getProduct(), nullptr);
    EXPECT_EQ(processor->getParameterCount(), 9); // "Bypass" and the eight MIDI parameters
    EXPECT_EQ(processor->getUnitCount(), 1);
    EXPECT_EQ(processor->getTailSamples(), 0u);
    EXPECT_EQ(processor->setActive(true), kResultOk);
    ProcessData data{};
    // An empty ProcessData with no effect gives kResultFalse instead of crashing.
    EXPECT_EQ(processor->process(data), kResultFalse);
}

TEST_F(ProcessorTest, RepeatedInitializeIsRefusedAndChangesNothing)
{
    ASSERT_EQ(make(), kResultOk);
    CPlugIn* first = processor->getProduct();
    const std::vector<ParamID> ids = parameterIDs();
    // Without terminate the base refuses: the working effect, its parameters and meters stay.
    EXPECT_EQ(processor->initialize(host), kResultFalse);
    EXPECT_EQ(processor->getProduct(), first);
    EXPECT_EQ(CWrapperTestEffect::liveCount.load(), 1);
    EXPECT_EQ(processor->getUnitCount(), 2);
    EXPECT_EQ(parameterIDs(), ids);
    EXPECT_EQ(processor->getMeterIndexes().size(), 5u);
    EXPECT_EQ(busName(kAudio, kInput, 0), u"AudioInput");
    EXPECT_EQ(busName(kAudio, kInput, 1), u"AuxInput");

    // After terminate the effect stays (state calls still reach it) until initialize replaces it.
    processor->terminate();
    EXPECT_EQ(processor->getProduct(), first);
    // Terminate drops every parameter but keeps the product pointer.
    EXPECT_EQ(processor->getParameterCount(), 0);
    ASSERT_EQ(processor->initialize(host), kResultOk);
    // Re-initializing replaced the effect instead of adding one, so only one remains alive.
    EXPECT_EQ(CWrapperTestEffect::liveCount.load(), 1);
    EXPECT_EQ(processor->getParameterCount(), 138);
    EXPECT_EQ(processor->getMeterIndexes().size(), 5u);
}

TEST_F(ProcessorTest, TerminateLeavesTheEffectNoPointerIntoTheWrapper)
{
    // Queue and Events are inert stubs on the stack. Only their addresses matter: the effect must
    // not keep them once terminate has run.
    struct Queue : IParamUpdateQueue
    {
        int32_t getParameterID() override { return 0; }
        bool getValueAtOffset(int32_t, int32_t, double*) override { return false; }
        bool getNextValue(double*) override { return false; }
    } queue;
    struct Events : IMidiEventList
    {
        int32_t getEventCount() override { return 0; }
        bool fireMidiEvents(int32_t) override { return false; }
    } events;
    ASSERT_EQ(make(), kResultOk);
    effect()->controlTable[4]->valueSource = &queue;
    effect()->keptMidiEventList = &events;
    processor->terminate();
    ASSERT_NE(effect(), nullptr);
    EXPECT_EQ(effect()->controlTable[4]->valueSource, nullptr);
    EXPECT_EQ(effect()->keptMidiEventList, nullptr);
    // Terminate also clears the meter indexes.
    EXPECT_TRUE(processor->getMeterIndexes().empty());
}

TEST_F(ProcessorTest, SetUpAndActivationPrepareTheEffectAtTheHostRate)
{
    ASSERT_EQ(make(), kResultOk);
    ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
    // setupProcessing prepares the effect at the host rate once, and the first activation prepares
    // it a second time.
    EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(effect()->preparedRate, 48000);
    EXPECT_EQ(effect()->prepareCount, 1);
    EXPECT_EQ(processor->setActive(true), kResultOk);
    EXPECT_EQ(effect()->prepareCount, 2);
    // A second activation finds the audio thread possibly running: it prepares nothing.
    EXPECT_EQ(processor->setActive(true), kResultOk);
    EXPECT_EQ(effect()->prepareCount, 2);
    EXPECT_EQ(processor->setActive(false), kResultOk);
    EXPECT_EQ(effect()->prepareCount, 2);
    // Default tail: 24000 samples at 48000 Hz is 0.5 seconds.
    EXPECT_EQ(processor->getTailSamples(), 24000u);

    // A set-up the host cannot mean changes nothing.
    for (double rate : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), 1e12})
    {
        ProcessSetup bad{kRealtime, kSample32, 512, rate};
        EXPECT_NE(processor->setupProcessing(bad), kResultOk) << rate;
    }
    EXPECT_EQ(effect()->prepareCount, 2);
    // Refused set-ups left both the prepare count and the stored rate of 48000 unchanged.
    EXPECT_EQ(processor->getProcessSetup().sampleRate, 48000.0);

    // An activation whose preparation runs short of memory tells the host and leaves the
    // component inactive: a set-up is taken, and the next activation prepares again.
    effect()->prepareRunsShort = true;
    EXPECT_EQ(processor->setActive(true), kOutOfMemory);
    effect()->prepareRunsShort = false;
    // The failed activation still counted one preparation.
    EXPECT_EQ(effect()->prepareCount, 3);
    EXPECT_EQ(processor->setupProcessing(setup), kResultOk); // inactive: taken
    EXPECT_EQ(effect()->prepareCount, 4);
    EXPECT_EQ(processor->setActive(false), kResultOk);
    EXPECT_EQ(processor->setActive(true), kResultOk);
    EXPECT_EQ(effect()->prepareCount, 5);
    EXPECT_EQ(processor->setActive(false), kResultOk);
}

// Columns: the effect's infinite-tail flag, its tail in ms and its latency, then the tail and
// latency the host should read.
TEST_F(ProcessorTest, SampleSizeLatencyAndTail)
{
    struct Row
    {
        int32 infiniteTail;
        float tailMs;
        float latency;
        uint32 tail;
        uint32 latencyOut;
    };
    // Traced at the rate used before any set-up: 500 ms gives 22050, so that rate is 44100 Hz. A
    // flag of 1 gives kInfiniteTail while 2 counts as finite. Latency 128.7 truncates to 128, and
    // -3 becomes 0.
    const Row rows[] = {
        {0, 500.0f, 0.0f, 22050u, 0u},
        {1, 500.0f, 0.0f, kInfiniteTail, 0u},
        {2, 500.0f, 128.7f, 22050u, 128u},
        {0, 0.0f, -3.0f, 0u, 0u},
    };
    for (const auto& row : rows)
    {
        auto& options = nextTestEffectOptions();
        options.infiniteTail = row.infiniteTail;
        options.tailTimeMs = row.tailMs;
        options.latencySamples = row.latency;
        ASSERT_EQ(make(), kResultOk);
        EXPECT_EQ(processor->getTailSamples(), row.tail) << row.infiniteTail;
        EXPECT_EQ(processor->getLatencySamples(), row.latencyOut);
        EXPECT_EQ(processor->canProcessSampleSize(kSample32), kResultOk);
        // Only 32-bit float processing is offered.
        EXPECT_EQ(processor->canProcessSampleSize(kSample64), kResultFalse);
        processor->terminate();
        processor->release();
        processor = nullptr;
    }
}

TEST_F(ProcessorTest, BusArrangements)
{
    ASSERT_EQ(make(), kResultOk);
    SpeakerArrangement mono[2] = {SpeakerArr::kMono, SpeakerArr::kMono};
    SpeakerArrangement stereo[2] = {SpeakerArr::kStereo, SpeakerArr::kMono};
    SpeakerArrangement surround[2] = {SpeakerArr::k51, SpeakerArr::kMono};
    SpeakerArrangement monoOut = SpeakerArr::kMono;
    SpeakerArrangement stereoOut = SpeakerArr::kStereo;

    // One input arrangement for two input buses is refused, and the names stay the defaults.
    EXPECT_EQ(processor->setBusArrangements(mono, 1, &monoOut, 1), kResultFalse);
    EXPECT_EQ(busName(kAudio, kInput, 0), u"AudioInput");

    // An all-mono request renames the main, aux and output buses and makes the aux one channel and
    // inactive by default.
    EXPECT_EQ(processor->setBusArrangements(mono, 2, &monoOut, 1), kResultOk);
    EXPECT_EQ(busName(kAudio, kInput, 0), u"Mono In");
    EXPECT_EQ(busName(kAudio, kOutput, 0), u"Mono Out");
    BusInfo aux{};
    EXPECT_EQ(busName(kAudio, kInput, 1, &aux), u"Mono Aux In");
    EXPECT_EQ(aux.busType, kAux);
    EXPECT_EQ(aux.flags, 0u);
    EXPECT_EQ(aux.channelCount, 1);
    Bus* built = processor->audioInput(0);
    // Asking again for the arrangement already in place keeps the same Bus objects.
    EXPECT_EQ(processor->setBusArrangements(mono, 2, &monoOut, 1), kResultOk);
    EXPECT_EQ(processor->audioInput(0), built); // unchanged: not rebuilt
    EXPECT_EQ(processor->getBusCount(kAudio, kInput), 2);

    EXPECT_EQ(processor->setBusArrangements(stereo, 2, &stereoOut, 1), kResultOk);
    EXPECT_EQ(busName(kAudio, kInput, 0), u"Stereo In");
    EXPECT_EQ(busName(kAudio, kOutput, 0), u"Stereo Out");
    // The mono side chain stays mono while the main buses move to stereo.
    EXPECT_EQ(busName(kAudio, kInput, 1), u"Mono Aux In");

    // Anything else falls back to stereo and is refused.
    EXPECT_EQ(processor->setBusArrangements(mono, 2, &monoOut, 1), kResultOk);
    // A 5.1 main input is refused, and the main input ends up stereo.
    EXPECT_EQ(processor->setBusArrangements(surround, 2, &stereoOut, 1), kResultFalse);
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ(processor->getBusArrangement(kInput, 0, arrangement), kResultOk);
    EXPECT_EQ(arrangement, SpeakerArr::kStereo);
    EXPECT_EQ(busName(kAudio, kInput, 0), u"Stereo In");
    EXPECT_EQ(processor->getBusCount(kAudio, kOutput), 1);
}

// Each row asks for main input, side chain and main output; the answer is kResultOk only when
// every bus then has what was asked, else the nearest set the effect takes is in place.
TEST_F(ProcessorTest, BusArrangementsAnswerWhatTheBusesNowAre)
{
    constexpr SpeakerArrangement kMono = SpeakerArr::kMono;
    constexpr SpeakerArrangement kStereo = SpeakerArr::kStereo;
    constexpr SpeakerArrangement k51 = SpeakerArr::k51;
    struct Row
    {
        SpeakerArrangement in, side, out;
        tresult result;
        SpeakerArrangement nowIn, nowSide, nowOut;
    };
    // Traced from the rows: a 5.1 side chain becomes stereo, and a mono input with a stereo output
    // does not match, so both main buses become stereo.
    const Row rows[] = {
        {kMono, kMono, kMono, kResultOk, kMono, kMono, kMono},
        {kMono, kStereo, kMono, kResultOk, kMono, kStereo, kMono},
        {kStereo, kStereo, kStereo, kResultOk, kStereo, kStereo, kStereo},
        {kStereo, kMono, kStereo, kResultOk, kStereo, kMono, kStereo},
        {kMono, k51, kMono, kResultFalse, kMono, kStereo, kMono},
        {k51, kMono, kStereo, kResultFalse, kStereo, kMono, kStereo},
        {kMono, kMono, kStereo, kResultFalse, kStereo, kMono, kStereo},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << row.in << " " << row.side << " " << row.out);
        // Each row starts from a fresh processor, so no arrangement carries over from the row
        // before.
        ASSERT_EQ(make(), kResultOk);
        SpeakerArrangement ins[2] = {row.in, row.side};
        SpeakerArrangement out = row.out;
        EXPECT_EQ(processor->setBusArrangements(ins, 2, &out, 1), row.result);
        SpeakerArrangement now = 0;
        ASSERT_EQ(processor->getBusArrangement(kInput, 0, now), kResultOk);
        EXPECT_EQ(now, row.nowIn);
        ASSERT_EQ(processor->getBusArrangement(kInput, 1, now), kResultOk);
        EXPECT_EQ(now, row.nowSide);
        ASSERT_EQ(processor->getBusArrangement(kOutput, 0, now), kResultOk);
        EXPECT_EQ(now, row.nowOut);
        processor->terminate();
        processor->release();
        processor = nullptr;
    }
}

// The component's bus calls with media types, directions, indexes, counts and pointers no bus
// has: refused, and the buses stay as they were.
TEST_F(ProcessorTest, BusCallsRefuseWhatNoBusHas)
{
    ASSERT_EQ(make(), kResultOk);
    // 7 and -1 lie outside the media type and direction values the buses use, and direction 2
    // below is out of range too.
    const auto badType = static_cast<MediaType>(7);
    const auto badDir = static_cast<BusDirection>(-1);
    constexpr int32 kMin = std::numeric_limits<int32>::min();
    constexpr int32 kMax = std::numeric_limits<int32>::max();
    struct CountCase
    {
        MediaType type;
        BusDirection dir;
        int32 count;
    };
    const CountCase counts[] = {
        {kAudio, kInput, 2},  {kAudio, kOutput, 1}, {kEvent, kInput, 1}, {kEvent, kOutput, 0},
        {badType, kInput, 0}, {kAudio, badDir, 0},  {kEvent, 2, 0},
    };
    for (const CountCase& c : counts)
        EXPECT_EQ(processor->getBusCount(c.type, c.dir), c.count) << c.type << " " << c.dir;

    struct BusCase
    {
        MediaType type;
        BusDirection dir;
        int32 index;
        tresult result;
    };
    const BusCase buses[] = {
        {kAudio, kInput, 1, kResultOk},
        {kEvent, kInput, 0, kResultOk},
        {kAudio, kInput, 2, kInvalidArgument},
        {kAudio, kInput, -1, kInvalidArgument},
        {kAudio, kOutput, kMin, kInvalidArgument},
        {kAudio, kOutput, kMax, kInvalidArgument},
        {kEvent, kOutput, 0, kInvalidArgument},
        {badType, kInput, 0, kInvalidArgument},
        {kAudio, badDir, 0, kInvalidArgument},
    };
    for (const BusCase& c : buses)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.dir << " " << c.index);
        BusInfo info{};
        // -7 is a marker: after a refused call it must still be there, proving that info was not
        // written.
        info.channelCount = -7;
        EXPECT_EQ(processor->getBusInfo(c.type, c.dir, c.index, info), c.result);
        if (c.result != kResultOk)
        {
            EXPECT_EQ(info.channelCount, -7);
        }
        // activateBus gives the same code as getBusInfo for every case.
        EXPECT_EQ(processor->activateBus(c.type, c.dir, c.index, true), c.result);
        SpeakerArrangement arrangement = 0x55;
        // Only audio buses have speaker arrangements.
        if (c.type == kAudio)
        {
            EXPECT_EQ(processor->getBusArrangement(c.dir, c.index, arrangement), c.result);
        }
    }
    SpeakerArrangement arrangement = 0x55;
    EXPECT_EQ(processor->getBusArrangement(kInput, 5, arrangement), kInvalidArgument);
    // A refused arrangement lookup leaves the caller's value untouched.
    EXPECT_EQ(arrangement, 0x55u);
    RoutingInfo in{};
    RoutingInfo out{};
    // A negative bus index is refused for routing.
    in.busIndex = -3;
    EXPECT_NE(processor->getRoutingInfo(in, out), kResultOk);

    SpeakerArrangement ins[2] = {SpeakerArr::kMono, SpeakerArr::kMono};
    SpeakerArrangement outs[1] = {SpeakerArr::kMono};
    struct ArrangeCase
    {
        SpeakerArrangement* inputs;
        int32 numIns;
        SpeakerArrangement* outputs;
        int32 numOuts;
    };
    // Null arrays, negative or extreme counts, and an entirely empty request are each refused, and
    // the main input stays the stereo "AudioInput".
    const ArrangeCase arrangements[] = {
        {nullptr, 2, outs, 1}, {ins, 2, nullptr, 1}, {ins, -1, outs, 1},       {ins, 2, outs, -1},
        {ins, kMin, outs, 1},  {ins, 2, outs, kMax}, {nullptr, 0, nullptr, 0},
    };
    for (const ArrangeCase& c : arrangements)
    {
        SCOPED_TRACE(testing::Message() << c.numIns << " " << c.numOuts);
        EXPECT_EQ(processor->setBusArrangements(c.inputs, c.numIns, c.outputs, c.numOuts),
                  kResultFalse);
        SpeakerArrangement now = 0;
        ASSERT_EQ(processor->getBusArrangement(kInput, 0, now), kResultOk);
        EXPECT_EQ(now, SpeakerArr::kStereo);
        EXPECT_EQ(busName(kAudio, kInput, 0), u"AudioInput");
    }
}

TEST_F(ProcessorTest, MidiMappingFaceSharesTheReferenceCount)
{
    ASSERT_EQ(make(), kResultOk);
    void* object = nullptr;
    // A successful queryInterface adds a reference, so the count is 2 here.
    ASSERT_EQ(processor->queryInterface(IMidiMapping::iid, &object), kResultOk);
    auto* mapping = static_cast<IMidiMapping*>(object);
    // The IMidiMapping face is a different pointer from the IComponent face of the same object.
    EXPECT_NE(static_cast<void*>(mapping), static_cast<void*>(static_cast<IComponent*>(processor)));
    // One shared count: 1 from make, 1 from queryInterface, 1 from this addRef.
    EXPECT_EQ(processor->addRef(), 3u);
    processor->release();
    // Releasing through the mapping face brings the count back to 1, so TearDown's release reaches
    // 0.
    EXPECT_EQ(mapping->release(), 1u);
    // No face is written through a null pointer.
    EXPECT_EQ(processor->queryInterface(IMidiMapping::iid, nullptr), kInvalidArgument);
    EXPECT_EQ(processor->queryInterface(IComponent::iid, nullptr), kInvalidArgument);
}

TEST_F(ProcessorTest, ProcessPassesTheMainInputThrough)
{
    ASSERT_EQ(make(), kResultOk);
    float inL[4] = {0.1f, 0.2f, 0.3f, 0.4f}, inR[4] = {-1.0f, 0.0f, 1.0f, 0.5f};
    // The outputs are prefilled with 9 so that any sample left unwritten shows up.
    float outL[4] = {9, 9, 9, 9}, outR[4] = {9, 9, 9, 9};
    float* ins[2] = {inL, inR};
    float* outs[2] = {outL, outR};
    AudioBusBuffers in;
    in.numChannels = 2;
    in.channelBuffers32 = ins;
    AudioBusBuffers out;
    out.numChannels = 2;
    out.channelBuffers32 = outs;
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = 4;
    data.numInputs = 1;
    data.inputs = &in;
    data.numOutputs = 1;
    data.outputs = &out;
    // With the default effect, the four samples on each channel come out unchanged.
    EXPECT_EQ(processor->process(data), kResultOk);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(outL[i], inL[i]);
        EXPECT_EQ(outR[i], inR[i]);
    }
}

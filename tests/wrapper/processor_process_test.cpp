/*
 * Drives a wrapper Processor through its audio-processing entry points, mainly process, plus
 * setupProcessing and setActive, and checks what reaches the CWrapperTestEffect it hosts. Each
 * test builds processors with make() or make(options) and feeds them HostBlock buffers, parameter
 * changes, events and process contexts from the fixture. Results are read back from the effect's
 * recorded state (control values, change counts, MIDI and run calls, frame counters) and from the
 * block's output buffers, silence flags and output parameter queues. The tests also pin down edge
 * cases: a zero-sample call, a call without buffers, missing or inactive buses, a rejected set-up
 * and a failed preparation.
 */
#include "processor_fixture.h"

#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Vrel2VST3;
using namespace TestEffectLayout;

namespace
{

using ProcessRoad = ProcessorFixture;

// The plain value of a test-effect control at normalised n.
int32_t intAt(double n)
{
    // The product is taken in float precision before rounding to nearest, so intAt(0.5) is
    // floor(50000 + 0.5) = 50000 and intAt(1.0) is 100000.
    return static_cast<int32_t>(std::floor(100000.0f * static_cast<float>(n) + 0.5f));
}

// Two points arrive on each of two queues; only the value at the highest offset of each queue is
// expected to be set, and it is set before any frame runs.
TEST_F(ProcessRoad, OnlyTheLastPointOfEachQueueIsAppliedBeforeTheAudio)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    HostBlock block;
    block.inChanges.add(kFirstInt, 0, 0.2);
    block.inChanges.add(kFirstInt, 40, 0.8);
    block.inChanges.add(kLevel0, 0, 0.1);
    block.inChanges.add(kLevel0, 63, 0.75);
    // The count is read after make() so that changes made during construction are not counted
    // against this block.
    const int before = fx.controlChangeCounts[kFirstInt + 1];
    ASSERT_EQ(p->process(block.data), kResultOk);
    EXPECT_EQ(fx.ints[0], intAt(0.8));
    EXPECT_EQ(fx.controlChangeCounts[kFirstInt + 1] - before, 1); // set once, not per point
    // The smoothed gain aims at the last point from the block's first frame on.
    EXPECT_FLOAT_EQ(fx.controlTable[kLevel0]->smoothingTarget, 6.0f);
    // A positive gain after a single block shows that the glide toward the last point has already
    // started inside this block.
    EXPECT_GT(fx.floats[kLevel0], 0.0f);
}

TEST_F(ProcessRoad, ChangesInACallWithoutBuffersAreApplied)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    // The changes go straight into a bare ProcessData rather than a HostBlock, so the call carries
    // no audio buses at all.
    Tarnwick::Hosting::ParameterChanges changes(4, 2);
    changes.add(kFirstInt, 0, 0.5);
    changes.add(kParamBypass, 0, 1.0);
    // Value-initialised: numSamples is 0 and there are no inputs or outputs, so this is a pure
    // parameter flush.
    ProcessData flush{};
    flush.symbolicSampleSize = kSample32;
    flush.inputParameterChanges = &changes;
    EXPECT_EQ(p->process(flush), kResultOk);
    EXPECT_EQ(fx.ints[0], intAt(0.5));
    EXPECT_TRUE(p->isBypassed());
    // No frame reaches the effect, yet both the control and the bypass state changed.
    EXPECT_EQ(fx.framesProcessed, 0);
}

TEST_F(ProcessRoad, BypassCopiesTheInputInTheSameBlockAndWritesNoMeters)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    HostBlock block;
    for (size_t i = 0; i < block.inL.size(); ++i)
    {
        block.inL[i] = 0.01f * static_cast<float>(i);
        block.inR[i] = -0.5f;
    }
    // The bypass point sits at offset 10, but the expectations below show that the whole block,
    // frames 0 to 9 included, is copied.
    block.inChanges.add(kParamBypass, 10, 1.0);
    block.inChanges.add(kFirstInt, 0, 1.0);
    ASSERT_EQ(p->process(block.data), kResultOk);
    EXPECT_EQ(fx.ints[0], 100000); // the other change in the block still applies
    EXPECT_EQ(block.outL, block.inL);
    EXPECT_EQ(block.outR, block.inR);
    // A bypassed block reports no meter queues at all, not even zero-valued ones.
    EXPECT_EQ(block.outChanges.getParameterCount(), 0);
    EXPECT_EQ(fx.framesProcessed, 0);

    // Bypass is switched off at offset 0 of the next block, so all 64 frames run and one queue per
    // meter comes back.
    block.renew();
    block.inChanges.add(kParamBypass, 0, 0.0);
    ASSERT_EQ(p->process(block.data), kResultOk);
    EXPECT_EQ(fx.framesProcessed, 64);
    EXPECT_EQ(block.outChanges.getParameterCount(), CWrapperTestEffect::kMeterCount);
}

TEST_F(ProcessRoad, SilenceFlags)
{
    struct Case
    {
        const char* name;
        float tailMs;
        int32_t infiniteTail;
        uint64 inputFlags;
        int soundBlocksFirst;  // blocks of sound before the flagged block
        int silentBlocksFirst; // flagged blocks before the one checked
        bool skipped;
    };
    // 64-sample blocks at 44100 Hz: a 10 ms tail is 441 samples, about 7 blocks.
    const Case cases[] = {
        {"all channels silent, no tail", 0.0f, 0, 0x3, 0, 0, true},
        {"one channel silent", 0.0f, 0, 0x1, 0, 0, false},
        {"other channel silent", 0.0f, 0, 0x2, 0, 0, false},
        {"inside the tail after sound", 10.0f, 0, 0x3, 1, 5, false},
        {"after the tail", 10.0f, 0, 0x3, 1, 7, true},
        {"infinite tail", 10.0f, 1, 0x3, 1, 100, false},
    };
    // Each case gets its own processor so that tail state from one case cannot carry into the
    // next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestEffectOptions options;
        options.tailTimeMs = c.tailMs;
        options.infiniteTail = c.infiniteTail;
        Processor* p = make(options);
        p->setActive(true);
        CWrapperTestEffect& fx = effectOf(p);
        HostBlock block;
        block.fill(0.5f, 0.5f);
        for (int b = 0; b < c.soundBlocksFirst; ++b)
            p->process(block.data);
        block.fill(0.0f, 0.0f);
        // Bits 0 and 1 of silenceFlags mark channels 0 and 1 as silent.
        block.in.silenceFlags = 0x3;
        // Each flagged block uses 64 samples of the 441-sample tail. In the "inside" case 5 × 64 =
        // 320 < 441, so the effect still runs; in the "after" case 7 × 64 = 448 ≥ 441, so the
        // checked block is skipped.
        for (int b = 0; b < c.silentBlocksFirst; ++b)
            p->process(block.data);

        block.renew();
        block.in.silenceFlags = c.inputFlags;
        // Output is pre-filled with 9.0 so that a block the processor left untouched would show up
        // in the check below.
        std::fill(block.outL.begin(), block.outL.end(), 9.0f);
        std::fill(block.outR.begin(), block.outR.end(), 9.0f);
        const int64_t framesBefore = fx.framesProcessed;
        ASSERT_EQ(p->process(block.data), kResultOk);
        // The effect's frame counter stays unchanged exactly when the block is skipped.
        EXPECT_EQ(fx.framesProcessed == framesBefore, c.skipped);
        // Output flags claim silence only for a skipped (zeroed) block.
        EXPECT_EQ(block.out.silenceFlags, c.skipped ? uint64(0x3) : uint64(0));
        // The left output reads zero in every case, so the 9.0 fill is overwritten whether the
        // block is skipped or processed.
        EXPECT_EQ(block.outL, std::vector<float>(64, 0.0f));
        // Meter queues are written only when the effect actually ran.
        EXPECT_EQ(block.outChanges.getParameterCount(),
                  c.skipped ? 0 : CWrapperTestEffect::kMeterCount);
    }
}

TEST_F(ProcessRoad, MidiEventsArriveAtTheirFrames)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    HostBlock block;
    // Builds one event of the given kind. The last argument becomes note-on velocity, note-off
    // velocity or poly pressure, and a note-off keeps channel 0 from the value-initialised Event.
    auto add = [&](Event::EventTypes type, int32 offset, int16 pitch, float velocity)
    {
        Event e{};
        e.type = static_cast<uint16>(type);
        e.sampleOffset = offset;
        if (type == Event::kNoteOnEvent)
        {
            e.noteOn.channel = 2;
            e.noteOn.pitch = pitch;
            e.noteOn.velocity = velocity;
        }
        else if (type == Event::kNoteOffEvent)
        {
            e.noteOff.pitch = pitch;
            e.noteOff.velocity = velocity;
        }
        else
        {
            e.polyPressure.channel = 1;
            e.polyPressure.pitch = pitch;
            e.polyPressure.pressure = velocity;
        }
        ASSERT_EQ(block.events.addEvent(e), kResultOk);
    };
    add(Event::kNoteOnEvent, 0, 60, 1.0f);
    add(Event::kNoteOnEvent, 5, 61, 0.5f);
    add(Event::kNoteOnEvent, 5, 62, 0.1f);
    add(Event::kNoteOffEvent, 3, 60, 0.0f); // dated before the current frame: late, not lost
    add(Event::kPolyPressureEvent, 10, 64, 0.25f);
    add(Event::kNoteOnEvent, 100, 70, 1.0f); // outside the block: it and those behind it wait
    // The event at frame 20 comes after the one at 100 in the list, so it is held back with it
    // even though 20 lies inside the block.
    add(Event::kNoteOnEvent, 20, 71, 1.0f);
    ASSERT_EQ(p->process(block.data), kResultOk);

    using Call = CWrapperTestEffect::MidiCall;
    struct Expected
    {
        Call::Kind kind;
        uint32_t channel, a, b, c;
        int64_t frame;
    };
    // The expected velocities fit truncating value × 127: 1.0 → 127, 0.5 → 63.5 → 63, 0.1 → 12.7 →
    // 12. The late note-off is delivered at frame 5, the frame reached when it is read. Poly
    // pressure becomes a raw message with status 0xA0, pitch 64 and pressure 0.25 × 127 = 31.75 →
    // 31.
    const Expected expected[] = {
        {Call::kNoteOn, 2, 60, 127, 0, 0},     {Call::kNoteOn, 2, 61, 63, 0, 5},
        {Call::kNoteOn, 2, 62, 12, 0, 5},      {Call::kNoteOff, 0, 60, 0, 0, 5},
        {Call::kMessage, 1, 0xA0, 64, 31, 10},
    };
    // Five of the seven events arrive; the two held behind the out-of-block event do not.
    ASSERT_EQ(fx.midiCallCount, 5);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const Call& call = fx.midiCalls[i];
        EXPECT_EQ(call.kind, expected[i].kind);
        EXPECT_EQ(call.channel, expected[i].channel);
        EXPECT_EQ(call.a, expected[i].a);
        EXPECT_EQ(call.b, expected[i].b);
        EXPECT_EQ(call.c, expected[i].c);
        EXPECT_EQ(call.frame, expected[i].frame);
    }
}

TEST_F(ProcessRoad, MidiDerivedParameters)
{
    using Call = CWrapperTestEffect::MidiCall;
    struct Case
    {
        ParamID id;
        double value;
        Call::Kind kind;
        uint32_t a, b, c;
        int32_t bend;
        bool allNotesOff;
    };
    // Each row holds one normalised parameter value and the single MIDI call it should produce.
    // Pitch bend spans −8192 to 8191 with 0.5 at 0; volume 0.3 gives 38.1 → 38 on controller 7;
    // sustain switches to 127 only above 0.5, so 0.5 gives 0 and 0.51 gives 127; channel pressure
    // uses status 0xD0.
    const Case cases[] = {
        {kParamMidiPitchBend, 0.0, Call::kPitchBend, 0, 0, 0, -8192, false},
        {kParamMidiPitchBend, 1.0, Call::kPitchBend, 0, 0, 0, 8191, false},
        {kParamMidiPitchBend, 0.5, Call::kPitchBend, 0, 0, 0, 0, false},
        {kParamMidiModWheel, 1.0, Call::kModWheel, 127, 0, 0, 0, false},
        {kParamMidiModWheel, 0.5, Call::kModWheel, 63, 0, 0, 0, false},
        {kParamMidiVolume, 0.3, Call::kMessage, 7, 38, 0, 0, false},
        {kParamMidiPan, 0.5, Call::kMessage, 10, 63, 0, 0, false},
        {kParamMidiExpression, 1.0, Call::kMessage, 11, 127, 0, 0, false},
        {kParamMidiSustainPedal, 0.5, Call::kMessage, 64, 0, 0, 0, false},
        {kParamMidiSustainPedal, 0.51, Call::kMessage, 64, 127, 0, 0, false},
        {kParamMidiChannelPressure, 0.25, Call::kMessage, 0xD0, 31, 0, 0, false},
        {kParamMidiAllNotesOff, 1.0, Call::kNoteOff, 0, 0, 0, 0, true},
    };
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    HostBlock block;
    // One processor serves every row. Each row starts from a renewed block and a zeroed call
    // count, so only the call from this row's change is inspected.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "id 0x" << std::hex << c.id << " value " << c.value);
        block.renew();
        block.inChanges.add(c.id, 0, c.value);
        fx.midiCallCount = 0;
        ASSERT_EQ(p->process(block.data), kResultOk);
        // Every derived parameter produces exactly one call, always on channel 0.
        ASSERT_EQ(fx.midiCallCount, 1);
        const Call& call = fx.midiCalls[0];
        EXPECT_EQ(call.kind, c.kind);
        EXPECT_EQ(call.channel, 0u);
        EXPECT_EQ(call.a, c.a);
        EXPECT_EQ(call.b, c.b);
        EXPECT_EQ(call.c, c.c);
        EXPECT_EQ(call.bend, c.bend);
        EXPECT_EQ(call.allNotesOff, c.allNotesOff);
    }
}

TEST_F(ProcessRoad, TaperedControlsAssignButtonsAndJoystick)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    HostBlock block;
    block.inChanges.add(kVoltOctRate, 0, 0.5);
    block.inChanges.add(kLogFreq, 0, 0.5);
    block.inChanges.add(kParamAssignButton1, 0, 1.0);
    block.inChanges.add(kParamAssignButton3, 0, 0.0);
    block.inChanges.add(kParamJoystickX, 0, 0.75);
    block.inChanges.add(kParamJoystickY, 0, 0.0);
    ASSERT_EQ(p->process(block.data), kResultOk);
    // The fast approximations are part of the mapping: 0.2000041, not 0.2.
    EXPECT_NEAR(fx.floats[kVoltOctRate], 1.000015f, 2e-6f);
    EXPECT_FLOAT_EQ(fx.floats[kLogFreq], 20.0f + 19980.0f * std::log10(5.5f));
    EXPECT_EQ(fx.controlChangeCounts[50], 1);
    EXPECT_EQ(fx.controlChangeCounts[51], 0);
    EXPECT_EQ(fx.controlChangeCounts[52], 1);
    float x = 0, y = 0;
    // The joystick values match 2n − 1 for the normalised inputs: 0.75 → 0.5 and 0.0 → −1.0.
    fx.getJoystickValues(&x, &y);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, -1.0f);
    EXPECT_TRUE(fx.joystickXControl.joystickRotated);
}

TEST_F(ProcessRoad, MetersGiveOnePointAtOffsetZero)
{
    // The same checks run once with per-frame processing and once with whole-buffer processing.
    for (const bool bufferMode : {false, true})
    {
        SCOPED_TRACE(bufferMode ? "buffer mode" : "frame mode");
        TestEffectOptions options;
        options.bufferProcessing = bufferMode;
        Processor* p = make(options);
        CWrapperTestEffect& fx = effectOf(p);
        HostBlock block;
        // Left input is −0.25 and right is 0.5 on every frame.
        block.fill(-0.25f, 0.5f);
        ASSERT_EQ(p->process(block.data), kResultOk);
        EXPECT_EQ(fx.bufferCalls, bufferMode ? 1 : 0);
        EXPECT_EQ(block.outL, block.inL); // gain 1
        ASSERT_EQ(block.outChanges.getParameterCount(), CWrapperTestEffect::kMeterCount);
        for (int m = 0; m < CWrapperTestEffect::kMeterCount; ++m)
        {
            IParamValueQueue* queue = block.outChanges.getParameterData(m);
            ASSERT_NE(queue, nullptr);
            EXPECT_EQ(queue->getParameterId(), static_cast<ParamID>(kFirstMeter + m));
            ASSERT_EQ(queue->getPointCount(), 1);
            int32 offset = -1;
            ParamValue value = -1;
            queue->getPoint(0, offset, value);
            EXPECT_EQ(offset, 0);
            // In frame mode the first meter reports 0.25, the magnitude of the left input; buffer
            // mode leaves every meter at 0. Each queue carries a single point at offset 0,
            // whatever the block length.
            EXPECT_FLOAT_EQ(static_cast<float>(value), m == 0 && !bufferMode ? 0.25f : 0.0f);
        }
    }
}

TEST_F(ProcessRoad, HostTimeIsTheLow32BitsCountedPerFrame)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    // A 4-frame block, so the host time can be followed frame by frame.
    HostBlock block(4);
    ProcessContext context{};
    // Only the low 32 bits, 5, are expected to reach the effect; the bit above them is dropped.
    context.projectTimeSamples = 0x100000005LL;
    context.tempo = 93.0;
    context.timeSigNumerator = 7;
    context.timeSigDenominator = 8;
    block.data.processContext = &context;
    ASSERT_EQ(p->process(block.data), kResultOk);
    EXPECT_EQ(fx.framePositions[0], 5u);
    EXPECT_EQ(fx.framePositions[1], 6u);
    // After the block the position has advanced by the 4 frames: 5 + 4 = 9, so timeSeconds is 9 /
    // 44100 at the default rate.
    EXPECT_EQ(fx.hostInfo.samplePosition, 9u);
    EXPECT_DOUBLE_EQ(fx.hostInfo.timeSeconds, 9.0 / 44100.0);
    EXPECT_EQ(fx.hostInfo.tempo, 93.0);
    EXPECT_EQ(fx.hostInfo.timeSigNumerator, 7.0f);
    EXPECT_EQ(fx.hostInfo.timeSigDenominator, 8);

    // A processor called without a process context leaves the position and tempo at 0.
    Processor* q = make();
    HostBlock bare(4);
    ASSERT_EQ(q->process(bare.data), kResultOk);
    EXPECT_EQ(effectOf(q).hostInfo.samplePosition, 0u);
    EXPECT_EQ(effectOf(q).hostInfo.tempo, 0.0);
}

// A call with buffers and no samples renders nothing but still tells the effect the host time
// and reports the meters (none while bypassed, as in any bypassed block).
TEST_F(ProcessRoad, ACallWithZeroSamplesSendsHostTimeAndMeters)
{
    struct Row
    {
        bool bufferMode;
        bool bypassed;
        int32 meterQueues;
        double firstMeter;
    };
    const Row rows[] = {
        {false, false, CWrapperTestEffect::kMeterCount, 0.25},
        {true, false, CWrapperTestEffect::kMeterCount, 0.0},
        {false, true, 0, 0.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.bufferMode << row.bypassed);
        TestEffectOptions options;
        options.bufferProcessing = row.bufferMode;
        Processor* p = make(options);
        CWrapperTestEffect& fx = effectOf(p);
        HostBlock block;
        block.fill(-0.25f, 0.5f);
        // The renewed block below keeps its buffers but asks for no samples.
        ASSERT_EQ(p->process(block.data), kResultOk); // the meter reads 0.25
        block.renew();
        if (row.bypassed)
            block.inChanges.add(kParamBypass, 0, 1.0);
        ProcessContext context{};
        context.projectTimeSamples = 77;
        context.tempo = 140.0;
        block.data.processContext = &context;
        // Buffers are still attached; only the sample count is zero.
        block.data.numSamples = 0;
        const int64_t frames = fx.framesProcessed;
        const int bufferCalls = fx.bufferCalls;
        ASSERT_EQ(p->process(block.data), kResultOk);
        // No frame or buffer call reaches the effect, yet the host time below is updated.
        EXPECT_EQ(fx.framesProcessed, frames);
        EXPECT_EQ(fx.bufferCalls, bufferCalls);
        EXPECT_EQ(fx.hostInfo.samplePosition, 77u);
        EXPECT_EQ(fx.hostInfo.tempo, 140.0);
        // Rows not bypassed still send one queue per meter, carrying the level measured in the
        // previous block: 0.25 in frame mode, 0 in buffer mode.
        ASSERT_EQ(block.outChanges.getParameterCount(), row.meterQueues);
        if (row.meterQueues == 0)
            continue;
        IParamValueQueue* queue = block.outChanges.getParameterData(0);
        ASSERT_NE(queue, nullptr);
        ASSERT_EQ(queue->getPointCount(), 1);
        int32 offset = -1;
        ParamValue value = -1;
        queue->getPoint(0, offset, value);
        EXPECT_EQ(offset, 0);
        EXPECT_FLOAT_EQ(static_cast<float>(value), static_cast<float>(row.firstMeter));
    }
}

TEST_F(ProcessRoad, MonoReadsAndWritesOnlyChannelZero)
{
    Processor* p = make();
    // Two mono inputs (main and side-chain) and a mono output are requested before the block is
    // shaped to match.
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement ins[2] = {mono, mono};
    ASSERT_EQ(p->setBusArrangements(ins, 2, &mono, 1), kResultOk);
    HostBlock block;
    block.in.numChannels = 1;
    block.out.numChannels = 1;
    block.fill(0.5f, 0.7f);
    std::fill(block.outR.begin(), block.outR.end(), 9.0f);
    ASSERT_EQ(p->process(block.data), kResultOk);
    EXPECT_EQ(block.outL, block.inL);
    // The right output buffer is outside the one-channel bus, so it keeps its 9.0 fill.
    EXPECT_EQ(block.outR, std::vector<float>(64, 9.0f));
}

TEST_F(ProcessRoad, MissingBuffersAreNeverRead)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    // Bus index 1 is the side-chain input and must be activated before it is read.
    ASSERT_EQ(p->activateBus(kAudio, kInput, 1, true), kResultOk);
    HostBlock block;
    block.fill(0.5f, 0.5f);
    // An input bus with one channel under a stereo output, and a side-chain bus without buffers.
    block.in.numChannels = 1;
    // The second bus is value-initialised, so it claims two channels but has no channel buffer
    // array.
    AudioBusBuffers buses[2] = {block.in, {}};
    buses[1].numChannels = 2;
    block.data.inputs = buses;
    block.data.numInputs = 2;
    ASSERT_EQ(p->process(block.data), kResultOk);
    EXPECT_EQ(block.outL, block.inL);
    // The output channel without a matching input channel is expected to be written as silence.
    EXPECT_EQ(block.outR, std::vector<float>(64, 0.0f));
    // A side-chain bus without buffers never reaches the effect's side-chain callback.
    EXPECT_EQ(fx.auxCalls, 0);

    block.renew();
    // Second pass: the main input claims two channels but its second buffer pointer is null, and
    // the side-chain bus claims none.
    block.ins[1] = nullptr;
    block.in.numChannels = 2;
    buses[0] = block.in;
    buses[1].numChannels = 0;
    ASSERT_EQ(p->process(block.data), kResultOk);
    EXPECT_EQ(block.outR, std::vector<float>(64, 0.0f));
}

// A two-channel side-chain bus next to the block's main input.
struct SideChainBus
{
    // Bus 0 copies the block's main input and bus 1 points at this object's own sample vectors.
    // The object must outlive every process call using block.data and must not be copied or moved,
    // because block.data.inputs and channels point into it.
    SideChainBus(HostBlock& block, std::vector<float> leftSamples, std::vector<float> rightSamples)
        : left(std::move(leftSamples))
        , right(std::move(rightSamples))
    {
        buses[0] = block.in;
        buses[1].numChannels = 2;
        buses[1].channelBuffers32 = channels;
        block.data.inputs = buses;
        block.data.numInputs = 2;
    }

    std::vector<float> left, right;
    // The member initialisers run in declaration order, so left and right already hold the
    // moved-in samples when their data pointers are taken here.
    float* channels[2] = {left.data(), right.data()};
    AudioBusBuffers buses[2] = {};
};

TEST_F(ProcessRoad, SideChainFramesReachTheEffect)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    ASSERT_EQ(p->activateBus(kAudio, kInput, 1, true), kResultOk);
    HostBlock block(8);
    SideChainBus side(block, std::vector<float>(8, 0.25f), std::vector<float>(8, -0.75f));
    ASSERT_EQ(p->process(block.data), kResultOk);
    // One side-chain call per frame of the 8-frame block.
    EXPECT_EQ(fx.auxCalls, 8);
    EXPECT_TRUE(fx.lastAux.valid);
    EXPECT_EQ(fx.lastAux.kind, 1);
    EXPECT_EQ(fx.lastAux.channelCount, 2);
    EXPECT_EQ(fx.lastAuxFrame[0], 0.25f);
    EXPECT_EQ(fx.lastAuxFrame[1], -0.75f);

    // An inactive side-chain bus is not read.
    ASSERT_EQ(p->activateBus(kAudio, kInput, 1, false), kResultOk);
    ASSERT_EQ(p->process(block.data), kResultOk);
    // The count stays at 8, so the deactivated bus produced no further calls.
    EXPECT_EQ(fx.auxCalls, 8);
}

// An effect that takes runs gets the frames between events as runs (a lone frame still goes to
// processFrame); events, host time and side-chain samples stay where the frames put them.
TEST_F(ProcessRoad, FramesBetweenEventsGoAsRuns)
{
    TestEffectOptions options;
    options.takesRuns = true;
    Processor* p = make(options);
    CWrapperTestEffect& fx = effectOf(p);
    ASSERT_EQ(p->activateBus(kAudio, kInput, 1, true), kResultOk);
    HostBlock block(64);
    for (int i = 0; i < 64; ++i)
    {
        block.inL[i] = float(i);
        block.inR[i] = -float(i);
    }
    std::vector<float> sideL(64), sideR(64);
    for (int i = 0; i < 64; ++i)
    {
        sideL[i] = 0.5f + float(i);
        sideR[i] = -0.5f - float(i);
    }
    SideChainBus side(block, sideL, sideR);
    ProcessContext context{};
    context.projectTimeSamples = 1000;
    block.data.processContext = &context;
    // Events at frames 5, 40 and 63 split the block into the runs checked below.
    for (int32 offset : {5, 40, 63})
    {
        Event e{};
        e.type = Event::kNoteOnEvent;
        e.sampleOffset = offset;
        e.noteOn.pitch = 60;
        e.noteOn.velocity = 1.0f;
        ASSERT_EQ(block.events.addEvent(e), kResultOk);
    }
    ASSERT_EQ(p->process(block.data), kResultOk); // frame 0 settles the controls' first step
    ASSERT_EQ(fx.framesProcessed, 64);
    struct Expected
    {
        int64_t frame;
        uint32_t count;
    };
    // The first block: frame 0 alone, then runs up to each event; frame 63 alone.
    const Expected expected[] = {{1, 4}, {5, 35}, {40, 23}};
    ASSERT_EQ(fx.runCallCount, 3);
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        const CWrapperTestEffect::RunCall& run = fx.runCalls[k];
        EXPECT_EQ(run.frame, expected[k].frame);
        EXPECT_EQ(run.count, expected[k].count);
        // Each run sees the host position and side-chain samples of its first frame, for example
        // 1000 + 5 and sideL[5] for the second run.
        EXPECT_EQ(run.position, 1000u + uint64_t(run.frame));
        EXPECT_EQ(run.side[0], sideL[size_t(run.frame)]);
        EXPECT_EQ(run.side[1], sideR[size_t(run.frame)]);
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(fx.midiCalls[k].frame, k == 0 ? 5 : k == 1 ? 40 : 63);
    // After the block the position is 1000 + 64.
    EXPECT_EQ(fx.hostInfo.samplePosition, 1064u);
    for (int i = 0; i < 64; ++i)
    {
        // With unit gain, every output sample equals its input, so the runs covered each frame
        // exactly once.
        ASSERT_EQ(block.outL[i], float(i)) << i;
        ASSERT_EQ(block.outR[i], -float(i)) << i;
    }
}

TEST_F(ProcessRoad, SampleAccurateAutomationFollowsTheLine)
{
    TestEffectOptions options;
    // With sample-accurate automation the control follows the line between points instead of
    // jumping to the last one.
    options.sampleAccurateAutomation = 1;
    Processor* p = make(options);
    CWrapperTestEffect& fx = effectOf(p);
    HostBlock block;
    block.inChanges.add(kFirstInt, 0, 0.2);
    block.inChanges.add(kFirstInt, 63, 0.8);
    const int before = fx.controlChangeCounts[kFirstInt + 1];
    ASSERT_EQ(p->process(block.data), kResultOk);
    // The intake's last point, then a value per frame along the line.
    EXPECT_EQ(fx.controlChangeCounts[kFirstInt + 1] - before, 1 + 64);
    EXPECT_EQ(fx.ints[0], intAt(0.8));
    // While the line is followed, the control's value source is set.
    EXPECT_EQ(fx.controlTable[kFirstInt]->valueSource != nullptr, true);

    // The next block has no points for it: the value holds and nothing dangles.
    block.renew();
    const int after = fx.controlChangeCounts[kFirstInt + 1];
    ASSERT_EQ(p->process(block.data), kResultOk);
    EXPECT_EQ(fx.controlChangeCounts[kFirstInt + 1], after);
    EXPECT_EQ(fx.ints[0], intAt(0.8));
}

TEST_F(ProcessRoad, UiChangesWaitForTheNextBlockWhileActive)
{
    Processor* source = make();
    // Gives the source a distinct value so that the saved state differs from a fresh processor's.
    effectOf(source).setControlValue(kFirstInt, 4242.0f);
    const std::vector<uint8_t> saved = stateOf(source);

    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    p->setActive(true);
    ASSERT_EQ(setStateOf(p, saved), kResultOk);
    // Restoring while active does not touch the effect immediately; the restored value lands at
    // the start of the next process call.
    EXPECT_EQ(fx.ints[0], 12345); // the audio thread owns the effect now
    HostBlock block;
    ASSERT_EQ(p->process(block.data), kResultOk);
    EXPECT_EQ(fx.ints[0], 4242);
    // After that block the processor reports the restored state unchanged.
    EXPECT_EQ(stateOf(p), saved);
}

TEST_F(ProcessRoad, HostAutomationInTheBlockWinsOverAnEarlierRestore)
{
    Processor* source = make();
    effectOf(source).setControlValue(kFirstInt, 4242.0f);
    const std::vector<uint8_t> saved = stateOf(source);
    Processor* p = make();
    p->setActive(true);
    ASSERT_EQ(setStateOf(p, saved), kResultOk);
    HostBlock block;
    block.inChanges.add(kFirstInt, 0, 1.0);
    // The restore and the block's automation both wait for this call; the automation is applied
    // after the restore, so 1.0 → 100000 is what remains.
    ASSERT_EQ(p->process(block.data), kResultOk);
    EXPECT_EQ(effectOf(p).ints[0], 100000);
}

TEST_F(ProcessRoad, WithoutAnEffectProcessFails)
{
    Processor* p = makeWithoutEffect();
    HostBlock block;
    // A processor created without an effect refuses every block with kResultFalse.
    EXPECT_EQ(p->process(block.data), kResultFalse);
}

} // namespace

namespace
{

TEST_F(ProcessRoad, AnEffectWithoutAudioInputRunsOnSilentFrames)
{
    TestEffectOptions options;
    options.noAudioInput = true;
    Processor* p = make(options);
    CWrapperTestEffect& fx = effectOf(p);
    HostBlock block;
    block.data.numInputs = 0;
    block.data.inputs = nullptr;
    std::fill(block.outL.begin(), block.outL.end(), 9.0f);
    // Without an input bus, bypass has nothing to copy, so the effect still processes all 64
    // frames on silent input and writes silence.
    block.inChanges.add(kParamBypass, 0, 1.0); // no input to pass: bypass does not apply
    ASSERT_EQ(p->process(block.data), kResultOk);
    EXPECT_EQ(fx.framesProcessed, 64);
    EXPECT_EQ(block.outL, std::vector<float>(64, 0.0f));
    EXPECT_EQ(block.outChanges.getParameterCount(), CWrapperTestEffect::kMeterCount);
}

// The output of one block that glides Level 0 (at the prepared rate's smoothing speed).
std::vector<float> glideBlockOutput(Processor* p)
{
    // The 256-frame block starts a glide of Level 0 toward 0.9, inside its own activation and
    // deactivation.
    HostBlock block(256);
    block.fill(0.5f, -0.25f);
    block.inChanges.add(kLevel0, 0, 0.9);
    EXPECT_EQ(p->setActive(true), kResultOk);
    EXPECT_EQ(p->process(block.data), kResultOk);
    EXPECT_EQ(p->setActive(false), kResultOk);
    std::vector<float> out = block.outL;
    // Left samples are followed by right samples, so a single comparison covers both channels.
    out.insert(out.end(), block.outR.begin(), block.outR.end());
    return out;
}

TEST_F(ProcessRoad, ARefusedOrFailedSetUpChangesNothing)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // What surrounds the call: an inactive processor whose effect prepares as asked, an active
    // one, or an effect whose preparation throws partway or runs short of memory.
    enum When
    {
        kInactive,
        kActive,
        kPreparationThrows,
        kPreparationRunsShort
    };
    const char* const kWhenNames[] = {"inactive", "active", "preparation throws",
                                      "preparation runs short"};
    struct Case
    {
        double rate;
        int32 maxBlock;
        int32 sampleSize;
        tresult answer;
        When when = kInactive;
    };
    // Accepted rates lie between 22050 and 192000 inclusive; the maximum block must be at least 1,
    // and only 32-bit samples are accepted.
    const Case cases[] = {
        {0.0, 512, kSample32, kResultFalse},
        {1.0, 512, kSample32, kResultFalse},
        {10.0, 512, kSample32, kResultFalse},
        {22049.9, 512, kSample32, kResultFalse},
        {22050.0, 512, kSample32, kResultOk},
        {44100.0, 512, kSample32, kResultOk},
        {192000.0, 512, kSample32, kResultOk},
        {192000.1, 512, kSample32, kResultFalse},
        {1e6, 512, kSample32, kResultFalse},
        {kNaN, 512, kSample32, kResultFalse},
        {kInf, 512, kSample32, kResultFalse},
        {-kInf, 512, kSample32, kResultFalse},
        {-44100.0, 512, kSample32, kResultFalse},
        {44100.0, 0, kSample32, kResultFalse},
        {44100.0, -5, kSample32, kResultFalse},
        {44100.0, 1, kSample32, kResultOk},
        {44100.0, 4096, kSample32, kResultOk},
        {44100.0, 512, kSample64, kResultFalse},
        {44100.0, 512, 7, kResultFalse},
        // Hosts set up only while inactive: the audio thread may be running.
        {96000.0, 333, kSample32, kResultFalse, kActive},
        {48000.0, 512, kSample32, kResultFalse, kActive},
        // The host hears of a failed preparation, and the last set-up stays in force, prepared
        // again.
        {96000.0, 333, kSample32, kOutOfMemory, kPreparationThrows},
        // Short of memory the set-up is taken, and the host is told that the effect passes its
        // input.
        {96000.0, 333, kSample32, kOutOfMemory, kPreparationRunsShort},
    };
    // What a second block gives when nothing comes between the two.
    ProcessSetup good{kRealtime, kSample32, 512, 48000.0};
    // The reference runs two glide blocks; the second shows what a processor that had already run
    // one block gives next.
    Processor* reference = make();
    ASSERT_EQ(reference->setupProcessing(good), kResultOk);
    glideBlockOutput(reference);
    const std::vector<float> second = glideBlockOutput(reference);
    // The reference's smoother coefficient, compared below to prove a refused set-up left the
    // smoothing untouched.
    const CParameterSmoother& smoother = effectOf(reference).controlTable[kLevel0]->smoother;

    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "rate " << c.rate << " block " << c.maxBlock << " sample size "
                     << c.sampleSize << ", " << kWhenNames[c.when]);
        Processor* p = make();
        CWrapperTestEffect& fx = effectOf(p);
        ASSERT_EQ(p->setupProcessing(good), kResultOk);
        glideBlockOutput(p);
        // The activation prepares, and so does the rollback of a preparation that threw.
        const int prepares =
            fx.prepareCount + (c.when == kActive || c.when == kPreparationThrows ? 1 : 0);
        // The tail is recorded so that it can be shown unchanged after a refused set-up.
        const uint32 tail = p->getTailSamples();

        if (c.when == kActive)
        {
            ASSERT_EQ(p->setActive(true), kResultOk);
        }
        // Arms the requested failure for the one setupProcessing call below only.
        fx.throwingPreparations = c.when == kPreparationThrows ? 1 : 0;
        fx.prepareRunsShort = c.when == kPreparationRunsShort;
        ProcessSetup asked{kOffline, c.sampleSize, c.maxBlock, c.rate};
        EXPECT_EQ(p->setupProcessing(asked), c.answer);
        // Disarmed at once so that the deactivation and the glide below prepare normally.
        fx.throwingPreparations = 0;
        fx.prepareRunsShort = false;
        if (c.when == kPreparationThrows)
        {
            EXPECT_EQ(p->caughtExceptionCount(), 1u);
            caughtOnPurpose[p] = 1;
        }
        const ProcessSetup& now = p->getProcessSetup();
        // Running short still answers kOutOfMemory, yet the asked set-up stays in force like an
        // accepted one.
        if (c.answer == kResultOk || c.when == kPreparationRunsShort)
        {
            EXPECT_EQ(now.sampleRate, c.rate);
            EXPECT_EQ(now.maxSamplesPerBlock, c.maxBlock);
            // The effect sees the rate truncated to an integer.
            EXPECT_EQ(fx.preparedRate, static_cast<int32_t>(c.rate));
            continue;
        }
        // A refused set-up keeps the whole previous set-up, including realtime mode, although
        // offline was asked.
        EXPECT_EQ(now.processMode, kRealtime);
        EXPECT_EQ(now.symbolicSampleSize, kSample32);
        EXPECT_EQ(now.maxSamplesPerBlock, 512);
        EXPECT_EQ(now.sampleRate, 48000.0);
        EXPECT_EQ(fx.prepareCount, prepares);
        EXPECT_EQ(fx.preparedRate, 48000);
        EXPECT_EQ(fx.sampleRate, 48000);
        EXPECT_EQ(fx.controlTable[kLevel0]->smoother.floatCoefA, smoother.floatCoefA);
        EXPECT_EQ(p->getTailSamples(), tail);
        if (c.when == kActive)
        {
            ASSERT_EQ(p->setActive(false), kResultOk);
        }
        // The next glide matches the reference's second block, so nothing between the two blocks
        // changed what the processor renders.
        EXPECT_EQ(glideBlockOutput(p), second);
    }
}

// An activation that fails for want of memory leaves the processor inactive: a block the host
// processes anyway hears its input, and whatever the host tries next prepares again.
TEST_F(ProcessRoad, AFailedActivationLeavesTheProcessorInactiveUntilOneSucceeds)
{
    enum Failure
    {
        kRunsShort,
        kThrows
    };
    const char* const kFailureNames[] = {"preparation runs short", "preparation throws"};
    enum Step
    {
        kSetUp,
        kActivate,
        kDeactivate
    };
    struct Retry
    {
        const char* name;
        std::vector<Step> steps;
        int prepares;
    };
    const Retry retries[] = {
        {"activated again", {kActivate}, 1},
        {"deactivated, then activated", {kDeactivate, kActivate}, 1},
        {"set up again, then activated", {kSetUp, kActivate}, 2},
    };
    ProcessSetup setup{kRealtime, kSample32, 512, 96000.0};
    for (Failure failure : {kRunsShort, kThrows})
        for (const Retry& retry : retries)
        {
            SCOPED_TRACE(testing::Message() << kFailureNames[failure] << ", " << retry.name);
            Processor* p = make();
            CWrapperTestEffect& fx = effectOf(p);
            fx.floats[kLevel0] = 6.0f; // the effect doubles its input once prepared
            ASSERT_EQ(p->setupProcessing(setup), kResultOk);
            fx.throwingPreparations = failure == kThrows ? 1 : 0;
            fx.prepareRunsShort = failure == kRunsShort;
            // Either failure makes the activation answer kOutOfMemory.
            EXPECT_EQ(p->setActive(true), kOutOfMemory);
            fx.throwingPreparations = 0;
            fx.prepareRunsShort = false;
            caughtOnPurpose[p] = failure == kThrows ? 1 : 0;

            // The input passes, but for samples no output may carry: those pass as silence.
            HostBlock block;
            block.fill(0.5f, -0.25f);
            // NaN, negative infinity and the smallest denormal are placed in the input; the
            // pass-through is expected to turn each of them into 0.
            block.inL[1] = std::numeric_limits<float>::quiet_NaN();
            block.inL[2] = -std::numeric_limits<float>::infinity();
            block.inR[3] = std::numeric_limits<float>::denorm_min();
            std::vector<float> passedL = block.inL;
            std::vector<float> passedR = block.inR;
            passedL[1] = passedL[2] = passedR[3] = 0.0f;
            ASSERT_EQ(p->process(block.data), kResultOk);
            EXPECT_EQ(block.outL, passedL);
            EXPECT_EQ(block.outR, passedR);
            block.fill(0.5f, -0.25f);

            // Each retry path must prepare exactly as often as its row says: once for an
            // activation, plus once for a repeated set-up.
            const int prepares = fx.prepareCount;
            for (Step step : retry.steps)
                EXPECT_EQ(step == kSetUp ? p->setupProcessing(setup)
                                         : p->setActive(step == kActivate),
                          kResultOk)
                    << "step " << step;
            EXPECT_EQ(fx.prepareCount, prepares + retry.prepares);
            EXPECT_EQ(fx.preparedRate, 96000);
            // A second activation of an already active processor prepares nothing.
            EXPECT_EQ(p->setActive(true), kResultOk); // active now: nothing to prepare
            EXPECT_EQ(fx.prepareCount, prepares + retry.prepares);

            block.renew();
            ASSERT_EQ(p->process(block.data), kResultOk);
            // 6 dB of gain: 10^(6/20) ≈ 1.995 on every sample.
            const float gain = std::pow(10.0f, 6.0f / 20.0f);
            for (size_t i = 0; i < block.outL.size(); ++i)
            {
                ASSERT_FLOAT_EQ(block.outL[i], 0.5f * gain) << i;
                ASSERT_FLOAT_EQ(block.outR[i], -0.25f * gain) << i;
            }
        }
}

// With no preparation in force the input passes, and a block gets the answer a prepared
// processor gives it: the buses are looked at first, then the sample size, then the frames.
TEST_F(ProcessRoad, AnUnpreparedProcessorAnswersAsAPreparedOne)
{
    enum Buses
    {
        kBoth,
        kNoInput,
        kNoOutput,
        kNeither
    };
    const char* const kBusNames[] = {"both buses", "no input bus", "no output bus", "no buses"};
    struct Row
    {
        int32 sampleSize;
        int32 frames;
        Buses buses;
        tresult answer;
    };
    const Row rows[] = {
        // Both buses: the sample size is looked at first; 32-bit frames pass.
        {kSample32, 64, kBoth, kResultOk},
        {kSample32, 0, kBoth, kResultOk},
        {kSample64, 64, kBoth, kResultFalse},
        {kSample64, 0, kBoth, kResultFalse},
        // A bus missing: nothing else is looked at.
        {kSample32, 64, kNoInput, kResultOk},
        {kSample32, 0, kNoInput, kResultOk},
        {kSample64, 64, kNoInput, kResultOk},
        {kSample64, 0, kNoInput, kResultOk},
        {kSample32, 64, kNoOutput, kResultOk},
        {kSample32, 0, kNoOutput, kResultOk},
        {kSample64, 64, kNoOutput, kResultOk},
        {kSample64, 0, kNoOutput, kResultOk},
        {kSample32, 64, kNeither, kResultOk},
        {kSample32, 0, kNeither, kResultOk},
        {kSample64, 64, kNeither, kResultOk},
        {kSample64, 0, kNeither, kResultOk},
    };
    ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
    Processor* prepared = make();
    ASSERT_EQ(prepared->setupProcessing(setup), kResultOk);
    ASSERT_EQ(prepared->setActive(true), kResultOk);
    // The unprepared processor is produced by a set-up that runs short of memory, which keeps the
    // set-up but leaves no preparation in force.
    Processor* unprepared = make();
    effectOf(unprepared).prepareRunsShort = true;
    ASSERT_EQ(unprepared->setupProcessing(setup), kOutOfMemory);
    effectOf(unprepared).prepareRunsShort = false;

    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << (row.sampleSize == kSample32 ? 32 : 64) << "-bit, "
                                        << row.frames << " frames, " << kBusNames[row.buses]);
        // A block as the host sends it; an output left as it was reads 9.
        auto shape = [&row](HostBlock& block)
        {
            block.fill(0.5f, -0.25f);
            std::fill(block.outL.begin(), block.outL.end(), 9.0f);
            std::fill(block.outR.begin(), block.outR.end(), 9.0f);
            block.data.symbolicSampleSize = row.sampleSize;
            block.data.numSamples = row.frames;
            if (row.buses == kNoInput || row.buses == kNeither)
            {
                block.data.numInputs = 0;
                block.data.inputs = nullptr;
            }
            if (row.buses == kNoOutput || row.buses == kNeither)
            {
                block.data.numOutputs = 0;
                block.data.outputs = nullptr;
            }
        };
        HostBlock preparedBlock;
        shape(preparedBlock);
        // The prepared processor's answer is the reference that the unprepared one must give as
        // well.
        const tresult answer = prepared->process(preparedBlock.data);
        EXPECT_EQ(answer, row.answer);
        HostBlock block;
        shape(block);
        EXPECT_EQ(unprepared->process(block.data), answer);

        // Input is passed only for 32-bit samples, a non-zero frame count and both buses present;
        // every other row leaves the outputs at 9.0.
        const bool passes = row.sampleSize == kSample32 && row.frames > 0 && row.buses == kBoth;
        EXPECT_EQ(block.outL, passes ? block.inL : std::vector<float>(64, 9.0f));
        EXPECT_EQ(block.outR, passes ? block.inR : std::vector<float>(64, 9.0f));
        EXPECT_EQ(block.outChanges.getParameterCount(), 0); // no meters without a preparation
    }
    // Across all rows no frame ever reached the unprepared effect.
    EXPECT_EQ(effectOf(unprepared).framesProcessed, 0);
}

} // namespace

/*
 * A test double for the product effect. It builds a control list of float, list, int and double
 * controls followed by meters. It processes audio per frame, per channel buffer or per run,
 * applying a gain taken in dB from the first float control. It records the calls made into it
 * (MIDI, GUI messages, aux input, runs, preparations, control changes) in counters and arrays for
 * tests to read. The options it is built with also make chosen hooks throw, refuse runs or fail
 * preparation.
 */
#include "wrapper_test_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

// The constructor raises this count and the destructor lowers it, so tests can see whether every
// instance made has been destroyed.
std::atomic<int> CWrapperTestEffect::liveCount{0};

namespace
{

CControlRecord makeRecord(int32_t type, int32_t id, const std::string& name, const char* units)
{
    CControlRecord r;
    r.controlType = type;
    r.controlID = id;
    CControlRecord::copyText(r.displayNameBuffer, name.c_str());
    CControlRecord::copyText(r.unitsBuffer, units);
    // Meters get display precision 0 and every other record gets 2.
    r.setDisplayPrecision(type == kControlTypeMeter ? 0 : 2);
    return r;
}

} // namespace

// buildControlList reads the member options, which the initializer list has already set before the
// body runs.
CWrapperTestEffect::CWrapperTestEffect(const TestEffectOptions& options) : options(options)
{
    ++liveCount;
    buildControlList();
    noAudioInput = options.noAudioInput;
    for (int k = 0; k < kAssignButtonCount; ++k)
        assignButtonNames[k] = options.assignButtonNames[k];
    for (int k = 0; k < kPresetCount; ++k)
        presetNames[k] = options.presetNames[k];
    pluginIntSettings[kIntSettingKnobMode] = 2;
    pluginIntSettings[kIntSettingSideChainEnabled] = options.sideChainEnabled;
    pluginIntSettings[kIntSettingAutomationGranularity] = options.automationGranularity;
    pluginIntSettings[kIntSettingSampleAccurateAutomation] = options.sampleAccurateAutomation;
    bufferProcessing = options.bufferProcessing;
    pluginIntSettings[kIntSettingInfiniteTail] = options.infiniteTail;
    pluginFloatSettings[kFloatSettingLatencySamples] = options.latencySamples;
    pluginFloatSettings[kFloatSettingTailTimeMs] = options.tailTimeMs;
    hasEditor = true;
    pluginName = "TestEffect";
}

CWrapperTestEffect::~CWrapperTestEffect()
{
    --liveCount;
}

bool CWrapperTestEffect::buildControlList()
{
    // Ids start at 1 and rise by one per record in append order. Without a leading record, the
    // floats take ids 1..73, the lists 74..115, the ints 116..117, Brightness 118 and the meters
    // 119..123. A leading record shifts them all by one.
    int32_t id = 1;
    if (options.leadingRecordType != 0)
        controlList.append(makeRecord(options.leadingRecordType, id++, "Reserved", ""));

    for (int i = 0; i < kFloatCount; ++i)
    {
        CControlRecord r;
        // Indices 3, 13, …, 63 (7 controls) are log frequencies starting at 1000 Hz. Indices 7,
        // 17, …, 67 (7 controls) are volt-octave rates starting at 1 Hz. The other 59 are smoothed
        // levels starting at 0 dB.
        if (i % 10 == 3)
        {
            r = makeRecord(kControlTypeVariable, id++, "Freq " + std::to_string(i), "Hz");
            r.minValue = 20.0f;
            r.maxValue = 20000.0f;
            r.logControl = true;
            floats[i] = 1000.0f;
        }
        else if (i % 10 == 7)
        {
            r = makeRecord(kControlTypeVariable, id++, "Rate " + std::to_string(i), "Hz");
            r.minValue = 0.25f;
            r.maxValue = 4.0f;
            r.voltOctaveControl = true;
            floats[i] = 1.0f;
        }
        else
        {
            r = makeRecord(kControlTypeVariable, id++, "Level " + std::to_string(i), "dB");
            r.minValue = -12.0f;
            r.maxValue = 12.0f;
            r.smoothingEnabled = true;
            floats[i] = 0.0f;
        }
        r.dataType = kDataTypeFloat;
        r.floatVariable = &floats[i];
        // The initial value is read after floats[i] has been set above, so it matches the starting
        // value.
        r.initialFloatValue = floats[i];
        controlList.append(r);
    }
    for (int i = 0; i < kListCount; ++i)
    {
        static const char* const kEnums[] = {"SWITCH_OFF,SWITCH_ON", "Stereo,Mono",
                                             "LG2Amp,MG2Amp,HG2Amp,UHG2Amp"};
        const char* items = kEnums[i % 3];
        CControlRecord r =
            makeRecord(kControlTypeVariable, id++, "Switch " + std::to_string(i), "");
        CControlRecord::copyText(r.enumStringsBuffer, items);
        r.dataType = kDataTypeUInt;
        // The maximum is the item count minus one: 3 for the four-item list and 1 for the two-item
        // ones.
        r.maxValue = i % 3 == 2 ? 3.0f : 1.0f;
        r.uintVariable = &lists[i];
        controlList.append(r);
    }
    for (int i = 0; i < kIntCount; ++i)
    {
        CControlRecord r = makeRecord(kControlTypeVariable, id++, "Seed " + std::to_string(i), "");
        r.dataType = kDataTypeInt;
        r.maxValue = 100000.0f;
        // The two seeds start at 12345 and 24690.
        ints[i] = 12345 * (i + 1);
        r.intVariable = &ints[i];
        controlList.append(r);
    }
    {
        CControlRecord r = makeRecord(kControlTypeVariable, id++, "Brightness", "");
        r.dataType = kDataTypeDouble;
        r.maxValue = 1.0f;
        brightness = 0.25;
        r.doubleVariable = &brightness;
        r.smoothingEnabled = options.smoothBrightness;
        controlList.append(r);
    }
    joystickXControl.smoothingEnabled = joystickYControl.smoothingEnabled = options.smoothJoystick;
    for (int i = 0; i < kMeterCount; ++i)
    {
        CControlRecord r = makeRecord(kControlTypeMeter, id++, "Meter " + std::to_string(i), "dB");
        r.meterVariable = &meters[i];
        r.meterReleaseMs = 200.0f;
        controlList.append(r);
    }
    // Called once, after every record, meters included, is in the list.
    buildControlTables();
    return true;
}

// Always throws: std::bad_alloc when hooksThrowBadAlloc is set, otherwise std::runtime_error.
void CWrapperTestEffect::throwFromHook() const
{
    if (options.hooksThrowBadAlloc)
        throw std::bad_alloc();
    throw std::runtime_error("test effect: a broken hook");
}

bool CWrapperTestEffect::prepareForProcessing()
{
    // This throw comes before the rate is recorded or the base class runs.
    if (options.throwsFromHooks)
        throwFromHook();
    preparedRate = sampleRate;
    const bool prepared = CPlugIn::prepareForProcessing();
    // Each of the next throwingPreparations calls throws after the base preparation has run. These
    // calls are not counted in prepareCount.
    if (throwingPreparations > 0)
    {
        --throwingPreparations;
        throw std::bad_alloc();
    }
    ++prepareCount;
    // With prepareRunsShort set, the result is false even when the base preparation succeeded.
    return prepared && !prepareRunsShort;
}

void CWrapperTestEffect::handleMessage(int32_t code, ProcessMessage* message)
{
    CPlugIn::handleMessage(code, message);
    if (code == kMessageSetMidiEventList && message)
        keptMidiEventList = message->midiEventList;
}

float CWrapperTestEffect::gain() const
{
    // Converts the first float control from dB to a linear factor: 0 dB gives 1, 6 dB gives about
    // 1.995 and -12 dB about 0.251.
    return std::pow(10.0f, floats[0] / 20.0f);
}

bool CWrapperTestEffect::processFrame(const float* inputs, float* outputs, uint32_t inputCount,
                                      uint32_t outputCount)
{
    // Only the first kRecordedPositions frames record the host's sample position, though every
    // frame is counted.
    if (framesProcessed >= 0 && framesProcessed < kRecordedPositions)
        framePositions[framesProcessed] = hostInfo.samplePosition;
    ++framesProcessed;
    // Value sources are polled and controls smoothed before the gain is read, so a change due at
    // this frame already applies to it.
    pollValueSources();
    smoothControls();
    const float g = gain();
    for (uint32_t c = 0; c < outputCount; ++c)
        outputs[c] = c < inputCount ? inputs[c] * g : 0.0f;
    meters[0] = std::fabs(outputs[0]);
    return true;
}

bool CWrapperTestEffect::processChannelBuffers(float** inputs, float** outputs,
                                               uint32_t channelCount, uint32_t frameCount)
{
    ++bufferCalls;
    for (uint32_t i = 0; i < frameCount; ++i)
    {
        // Polling and smoothing still happen once per frame, as in processFrame. The frame count,
        // however, grows only after the whole buffer, and no positions are recorded.
        pollValueSources();
        smoothControls();
        const float g = gain();
        for (uint32_t c = 0; c < channelCount; ++c)
            outputs[c][i] = inputs[c][i] * g;
    }
    framesProcessed += frameCount;
    return true;
}

bool CWrapperTestEffect::onControlChanged(int32_t controlID)
{
    // Ids outside 0..kMaxControlID-1 are accepted but not counted.
    if (controlID >= 0 && controlID < kMaxControlID)
        ++controlChangeCounts[controlID];
    return true;
}

bool CWrapperTestEffect::onJoystickChanged(float, float, float, float, float, float)
{
    ++joystickChangeCount;
    return true;
}

namespace
{

void record(CWrapperTestEffect& effect, const CWrapperTestEffect::MidiCall& call)
{
    // Calls past kMaxMidiCalls are dropped, so midiCallCount stops at that maximum.
    if (effect.midiCallCount < CWrapperTestEffect::kMaxMidiCalls)
        effect.midiCalls[effect.midiCallCount++] = call;
}

} // namespace

bool CWrapperTestEffect::onMidiNoteOn(uint32_t channel, uint32_t note, uint32_t velocity)
{
    // MidiCall fields in order: kind, channel, a, b, c, an int value, a normalized value,
    // allNotesOff and the frame count at the time of the call.
    record(*this, {MidiCall::kNoteOn, channel, note, velocity, 0, 0, 0.0f, false, framesProcessed});
    return true;
}

bool CWrapperTestEffect::onMidiNoteOff(uint32_t channel, uint32_t note, uint32_t velocity,
                                       bool allNotesOff)
{
    record(*this,
           {MidiCall::kNoteOff, channel, note, velocity, 0, 0, 0.0f, allNotesOff, framesProcessed});
    return true;
}

bool CWrapperTestEffect::onMidiModWheel(uint32_t channel, uint32_t value)
{
    record(*this, {MidiCall::kModWheel, channel, value, 0, 0, 0, 0.0f, false, framesProcessed});
    return true;
}

bool CWrapperTestEffect::onMidiPitchBend(uint32_t channel, int32_t value, float normalizedValue)
{
    // Pitch bend leaves a, b and c at 0 and carries its value in the int and normalized fields.
    record(*this, {MidiCall::kPitchBend, channel, 0, 0, 0, value, normalizedValue, false,
                   framesProcessed});
    return true;
}

bool CWrapperTestEffect::onMidiMessage(uint8_t channel, uint8_t status, uint8_t data1,
                                       uint8_t data2)
{
    record(*this,
           {MidiCall::kMessage, channel, status, data1, data2, 0, 0.0f, false, framesProcessed});
    return true;
}

void* CWrapperTestEffect::handleGuiMessage(GuiMessage* message)
{
    if (options.throwsFromHooks)
        throwFromHook();
    // Only codes 0..15 are counted and noted. Every message, counted or not, still goes to the
    // base class.
    if (message && message->code >= 0 && message->code < 16)
    {
        ++guiMessageCounts[message->code];
        lastGuiParameterIndex = message->parameterIndex;
        lastGuiNormalizedValue = message->normalizedValue;
    }
    return CPlugIn::handleGuiMessage(message);
}

uint32_t CWrapperTestEffect::processFrameRun(const FrameRun& run)
{
    // Returning 0 declines the run. That happens unless takesRuns is set and the controls are at
    // rest.
    if (!options.takesRuns || !controlsAtRest())
        return 0;
    // Only the first kMaxRunCalls runs are stored, but runCallCount counts them all.
    if (runCallCount < kMaxRunCalls)
    {
        RunCall& call = runCalls[runCallCount];
        call = {framesProcessed, run.frameCount, hostInfo.samplePosition, {}};
        // From the side chain, the first sample of at most two channels is kept.
        for (int ch = 0; run.side && ch < std::min(run.sideChannelCount, 2); ++ch)
            call.side[ch] = run.side[ch][0];
    }
    ++runCallCount;
    framesProcessed += run.frameCount;
    const float g = gain();
    for (uint32_t i = 0; i < run.frameCount; ++i)
        for (uint32_t c = 0; c < run.channelCount; ++c)
            run.outputs[c][i] = run.inputs[c] ? run.inputs[c][i] * g : 0.0f;
    meters[0] = std::fabs(run.outputs[0][run.frameCount - 1]);
    // Returning the full frame count reports the whole run as processed.
    return run.frameCount;
}

bool CWrapperTestEffect::setAuxInputInfo(AuxInputInfo* info)
{
    // Every call is counted, null info included. The info and its first two frame values are
    // copied only when present.
    ++auxCalls;
    if (info)
    {
        lastAux = *info;
        if (info->frameValues)
        {
            lastAuxFrame[0] = info->frameValues[0];
            lastAuxFrame[1] = info->frameValues[1];
        }
    }
    return true;
}

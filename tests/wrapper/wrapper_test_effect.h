// A test effect of the product's shape: 73 float, 42 list, 2 int and 1 double controls, then
// 5 meters; assign buttons "B1".."B3" and one preset name. The host sees 138 parameters.
// It processes as a gain of "Level 0" (dB, smoothed), meter 0 shows the last |left output|, and
// it records what reaches it (without allocating, so it may run on an audio thread).
#pragma once

#include "framework/plugin.h"

#include <atomic>
#include <cstdint>

struct TestEffectOptions
{
    bool failCreation = false; // createProductEffect returns null
    bool noAudioInput = false;
    int32_t sideChainEnabled = 1;
    int32_t infiniteTail = 0;
    float tailTimeMs = 500.0f;
    float latencySamples = 0.0f;
    int32_t leadingRecordType = 0; // when set, one more record of this type at list index 0
    bool bufferProcessing = false;
    bool takesRuns = false; // processFrameRun takes runs while no control moves
    int32_t sampleAccurateAutomation = 0;
    int32_t automationGranularity = 1;
    bool throwsFromHooks = false;    // prepareForProcessing and handleGuiMessage throw
    bool hooksThrowBadAlloc = false; // std::bad_alloc, else a std::runtime_error
    bool smoothBrightness = false;
    bool smoothJoystick = false; // both axes
    const char* assignButtonNames[3] = {"B1", "B2", "B3"};
    const char* presetNames[16] = {"Factory Preset"};
};

class CWrapperTestEffect : public CPlugIn
{
public:
    static constexpr int kFloatCount = 73;
    static constexpr int kListCount = 42;
    static constexpr int kIntCount = 2;
    static constexpr int kMeterCount = 5;
    static constexpr int kControlCount = kFloatCount + kListCount + kIntCount + 1;

    explicit CWrapperTestEffect(const TestEffectOptions& options = {});
    ~CWrapperTestEffect() override;

    bool buildControlList() override;
    bool prepareForProcessing() override;
    void handleMessage(int32_t code, ProcessMessage* message) override;
    bool processFrame(const float* inputs, float* outputs, uint32_t inputCount,
                      uint32_t outputCount) override;
    bool processChannelBuffers(float** inputs, float** outputs, uint32_t channelCount,
                               uint32_t frameCount) override;
    bool onControlChanged(int32_t controlID) override;
    bool onJoystickChanged(float a, float b, float c, float d, float ac, float bd) override;
    bool onMidiNoteOn(uint32_t channel, uint32_t note, uint32_t velocity) override;
    bool onMidiNoteOff(uint32_t channel, uint32_t note, uint32_t velocity,
                       bool allNotesOff) override;
    bool onMidiModWheel(uint32_t channel, uint32_t value) override;
    bool onMidiPitchBend(uint32_t channel, int32_t value, float normalizedValue) override;
    bool onMidiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2) override;
    void* handleGuiMessage(GuiMessage* message) override;
    bool setAuxInputInfo(AuxInputInfo* info) override;
    uint32_t processFrameRun(const FrameRun& run) override;

    // One call of a MIDI operation: which, its arguments, and how many frames had run before.
    struct MidiCall
    {
        enum Kind
        {
            kNoteOn,
            kNoteOff,
            kModWheel,
            kPitchBend,
            kMessage
        } kind;
        uint32_t channel;
        uint32_t a; // note, controller value, status
        uint32_t b; // velocity, data1
        uint32_t c; // data2
        int32_t bend;
        float bendNormalized;
        bool allNotesOff;
        int64_t frame;
    };
    static constexpr int kMaxMidiCalls = 256;
    static constexpr int kMaxControlID = 256;
    static constexpr int kRecordedPositions = 8;

    float gain() const;

    int64_t framesProcessed = 0;
    int bufferCalls = 0;
    MidiCall midiCalls[kMaxMidiCalls] = {};
    int midiCallCount = 0;
    int controlChangeCounts[kMaxControlID] = {};
    int joystickChangeCount = 0;
    int guiMessageCounts[16] = {};
    int32_t lastGuiParameterIndex = -1;
    double lastGuiNormalizedValue = 0.0;
    uint64_t framePositions[kRecordedPositions] = {}; // hostInfo.samplePosition at frames 0..7
    // One run taken: its first frame, length, host position and first side-chain samples.
    struct RunCall
    {
        int64_t frame;
        uint32_t count;
        uint64_t position;
        float side[2];
    };
    static constexpr int kMaxRunCalls = 16;
    RunCall runCalls[kMaxRunCalls] = {};
    int runCallCount = 0;
    int auxCalls = 0;
    AuxInputInfo lastAux{};
    float lastAuxFrame[2] = {};

    int prepareCount = 0; // preparations that did not throw
    int32_t preparedRate = 0;
    // Set by a test: the next preparations throw std::bad_alloc partway (after the rate and the
    // smoothers have changed), or answer false as an effect does that ran short of memory.
    int throwingPreparations = 0;
    bool prepareRunsShort = false;
    IMidiEventList* keptMidiEventList = nullptr;

    float floats[kFloatCount] = {};
    uint32_t lists[kListCount] = {};
    int32_t ints[kIntCount] = {};
    double brightness = 0.0;
    float meters[kMeterCount] = {};

    static std::atomic<int> liveCount;

private:
    // What a hook throws under throwsFromHooks.
    [[noreturn]] void throwFromHook() const;

    TestEffectOptions options;
};

// What the next createProductEffect of the test programs makes; tests reset it when done.
TestEffectOptions& nextTestEffectOptions();

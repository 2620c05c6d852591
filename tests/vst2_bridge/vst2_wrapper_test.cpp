// The VST 2.4 bridge in-process around a Processor carrying the test effect: the process calls
// with the buffers hosts get wrong, the set-up a host asks for, and the editor's opcodes with a
// view that records what the bridge does to it.
#include "vst2_bridge/vst2_wrapper.h"

#include "wrapper_test_effect.h"

#include "vst2_bridge/one_class_factory.h"
#include "wrapper/parameter_ids.h"
#include "wrapper/processor.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Tarnwick::Vst2;

constexpr int32_t kFirstList = CWrapperTestEffect::kFloatCount;
constexpr int32_t kFirstInt = kFirstList + CWrapperTestEffect::kListCount; // 0..100000
constexpr int32_t kBrightness = kFirstInt + CWrapperTestEffect::kIntCount; // index = parameter ID
constexpr int32_t kLevel = 0;            // dB, -12..12: the test effect's gain
constexpr int32_t kVst3Parameters = 138; // the test effect's, with the factory presets
constexpr int kEditorWidth = 890;
constexpr int kEditorHeight = 564;

// What the bridge did to the views it got, in order.
struct ViewLog
{
    std::vector<std::string> calls;
    int timerCalls = 0;
    int fdCalls = 0;
    int callsWhileDetached = 0;
    int liveViews = 0;
    std::function<void()> onTimer; // once: the host's reaction to the view's next timer call
    std::function<void()> onEvent; // once: inside the view's next descriptor call (every idle)

    int count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
};

class SpyHandler : public FObject, public Linux::ITimerHandler, public Linux::IEventHandler
{
public:
    SpyHandler(ViewLog& log, const bool& attached) : log(log), attached(attached) {}
    void PLUGIN_API onTimer() SMTG_OVERRIDE
    {
        count(log.timerCalls);
        const std::function<void()> once = std::move(log.onTimer);
        log.onTimer = nullptr;
        if (once)
            once();
    }
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) SMTG_OVERRIDE
    {
        count(log.fdCalls);
        const std::function<void()> once = std::move(log.onEvent);
        log.onEvent = nullptr;
        if (once)
            once();
    }

    OBJ_METHODS(SpyHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::ITimerHandler)
    DEF_INTERFACE(Linux::IEventHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    void count(int& calls)
    {
        ++calls;
        if (!attached)
            ++log.callsWhileDetached;
    }
    ViewLog& log;
    const bool& attached;
};

// A plug-in view that serves its timer and descriptor from the frame's run loop, as the
// editor does.
class SpyView : public FObject, public IPlugView
{
public:
    explicit SpyView(ViewLog& log) : log(log) { ++log.liveViews; }
    ~SpyView() override
    {
        --log.liveViews;
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
    }

    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) SMTG_OVERRIDE
    {
        return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue
                                                                             : kResultFalse;
    }
    tresult PLUGIN_API attached(void* parent, FIDString type) SMTG_OVERRIDE
    {
        log.calls.push_back(
            parent && isPlatformTypeSupported(type) == kResultTrue ? "attached" : "attached badly");
        runLoop = FUnknownPtr<Linux::IRunLoop>(frame);
        if (!runLoop || runLoop->registerTimer(handler, 10) != kResultTrue ||
            runLoop->registerEventHandler(handler, pipeFds[0]) != kResultTrue)
            return kResultFalse;
        isAttached = true;
        return kResultOk;
    }
    tresult PLUGIN_API removed() SMTG_OVERRIDE
    {
        log.calls.push_back("removed");
        isAttached = false;
        if (runLoop)
        {
            runLoop->unregisterTimer(handler);
            runLoop->unregisterEventHandler(handler);
        }
        runLoop = nullptr;
        return kResultOk;
    }
    tresult PLUGIN_API onWheel(float) SMTG_OVERRIDE { return kResultFalse; }
    tresult PLUGIN_API onKeyDown(char16, int16, int16) SMTG_OVERRIDE { return kResultFalse; }
    tresult PLUGIN_API onKeyUp(char16, int16, int16) SMTG_OVERRIDE { return kResultFalse; }
    tresult PLUGIN_API getSize(ViewRect* size) SMTG_OVERRIDE
    {
        if (!size)
            return kInvalidArgument;
        *size = ViewRect(0, 0, kEditorWidth, kEditorHeight);
        return kResultOk;
    }
    tresult PLUGIN_API onSize(ViewRect*) SMTG_OVERRIDE { return kResultOk; }
    tresult PLUGIN_API onFocus(TBool) SMTG_OVERRIDE { return kResultOk; }
    tresult PLUGIN_API setFrame(IPlugFrame* newFrame) SMTG_OVERRIDE
    {
        log.calls.push_back(newFrame ? "setFrame" : "setFrame null");
        frame = newFrame;
        return kResultOk;
    }
    tresult PLUGIN_API canResize() SMTG_OVERRIDE { return kResultFalse; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect*) SMTG_OVERRIDE { return kResultOk; }

    OBJ_METHODS(SpyView, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugView)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    ViewLog& log;
    bool isAttached = false;
    int pipeFds[2] = {-1, -1};
    bool piped = ::pipe(pipeFds) == 0;
    IPtr<SpyHandler> handler = owned(new SpyHandler(log, isAttached));
    IPtr<IPlugFrame> frame;
    IPtr<Linux::IRunLoop> runLoop;
};

// What reached the processor: the set-ups it accepted and, per block, the rates in force.
struct ProcessorLog
{
    bool makesViews = true;
    bool programChangeFirst = false; // the controller lists the factory presets first
    ViewLog views;
    std::vector<double> acceptedRates; // since the last clear
    int refusedSetups = 0;
    int activations = 0;
    double contextRate = 0.0; // of the last block
    double setupRate = 0.0;   // the processor's own set-up during the last block
    int32 maxBlockFrames = 0;
    int programChanges = 0;                    // blocks that carried a program change
    Vrel2VST3::Processor* processor = nullptr; // the last one made
    // Called inside each process call, before the processor runs the block and after.
    std::function<void(bool afterBlock)> duringProcess;
    // Called inside each setState, once the processor has taken the state.
    std::function<void()> afterSetState;
    // Called inside each getStateWithChanges, before the processor writes the state.
    std::function<void()> duringGetState;
    // Called once, inside the first controller read (getParamNormalized) after the controller
    // has taken a state in: where the bridge reads the restored values back.
    std::function<void()> duringRestoredRead;
};

class SpyProcessor : public Vrel2VST3::Processor
{
public:
    explicit SpyProcessor(ProcessorLog& log) : log(log) {}

    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) SMTG_OVERRIDE
    {
        const tresult result = Processor::setupProcessing(setup);
        if (result == kResultOk)
            log.acceptedRates.push_back(setup.sampleRate);
        else
            ++log.refusedSetups;
        return result;
    }
    tresult PLUGIN_API setActive(TBool state) SMTG_OVERRIDE
    {
        log.activations += state ? 1 : 0;
        return Processor::setActive(state);
    }
    tresult PLUGIN_API process(ProcessData& data) SMTG_OVERRIDE
    {
        if (data.numSamples > 0)
        {
            log.contextRate = data.processContext ? data.processContext->sampleRate : -1.0;
            log.setupRate = getProcessSetup().sampleRate;
            log.maxBlockFrames = std::max(log.maxBlockFrames, data.numSamples);
        }
        if (log.duringProcess)
            log.duringProcess(false);
        const tresult result = Processor::process(data);
        // Read as the processor read them, once it had taken in what the effect handed it.
        IParameterChanges* changes = data.inputParameterChanges;
        for (int32 q = 0; changes && q < changes->getParameterCount(); ++q)
        {
            IParamValueQueue* queue = changes->getParameterData(q);
            if (queue && queue->getParameterId() == Vrel2VST3::kParamFactoryPresets)
                ++log.programChanges;
        }
        if (log.duringProcess)
            log.duringProcess(true);
        return result;
    }
    tresult PLUGIN_API setState(IBStream* state) SMTG_OVERRIDE
    {
        const tresult result = Processor::setState(state);
        if (log.afterSetState)
            log.afterSetState();
        return result;
    }
    tresult PLUGIN_API getStateWithChanges(IBStream* state,
                                           IParameterChanges* changes) SMTG_OVERRIDE
    {
        if (log.duringGetState)
            log.duringGetState();
        return Processor::getStateWithChanges(state, changes);
    }
    // The controller reads its own values while it takes the state in: the hook waits for the
    // next reader.
    tresult PLUGIN_API setComponentState(IBStream* state) SMTG_OVERRIDE
    {
        const tresult result = Processor::setComponentState(state);
        restoredReadArmed = log.duringRestoredRead != nullptr;
        return result;
    }
    ParamValue PLUGIN_API getParamNormalized(ParamID id) SMTG_OVERRIDE
    {
        if (restoredReadArmed)
        {
            restoredReadArmed = false;
            log.duringRestoredRead();
        }
        return Processor::getParamNormalized(id);
    }
    // As the editor does when it has loaded a preset: the host is to read the values again.
    void announceNewValues() { componentHandler->restartComponent(kParamValuesChanged); }
    tresult PLUGIN_API getParameterInfo(int32 index, ParameterInfo& info) SMTG_OVERRIDE
    {
        const int32 count = getParameterCount();
        if (log.programChangeFirst && index >= 0 && index < count)
            index = (index + count - 1) % count; // the presets come last in the effect's own list
        return Processor::getParameterInfo(index, info);
    }
    IPlugView* PLUGIN_API createView(FIDString name) SMTG_OVERRIDE
    {
        if (!log.makesViews || !name || std::strcmp(name, ViewType::kEditor) != 0)
            return nullptr;
        return new SpyView(log.views);
    }

private:
    ProcessorLog& log;
    bool restoredReadArmed = false;
};

const FUID kSpyClass(0x5A17E001, 0x5A17E002, 0x5A17E003, 0x5A17E004);

FUnknown* createSpy(void* context)
{
    auto& log = *static_cast<ProcessorLog*>(context);
    auto* processor = new SpyProcessor(log);
    log.processor = processor;
    return static_cast<IAudioProcessor*>(processor);
}

// The host's side: every callback call in order.
struct HostCall
{
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};
std::vector<HostCall>* hostCalls = nullptr;
// What the host does from inside a callback, as some hosts answer a display update.
std::function<void(AEffect*, int32_t opcode)> hostReaction;

intptr_t hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void*,
                      float opt)
{
    if (opcode == audioMasterVersion)
        return kVstVersion;
    if (hostCalls)
        hostCalls->push_back({opcode, index, value, opt});
    if (hostReaction)
        hostReaction(effect, opcode);
    return 0;
}

// A host thread of its own that runs what it is given, one call at a time, and lives until it
// goes: the chunks it takes stay its own.
class HostThread
{
public:
    HostThread() : thread([this] { serve(); }) {}
    ~HostThread()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            leaving = true;
        }
        wake.notify_all();
        thread.join();
    }
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;

    // Runs `call` there and returns once it has run.
    void run(std::function<void()> call)
    {
        start(std::move(call));
        wait();
    }
    // Starts `call` there; done() tells when it has run.
    void start(std::function<void()> call)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            next = std::move(call);
            finished = false;
        }
        wake.notify_all();
    }
    bool done()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return finished;
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] { return finished; });
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            wake.wait(lock, [this] { return leaving || next; });
            if (!next)
                return;
            std::function<void()> call = std::move(next);
            next = nullptr;
            lock.unlock();
            call();
            lock.lock();
            finished = true;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> next;
    bool finished = true;
    bool leaving = false;
    std::thread thread; // last: it starts once the rest exists
};

// Counts the host threads that found the effect's state lock taken and were about to wait.
struct LockWaits
{
    std::atomic<int> count{0};

    void watch(AEffect* effect)
    {
        Vst2Wrapper::TestHooks* hooks = Vst2Wrapper::testHooks(effect);
        hooks->context = this;
        hooks->beforeStateWait = [](void* context)
        {
            static_cast<LockWaits*>(context)->count.fetch_add(1);
        };
    }
};

// Waits until `until` holds; the host thread it waits for is known to get there.
template <typename Condition>
void waitUntil(Condition&& until)
{
    while (!until())
        std::this_thread::yield();
}

class Vst2Bridge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hostCalls = &calls;
        nextTestEffectOptions() = TestEffectOptions();
    }
    void TearDown() override
    {
        close();
        hostReaction = nullptr;
        hostCalls = nullptr;
        nextTestEffectOptions() = TestEffectOptions();
    }

    // The next effect opened has two factory presets, "Clean" and "Loud".
    static void offerTwoPresets()
    {
        TestEffectOptions& options = nextTestEffectOptions();
        options.presetNames[0] = "Clean";
        options.presetNames[1] = "Loud";
    }

    // The next block plays `value` in the first int (0..100000), and a new effect restored from
    // `saved`, taken before that block, shows it.
    void expectPlayedAndSaved(CWrapperTestEffect& product, const std::vector<char>& saved,
                              int32_t value)
    {
        processReplacing(64);
        EXPECT_EQ(product.ints[0], value);
        close();
        ASSERT_NE(open(), nullptr);
        ASSERT_EQ(restore(saved), 1);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, kFirstInt), value / 100000.0f);
    }

    AEffect* open()
    {
        factory = oneClassFactory(kSpyClass, "Spy", &createSpy, &log);
        effect = Vst2Wrapper::create(factory, kSpyClass.toTUID(), 0x724D3D39, &hostCallback);
        return effect;
    }
    void close()
    {
        if (effect)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        effect = nullptr;
    }
    intptr_t dispatch(int32_t opcode, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, 0, value, ptr, opt);
    }
    // A dispatcher text for an index, and the answer.
    std::pair<intptr_t, std::string> text(int32_t opcode, int32_t index)
    {
        char buffer[256];
        std::memset(buffer, 0, sizeof(buffer));
        const intptr_t answer = effect->dispatcher(effect, opcode, index, 0, buffer, 0.0f);
        return {answer, buffer};
    }
    int count(int32_t hostOpcode) const
    {
        int n = 0;
        for (const HostCall& call : calls)
            n += call.opcode == hostOpcode;
        return n;
    }
    void resume(float rate, int32_t block)
    {
        dispatch(effSetSampleRate, 0, nullptr, rate);
        dispatch(effSetBlockSize, block);
        dispatch(effMainsChanged, 1);
    }
    // A stereo block of constant input through processReplacing; the last left output.
    float processReplacing(int32_t frames)
    {
        std::vector<float> in(static_cast<size_t>(frames), 0.5f), left(in.size()), right(in.size());
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, inputs, outputs, frames);
        return left.empty() ? 0.0f : left.back();
    }

    std::vector<char> chunk()
    {
        void* data = nullptr;
        const intptr_t size = dispatch(effGetChunk, 0, &data);
        if (size <= 0 || !data)
            return {};
        return std::vector<char>(static_cast<char*>(data), static_cast<char*>(data) + size);
    }
    intptr_t restore(const std::vector<char>& bytes)
    {
        return dispatch(effSetChunk, static_cast<intptr_t>(bytes.size()),
                        const_cast<char*>(bytes.data()));
    }

    // Opens the effect running (48 kHz, blocks of 64) with the first int played at 12500; its
    // chunk then.
    std::vector<char> openWithASavedValue()
    {
        EXPECT_NE(open(), nullptr);
        resume(48000.0f, 64);
        effect->setParameter(effect, kFirstInt, 0.125f);
        processReplacing(64);
        return chunk();
    }

    // Where the audio thread's slice is when a host call comes: as it begins, before it collects
    // the host values; inside the process call before the processor runs, or after it.
    enum class InSlice
    {
        kAsItBegins,
        kBeforeTheProcessor,
        kAfterTheProcessor
    };
    // Makes `call` there in every slice until stopCallsInSlices(); `call` runs itself once.
    void callInSlices(InSlice at, std::function<void()>& call)
    {
        if (at == InSlice::kAsItBegins)
        {
            Vst2Wrapper::TestHooks* hooks = Vst2Wrapper::testHooks(effect);
            hooks->context = &call;
            hooks->beforeSlice = [](void* context)
            {
                (*static_cast<std::function<void()>*>(context))();
            };
            return;
        }
        log.duringProcess = [&call, after = at == InSlice::kAfterTheProcessor](bool now)
        {
            if (now == after)
                call();
        };
    }
    void stopCallsInSlices()
    {
        Vst2Wrapper::testHooks(effect)->beforeSlice = nullptr;
        log.duringProcess = nullptr;
    }

    ProcessorLog log;
    std::vector<HostCall> calls;
    IPtr<CPluginFactory> factory;
    AEffect* effect = nullptr;
};

// Which of the host's pointers are there: the list itself and each channel.
enum : unsigned
{
    kLeft = 1,
    kRight = 2,
    kList = 4,
    kAll = kLeft | kRight | kList,
};

TEST_F(Vst2Bridge, ProcessCallsWithMissingBuffersGiveSilenceWhereThereIsNoInput)
{
    struct Row
    {
        const char* name;
        bool accumulate;
        int32_t frames; // the block size is 16
        unsigned inputs;
        unsigned outputs;
    };
    const Row rows[] = {
        {"replacing, no input list", false, 40, kList ^ kList, kAll},
        {"replacing, no right input", false, 40, kList | kLeft, kAll},
        {"replacing, no left input", false, 10, kList | kRight, kAll},
        {"replacing, no right output", false, 40, kAll, kList | kLeft},
        {"replacing, no output list", false, 40, kAll, 0},
        {"replacing, nothing at all", false, 40, 0, 0},
        {"replacing, zero frames", false, 0, kAll, kAll},
        {"replacing, negative frames", false, -5, kAll, kAll},
        {"accumulating, whole", true, 40, kAll, kAll},
        {"accumulating, no input list", true, 40, 0, kAll},
        {"accumulating, no left input", true, 40, kList | kRight, kAll},
        {"accumulating, no left output", true, 40, kAll, kList | kRight},
        {"accumulating, no right output", true, 10, kAll, kList | kLeft},
        {"accumulating, no output list", true, 40, kAll, 0},
        {"accumulating, zero frames", true, 0, kAll, kAll},
        {"accumulating, negative frames", true, -1, kAll, kAll},
    };
    ASSERT_NE(open(), nullptr);
    resume(48000.0f, 16);
    constexpr float kInput[2] = {0.5f, -0.25f};
    constexpr float kBefore = 3.0f; // what the host's output held
    constexpr float kGuard = 7.0f;  // past the end of the host's buffers
    constexpr int32_t kGuardFrames = 8;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A block with every buffer first, so that a stale render would show.
        processReplacing(40);

        const size_t length = static_cast<size_t>(std::max(row.frames, 0) + kGuardFrames);
        std::vector<float> in[2], out[2];
        float* inputs[2] = {};
        float* outputs[2] = {};
        for (int c = 0; c < 2; ++c)
        {
            in[c].assign(length, kGuard);
            out[c].assign(length, kGuard);
            std::fill_n(in[c].begin(), std::max(row.frames, 0), kInput[c]);
            std::fill_n(out[c].begin(), std::max(row.frames, 0), kBefore);
            if (row.inputs & (kLeft << c))
                inputs[c] = in[c].data();
            if (row.outputs & (kLeft << c))
                outputs[c] = out[c].data();
        }
        float** inputList = row.inputs & kList ? inputs : nullptr;
        float** outputList = row.outputs & kList ? outputs : nullptr;
        if (row.accumulate)
            effect->process(effect, inputList, outputList, row.frames);
        else
            effect->processReplacing(effect, inputList, outputList, row.frames);

        for (int c = 0; c < 2; ++c)
        {
            const bool hasInput = (row.inputs & kList) && (row.inputs & (kLeft << c));
            const float rendered = hasInput ? kInput[c] : 0.0f; // the test effect's gain is 1
            const bool hasOutput = (row.outputs & kList) && (row.outputs & (kLeft << c));
            const float expected = !hasOutput       ? kBefore
                                   : row.accumulate ? kBefore + rendered
                                                    : rendered;
            for (int32_t i = 0; i < row.frames; ++i)
                ASSERT_FLOAT_EQ(out[c][i], expected) << "channel " << c << " frame " << i;
            for (size_t i = static_cast<size_t>(std::max(row.frames, 0)); i < length; ++i)
                ASSERT_EQ(out[c][i], kGuard) << "written past the end, channel " << c;
            for (size_t i = 0; i < length; ++i)
                ASSERT_EQ(in[c][i],
                          i < static_cast<size_t>(std::max(row.frames, 0)) ? kInput[c] : kGuard);
        }
    }
}

TEST_F(Vst2Bridge, EventListsLongerThanTheDeclaredArrayAreReadWhole)
{
    ASSERT_NE(open(), nullptr);
    resume(48000.0f, 64);
    // 600 pointers, every third null: the bridge keeps up to its per-block capacity.
    constexpr int kEvents = 600;
    std::vector<VstMidiEvent> notes(kEvents);
    std::vector<char> storage(offsetof(VstEvents, events) + kEvents * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = kEvents;
    auto** pointers = reinterpret_cast<VstEvent**>(storage.data() + offsetof(VstEvents, events));
    for (int i = 0; i < kEvents; ++i)
    {
        notes[i] = VstMidiEvent{};
        notes[i].type = kVstMidiType;
        notes[i].byteSize = sizeof(VstMidiEvent);
        notes[i].deltaFrames = i % 64;
        notes[i].midiData[0] = static_cast<char>(0x90);
        notes[i].midiData[1] = static_cast<char>(i % 128);
        notes[i].midiData[2] = 100;
        pointers[i] = i % 3 == 2 ? nullptr : reinterpret_cast<VstEvent*>(&notes[i]);
    }
    EXPECT_EQ(dispatch(effProcessEvents, 0, list), 1);
    processReplacing(64);
}

TEST_F(Vst2Bridge, TheProcessContextCarriesTheRateTheProcessorAccepted)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float rate;
        bool accepted;
    };
    const Row rows[] = {{48000.0f, true},  {0.5f, false},     {2e7f, false},     {nan, false},
                        {-1.0f, false},    {96000.0f, true},  {1.0f, false},     {1e6f, false},
                        {0.0f, false},     {22050.0f, true},  {22049.0f, false}, {44100.0f, true},
                        {192000.0f, true}, {192001.0f, false}};
    ASSERT_NE(open(), nullptr);
    double inForce = 44100.0;
    for (bool whileActive : {false, true})
    {
        if (whileActive)
            dispatch(effMainsChanged, 1);
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::to_string(row.rate) + (whileActive ? " while active" : ""));
            log.acceptedRates.clear();
            const int activations = log.activations;
            const intptr_t answer = dispatch(effSetSampleRate, 0, nullptr, row.rate);
            const bool accepted = !log.acceptedRates.empty() &&
                                  log.acceptedRates.front() == static_cast<double>(row.rate);
            EXPECT_EQ(accepted, row.accepted);
            EXPECT_EQ(answer, accepted ? 1 : 0);
            if (!accepted) // a refusal does not restart a running effect
            {
                EXPECT_EQ(log.activations, activations);
            }
            if (accepted)
                inForce = row.rate;
            dispatch(effMainsChanged, 1);
            processReplacing(32);
            EXPECT_EQ(log.contextRate, inForce);
            EXPECT_EQ(log.setupRate, inForce);
            if (!whileActive)
                dispatch(effMainsChanged, 0);
        }
    }
}

TEST_F(Vst2Bridge, BlockSizesGoThroughTheProcessorToo)
{
    struct Row
    {
        intptr_t size;
        intptr_t answer;
    };
    const Row rows[] = {{64, 1}, {0, 0}, {-5, 0}, {(1 << 20) + 1, 0}, {32, 1}, {256, 1}};
    ASSERT_NE(open(), nullptr);
    dispatch(effSetSampleRate, 0, nullptr, 48000.0f);
    intptr_t inForce = 1024;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.size);
        EXPECT_EQ(dispatch(effSetBlockSize, row.size), row.answer);
        if (row.answer)
            inForce = row.size;
        dispatch(effMainsChanged, 1);
        log.maxBlockFrames = 0;
        processReplacing(600);
        EXPECT_EQ(log.maxBlockFrames, std::min<intptr_t>(inForce, 600));
        dispatch(effMainsChanged, 0);
    }
}

// Fills the memory the heap frees with garbage while it lives: a read of freed memory shows.
class FreedMemoryGarbled
{
public:
    FreedMemoryGarbled() { mallopt(M_PERTURB, 0xA5); }
    ~FreedMemoryGarbled() { mallopt(M_PERTURB, 0); }
    FreedMemoryGarbled(const FreedMemoryGarbled&) = delete;
    FreedMemoryGarbled& operator=(const FreedMemoryGarbled&) = delete;
};

// A larger block size set on a running effect while the audio thread's slice is inside it,
// reading the bridge's silence for a missing input and rendering a missing output into its sink:
// the set-up waits for the slice, whose buffers stay in place until it has left, so the slice
// renders exact silence; the next blocks run whole at the new size.
TEST_F(Vst2Bridge, ABlockSizeRaisedUnderARunningSliceLeavesItsBuffersInPlace)
{
    struct Row
    {
        const char* name;
        bool accumulate;
        float before; // the host's left output: silence replaces it, or adds nothing to zeros
    };
    const Row rows[] = {{"replacing", false, 1.0f}, {"accumulating", true, 0.0f}};
    constexpr int32_t kFrames = 64;
    constexpr int32_t kRaised = 4096;
    const FreedMemoryGarbled garbled;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NE(open(), nullptr);
        resume(48000.0f, kFrames);
        // The left input from the bridge's silence, the right output into its sink.
        auto leftOfABlock = [&](int32_t frames)
        {
            std::vector<float> in(static_cast<size_t>(frames), 0.5f), left(in.size(), row.before);
            float* inputs[2] = {nullptr, in.data()};
            float* outputs[2] = {left.data(), nullptr};
            (row.accumulate ? effect->process : effect->processReplacing)(effect, inputs, outputs,
                                                                          frames);
            return left;
        };

        struct Moments
        {
            std::function<void()> sliceBegins;
            std::atomic<bool> setUpWaits{false};
        } moments;
        HostThread setter;
        intptr_t answer = 0;
        bool raised = false;
        moments.sliceBegins = [&]
        {
            if (raised)
                return;
            raised = true;
            setter.start([&] { answer = dispatch(effSetBlockSize, kRaised); });
            waitUntil([&] { return moments.setUpWaits.load(); });
        };
        Vst2Wrapper::TestHooks* hooks = Vst2Wrapper::testHooks(effect);
        hooks->context = &moments;
        hooks->beforeSlice = [](void* context)
        {
            static_cast<Moments*>(context)->sliceBegins();
        };
        hooks->beforeBlockWait = [](void* context)
        {
            static_cast<Moments*>(context)->setUpWaits.store(true);
        };
        const std::vector<float> left = leftOfABlock(kFrames);
        setter.wait();
        hooks->beforeSlice = nullptr;
        hooks->beforeBlockWait = nullptr;
        ASSERT_TRUE(raised);
        EXPECT_EQ(answer, 1);
        for (int32_t i = 0; i < kFrames; ++i)
            ASSERT_EQ(left[size_t(i)], 0.0f) << "frame " << i;

        log.maxBlockFrames = 0;
        for (float sample : leftOfABlock(kRaised))
            ASSERT_EQ(sample, 0.0f);
        EXPECT_FLOAT_EQ(processReplacing(kRaised), 0.5f);
        EXPECT_EQ(log.maxBlockFrames, kRaised);
        close();
    }
}

// A resume at the set-up the processor has prepared activates it alone, with no second
// preparation; a new block size while running is prepared once.
TEST_F(Vst2Bridge, AResumeAtAnUnchangedSetUpPreparesNothingAgain)
{
    ASSERT_NE(open(), nullptr);
    resume(48000.0f, 64);
    ASSERT_FALSE(log.acceptedRates.empty());
    log.acceptedRates.clear();
    const int activations = log.activations;
    for (int round = 0; round < 3; ++round)
    {
        effect->setParameter(effect, kFirstInt, 0.25f * round); // and with values pending
        processReplacing(64);
        dispatch(effMainsChanged, 0);
        dispatch(effMainsChanged, 1);
    }
    EXPECT_TRUE(log.acceptedRates.empty());
    EXPECT_EQ(log.activations, activations + 3);
    EXPECT_EQ(dispatch(effSetBlockSize, 128), 1);
    EXPECT_EQ(log.acceptedRates.size(), 1u);
    EXPECT_EQ(log.activations, activations + 4);
}

// A resume whose activation runs short of memory leaves the effect suspended: silence, and a
// value the host set before it waits in the bridge. Whatever the host does next resumes it.
TEST_F(Vst2Bridge, AResumeWhoseActivationFailsLeavesTheEffectSuspended)
{
    struct Call
    {
        int32_t opcode;
        intptr_t value;
        float opt;
    };
    struct Row
    {
        const char* name;
        std::vector<Call> retry;
    };
    const Row rows[] = {
        {"resumed again", {{effMainsChanged, 1, 0.0f}}},
        {"suspended, then resumed", {{effMainsChanged, 0, 0.0f}, {effMainsChanged, 1, 0.0f}}},
        {"rate set, then resumed", {{effSetSampleRate, 0, 44100.0f}, {effMainsChanged, 1, 0.0f}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NE(open(), nullptr);
        auto& product = *static_cast<CWrapperTestEffect*>(log.processor->getProduct());
        product.floats[0] = 6.0f; // the test effect's gain in dB, once prepared
        resume(48000.0f, 64);
        effect->setParameter(effect, kFirstInt, 0.5f); // no block has taken it yet
        dispatch(effMainsChanged, 0);

        product.prepareRunsShort = true;
        dispatch(effMainsChanged, 1);
        void* chunk = nullptr;
        EXPECT_GT(dispatch(effGetChunk, 0, &chunk), 0); // tries to resume for the pending value
        product.prepareRunsShort = false;
        EXPECT_EQ(processReplacing(64), 0.0f);

        for (const Call& call : row.retry)
            dispatch(call.opcode, call.value, nullptr, call.opt);
        EXPECT_FLOAT_EQ(processReplacing(64), 0.5f * std::pow(10.0f, 6.0f / 20.0f));
        EXPECT_EQ(product.ints[0], 50000);
        close();
    }
}

TEST_F(Vst2Bridge, TheEditorIsOfferedWithItsSize)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(effect->flags & kFlagHasEditor);
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->right, kEditorWidth);
    EXPECT_EQ(rect->bottom, kEditorHeight);
    EXPECT_EQ(dispatch(effEditGetRect, 0, nullptr), 0);
    EXPECT_EQ(log.views.liveViews, 0); // the size was read from a view made and let go
    ERect* again = nullptr;
    dispatch(effEditGetRect, 0, &again);
    EXPECT_EQ(again, rect); // the bridge's own rectangle
}

TEST_F(Vst2Bridge, AControllerWithoutAViewOffersNoEditor)
{
    log.makesViews = false;
    ASSERT_NE(open(), nullptr);
    EXPECT_FALSE(effect->flags & kFlagHasEditor);
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    const auto window = reinterpret_cast<void*>(intptr_t{0x1234});
    EXPECT_EQ(dispatch(effEditOpen, 0, window), 0);
    EXPECT_EQ(dispatch(effEditIdle), 1);
    EXPECT_EQ(dispatch(effEditClose), 1);
}

TEST_F(Vst2Bridge, EditorOpensClosesAndIdlesInAnyOrder)
{
    ASSERT_NE(open(), nullptr);
    const auto window = reinterpret_cast<void*>(intptr_t{0x1234});
    const auto otherWindow = reinterpret_cast<void*>(intptr_t{0x5678});
    ViewLog& views = log.views;
    views.calls.clear();

    // Close and idle with nothing open; open without a window.
    EXPECT_EQ(dispatch(effEditClose), 1);
    EXPECT_EQ(dispatch(effEditIdle), 1);
    EXPECT_EQ(dispatch(effEditOpen, 0, nullptr), 0);
    EXPECT_TRUE(views.calls.empty());

    // Open: the view gets the frame, then the window; idle serves its timer and descriptor.
    EXPECT_EQ(dispatch(effEditOpen, 0, window), 1);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"setFrame", "attached"}));
    EXPECT_EQ(dispatch(effEditOpen, 0, window), 1); // the same window again: nothing new
    EXPECT_EQ(views.calls.size(), 2u);
    for (int i = 0; i < 3; ++i)
    {
        usleep(12000);
        dispatch(effEditIdle);
    }
    EXPECT_EQ(views.fdCalls, 3);
    EXPECT_GE(views.timerCalls, 2);

    // Another window: the first view goes before the second comes.
    EXPECT_EQ(dispatch(effEditOpen, 0, otherWindow), 1);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"setFrame", "attached", "removed",
                                                     "setFrame null", "setFrame", "attached"}));
    EXPECT_EQ(views.liveViews, 1);

    // Close before idle, close twice, idle after close: nothing reaches a closed view.
    EXPECT_EQ(dispatch(effEditClose), 1);
    EXPECT_EQ(dispatch(effEditClose), 1);
    const int timerCalls = views.timerCalls, fdCalls = views.fdCalls;
    usleep(12000);
    EXPECT_EQ(dispatch(effEditIdle), 1);
    EXPECT_EQ(views.timerCalls, timerCalls);
    EXPECT_EQ(views.fdCalls, fdCalls);
    EXPECT_EQ(views.liveViews, 0);
    EXPECT_EQ(views.callsWhileDetached, 0);

    // Repeated cycles, then the effect closed with its editor open.
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(dispatch(effEditOpen, 0, window), 1);
        dispatch(effEditIdle);
        EXPECT_EQ(dispatch(effEditClose), 1);
    }
    EXPECT_EQ(dispatch(effEditOpen, 0, window), 1);
    views.calls.clear();
    close();
    EXPECT_EQ(views.calls, (std::vector<std::string>{"removed", "setFrame null"}));
    EXPECT_EQ(views.liveViews, 0);
    EXPECT_EQ(views.callsWhileDetached, 0);
}

// A host that closes the editor from a callback the view makes inside effEditIdle (an edit
// from a click) gets it closed once the view's handler has returned, not under its feet.
TEST_F(Vst2Bridge, AnEditorClosedFromInsideItsOwnHandlerGoesAfterTheHandler)
{
    ASSERT_NE(open(), nullptr);
    const auto window = reinterpret_cast<void*>(intptr_t{0x1234});
    ViewLog& views = log.views;
    int liveInHandler = -1;
    views.onTimer = [&]
    {
        EXPECT_EQ(dispatch(effEditClose), 1);
        EXPECT_EQ(dispatch(effEditOpen, 0, window), 0); // not while closing
        liveInHandler = views.liveViews;
    };
    ASSERT_EQ(dispatch(effEditOpen, 0, window), 1);
    views.calls.clear();
    // The view's timer runs every 10 ms; a generous bound keeps a broken bridge from hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (liveInHandler < 0)
    {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "effEditIdle never ran the view's timer";
        usleep(2000);
        dispatch(effEditIdle);
    }
    EXPECT_EQ(liveInHandler, 1);
    EXPECT_EQ(views.liveViews, 0);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"removed", "setFrame null"}));
    EXPECT_EQ(dispatch(effEditOpen, 0, window), 1); // and it opens again afterwards
}

// The controller's edits (what the editor sends) reach the host as automation and the effect
// with the next block; values the host sets reach the controller at the next idle.
TEST_F(Vst2Bridge, EditorEditsReachTheHostAndTheEffect)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_NE(log.processor, nullptr);
    resume(48000.0f, 64);
    Vrel2VST3::Processor& controller = *log.processor;
    // Set by the host while running with the editor closed: the editor opens showing it.
    effect->setParameter(effect, kLevel, 0.75f);
    const auto window = reinterpret_cast<void*>(intptr_t{0x1234});
    ASSERT_EQ(dispatch(effEditOpen, 0, window), 1);
    EXPECT_EQ(controller.getParamNormalized(kLevel), 0.75);
    calls.clear();
    controller.beginEdit(kBrightness);
    controller.setParamNormalized(kBrightness, 0.625);
    controller.performEdit(kBrightness, 0.625);
    controller.endEdit(kBrightness);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls[1].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[1].opt, 0.625f);
    EXPECT_EQ(calls[2].opcode, audioMasterEndEdit);
    for (const HostCall& call : calls)
        EXPECT_EQ(call.index, kBrightness);
    EXPECT_EQ(effect->getParameter(effect, kBrightness), 0.625f);
    processReplacing(64);
    auto* product = static_cast<CWrapperTestEffect*>(controller.getProduct());
    EXPECT_EQ(product->brightness, 0.625);

    // The host's own change shows in the editor after the next idle.
    effect->setParameter(effect, kBrightness, 0.25f);
    EXPECT_EQ(controller.getParamNormalized(kBrightness), 0.625);
    dispatch(effEditIdle);
    EXPECT_EQ(controller.getParamNormalized(kBrightness), 0.25);
    calls.clear();
    controller.performEdit(12345, 0.5); // not a parameter: the host hears nothing
    EXPECT_TRUE(calls.empty());
}

// The factory presets are the VST 2.4 programs: counted, named, chosen and read back; indexes
// outside the list are refused and change nothing.
TEST_F(Vst2Bridge, TheFactoryPresetsAreThePrograms)
{
    TestEffectOptions& options = nextTestEffectOptions();
    options.presetNames[0] = "Clean";
    options.presetNames[1] = nullptr;
    options.presetNames[2] = "Lead";
    options.presetNames[3] = "";
    options.presetNames[4] = "Crunch with a name too long for the host";
    const char* const kCut = "Crunch with a name too "; // 23 characters
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(effect->numPrograms, 3);

    struct NameRow
    {
        int32_t program;
        intptr_t answer;
        const char* name;
    };
    const NameRow names[] = {{0, 1, "Clean"}, {1, 1, "Lead"}, {2, 1, kCut},
                             {3, 0, ""},      {-1, 0, ""},    {1 << 20, 0, ""}};
    for (const NameRow& row : names)
    {
        SCOPED_TRACE(row.program);
        EXPECT_EQ(text(effGetProgramNameIndexed, row.program),
                  std::make_pair(row.answer, std::string(row.name)));
    }
    EXPECT_EQ(effect->dispatcher(effect, effGetProgramNameIndexed, 0, 0, nullptr, 0.0f), 0);

    struct ChoiceRow
    {
        intptr_t program;
        intptr_t answer;
        int32_t current; // effGetProgram afterwards
        const char* name;
        int updates; // the host is told to read the values again when a preset was loaded
    };
    const ChoiceRow choices[] = {{0, 1, 0, "Clean", 0}, {2, 1, 2, kCut, 1},   {3, 0, 2, kCut, 0},
                                 {-1, 0, 2, kCut, 0},   {1, 1, 1, "Lead", 1}, {1, 1, 1, "Lead", 0}};
    EXPECT_EQ(dispatch(effGetProgram), 0);
    for (const ChoiceRow& row : choices)
    {
        SCOPED_TRACE(row.program);
        calls.clear();
        EXPECT_EQ(dispatch(effSetProgram, row.program), row.answer);
        EXPECT_EQ(dispatch(effGetProgram), row.current);
        EXPECT_EQ(text(effGetProgramName, 0), std::make_pair(intptr_t{1}, std::string(row.name)));
        EXPECT_EQ(count(audioMasterUpdateDisplay), row.updates);
    }

    // The names are the presets': a new one is refused.
    char renamed[] = "Mine";
    EXPECT_EQ(dispatch(effSetProgramName, 0, renamed), 0);
    EXPECT_EQ(text(effGetProgramName, 0).second, "Lead");
}

// Without factory presets the effect has the one program the ABI asks for.
TEST_F(Vst2Bridge, AnEffectWithoutPresetsHasOneDefaultProgram)
{
    nextTestEffectOptions().presetNames[0] = nullptr;
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, kVst3Parameters - 1);
    EXPECT_EQ(text(effGetProgramNameIndexed, 0),
              std::make_pair(intptr_t{1}, std::string("Default")));
    EXPECT_EQ(text(effGetProgramNameIndexed, 1).first, 0);
    EXPECT_EQ(dispatch(effSetProgram, 0), 1);
    EXPECT_EQ(dispatch(effSetProgram, 1), 0);
    EXPECT_EQ(dispatch(effGetProgram), 0);
}

// A program chosen while the effect runs and its editor is closed: the values reach the effect
// with the next block, getParameter reads them at once and the host is told to read them again.
TEST_F(Vst2Bridge, AProgramChosenWhileRunningReachesTheEffectAndTheHost)
{
    offerTwoPresets();
    ASSERT_NE(open(), nullptr);
    auto* product = static_cast<CWrapperTestEffect*>(log.processor->getProduct());
    product->controlTable[kLevel]->presetValues[1] = 6.0;
    product->controlTable[kFirstInt]->presetValues[1] = 500.0;
    resume(48000.0f, 64);
    EXPECT_FLOAT_EQ(processReplacing(64), 0.5f);
    const float seed = effect->getParameter(effect, kFirstInt);

    calls.clear();
    ASSERT_EQ(dispatch(effSetProgram, 1), 1);
    EXPECT_EQ(count(audioMasterUpdateDisplay), 1);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, kLevel), 0.75f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, kFirstInt), 500.0f / 100000.0f);
    EXPECT_NE(effect->getParameter(effect, kFirstInt), seed);

    processReplacing(64);
    EXPECT_EQ(product->ints[0], 500);
    float last = 0.0f;
    for (int block = 0; block < 750; ++block) // a second: the level glides to its new value
        last = processReplacing(64);
    EXPECT_NEAR(last, 0.5f * std::pow(10.0f, 6.0f / 20.0f), 1e-3f);
}

// A program chosen, from the host or from the editor, over values the host set before it,
// wherever the audio thread's slice is when the preset loads: before the block; as the slice
// begins, before it collects the host values; inside the process call before the processor runs,
// the slice holding the older value, or after it has run. The preset's values win where it sets
// them, in the host's view, in the effect and in a chunk; the others (the bypass, which no preset
// sets) stay as the host set them; a value set once the program has loaded wins over it.
TEST_F(Vst2Bridge, AProgramSupersedesTheValuesSetBeforeItThatItsPresetSetsWhereverTheSliceIs)
{
    struct Row
    {
        const char* name;
        std::optional<InSlice> at; // else before the block
    };
    const Row rows[] = {
        {"before the block", std::nullopt},
        {"as the slice begins", InSlice::kAsItBegins},
        {"inside the block before the processor", InSlice::kBeforeTheProcessor},
        {"inside the block after the processor", InSlice::kAfterTheProcessor},
    };
    const auto window = reinterpret_cast<void*>(intptr_t{0x1234});
    for (bool fromTheEditor : {false, true})
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::string(fromTheEditor ? "from the editor, " : "from the host, ") +
                         row.name);
            offerTwoPresets();
            ASSERT_NE(open(), nullptr);
            auto* product = static_cast<CWrapperTestEffect*>(log.processor->getProduct());
            product->controlTable[kFirstInt]->presetValues[1] = 500.0;
            ASSERT_EQ(dispatch(effEditOpen, 0, window), 1);
            resume(48000.0f, 64);
            processReplacing(64);
            int32_t bypass = 0;
            while (bypass < effect->numParams && text(effGetParamName, bypass).second != "Bypass")
                ++bypass;
            effect->setParameter(effect, kFirstInt, 0.25f);
            effect->setParameter(effect, bypass, 1.0f);

            auto* spy = static_cast<SpyProcessor*>(log.processor);
            bool loaded = false;
            std::function<void()> load = [&]
            {
                if (loaded)
                    return;
                loaded = true;
                if (!fromTheEditor)
                {
                    EXPECT_EQ(dispatch(effSetProgram, 1), 1);
                    return;
                }
                log.views.onEvent = [spy]
                {
                    spy->setParamNormalized(Vrel2VST3::kParamFactoryPresets, 1.0);
                    spy->performEdit(Vrel2VST3::kParamFactoryPresets, 1.0);
                };
                dispatch(effEditIdle);
            };
            if (row.at)
                callInSlices(*row.at, load);
            else
                load();
            processReplacing(64);
            stopCallsInSlices();
            ASSERT_TRUE(loaded);
            EXPECT_EQ(dispatch(effGetProgram), 1);

            for (int block = 0; block < 3; ++block)
                processReplacing(64);
            EXPECT_EQ(product->ints[0], 500);
            EXPECT_FLOAT_EQ(effect->getParameter(effect, kFirstInt), 500.0f / 100000.0f);
            EXPECT_EQ(effect->getParameter(effect, bypass), 1.0f);
            EXPECT_TRUE(log.processor->isBypassed());
            const std::vector<char> presetSaved = chunk();

            effect->setParameter(effect, kFirstInt, 0.75f);
            processReplacing(64);
            EXPECT_EQ(product->ints[0], 75000);
            EXPECT_FLOAT_EQ(effect->getParameter(effect, kFirstInt), 0.75f);
            const std::vector<char> laterSaved = chunk();
            close();

            for (const auto& [saved, value] :
                 {std::make_pair(&presetSaved, 500), std::make_pair(&laterSaved, 75000)})
            {
                ASSERT_NE(open(), nullptr);
                ASSERT_EQ(restore(*saved), 1);
                EXPECT_FLOAT_EQ(effect->getParameter(effect, kFirstInt), value / 100000.0f);
                close();
            }
        }
}

// A host that takes the chunk when the plug-in tells it of new values, on the same thread, inside
// the program change that told it.
TEST_F(Vst2Bridge, AHostMayTakeAChunkFromInsideAProgramChangesCallback)
{
    offerTwoPresets();
    ASSERT_NE(open(), nullptr);
    intptr_t chunkSize = 0;
    hostReaction = [&chunkSize](AEffect* e, int32_t opcode)
    {
        void* data = nullptr;
        if (opcode == audioMasterUpdateDisplay)
            chunkSize = e->dispatcher(e, effGetChunk, 0, 0, &data, 0.0f);
    };
    ASSERT_EQ(dispatch(effSetProgram, 1), 1);
    EXPECT_GT(chunkSize, 0);
}

// A program and values of each kind set while the effect runs, and a chunk taken before a block
// has taken them in, or while one does (the host's UI thread, as its audio thread runs the block):
// the chunk holds the program and every value, as a fresh instance restored from it shows.
TEST_F(Vst2Bridge, AChunkTakenBeforeABlockTakesTheValuesInHoldsThem)
{
    offerTwoPresets();
    enum Moment
    {
        kNoBlockSince,
        kInsideTheBlockBeforeTheProcessor,
        kInsideTheBlockAfterTheProcessor
    };
    for (Moment moment :
         {kNoBlockSince, kInsideTheBlockBeforeTheProcessor, kInsideTheBlockAfterTheProcessor})
    {
        SCOPED_TRACE(moment);
        ASSERT_NE(open(), nullptr);
        auto* product = static_cast<CWrapperTestEffect*>(log.processor->getProduct());
        product->controlTable[kLevel]->presetValues[1] = 6.0; // glides
        product->controlTable[kFirstInt]->presetValues[1] = 500.0;
        resume(48000.0f, 64);
        processReplacing(64);
        ASSERT_EQ(dispatch(effSetProgram, 1), 1);
        effect->setParameter(effect, kFirstInt, 0.25f); // over the program's
        effect->setParameter(effect, kBrightness, 0.9f);
        int32_t bypass = 0;
        while (bypass < effect->numParams && text(effGetParamName, bypass).second != "Bypass")
            ++bypass;
        effect->setParameter(effect, bypass, 1.0f);

        std::vector<char> chunk;
        auto takeChunk = [&]
        {
            void* data = nullptr;
            const intptr_t size = dispatch(effGetChunk, 0, &data);
            if (size > 0 && data)
                chunk.assign(static_cast<char*>(data), static_cast<char*>(data) + size);
        };
        if (moment == kNoBlockSince)
            takeChunk();
        else
        {
            log.duringProcess = [&, after = moment == kInsideTheBlockAfterTheProcessor](bool now)
            {
                if (now == after && chunk.empty())
                    takeChunk();
            };
            processReplacing(64);
            log.duringProcess = nullptr;
        }
        ASSERT_FALSE(chunk.empty());
        close();

        ASSERT_NE(open(), nullptr);
        ASSERT_EQ(dispatch(effSetChunk, static_cast<intptr_t>(chunk.size()), chunk.data()), 1);
        EXPECT_EQ(dispatch(effGetProgram), 1);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, kLevel), 0.75f); // 6 dB
        EXPECT_FLOAT_EQ(effect->getParameter(effect, kFirstInt), 0.25f);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, kBrightness), 0.9f);
        EXPECT_EQ(effect->getParameter(effect, bypass), 1.0f);
        close();
    }
}

// A chunk the host restores supersedes a program chosen before it and not yet processed: the
// effect runs the restored state, hears of no program change, and the current program is the
// one the chunk was saved with.
TEST_F(Vst2Bridge, ARestoredChunkSupersedesAProgramNotYetProcessed)
{
    offerTwoPresets();
    ASSERT_NE(open(), nullptr);
    auto* product = static_cast<CWrapperTestEffect*>(log.processor->getProduct());
    product->controlTable[kLevel]->presetValues[1] = 6.0;
    product->controlTable[kFirstInt]->presetValues[1] = 500.0;
    resume(48000.0f, 64);
    effect->setParameter(effect, kLevel, 0.25f); // -6 dB
    effect->setParameter(effect, kFirstInt, 0.25f);
    processReplacing(64); // the chunk holds the level set, not the glide's way there
    const float saved = 0.5f * std::pow(10.0f, -6.0f / 20.0f);
    void* data = nullptr;
    const intptr_t size = dispatch(effGetChunk, 0, &data);
    ASSERT_GT(size, 0);
    const std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);

    ASSERT_EQ(dispatch(effSetProgram, 1), 1);
    ASSERT_EQ(dispatch(effSetChunk, size, const_cast<char*>(chunk.data())), 1);
    EXPECT_EQ(dispatch(effGetProgram), 0);
    log.programChanges = 0;
    for (int block = 0; block < 750; ++block) // a second: no glide towards the program's level
        ASSERT_NEAR(processReplacing(64), saved, 1e-6f) << "block " << block;
    EXPECT_EQ(product->ints[0], 25000);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, kFirstInt), 0.25f);
    EXPECT_EQ(log.programChanges, 0);
}

// A restore supersedes the values and the program set before it, wherever the audio thread's block
// is when the host's UI thread restores: before it, running while the state is handed over, or
// inside it before or after the processor runs, the block having taken them from the host. The
// effect plays, reports and saves the restored values; a value set after the restore wins.
TEST_F(Vst2Bridge, ARestoreSupersedesTheValuesSetBeforeItWhereverTheBlockIs)
{
    offerTwoPresets();
    enum Moment
    {
        kBeforeTheBlock,
        kABlockDuringTheHandOver,
        kInsideTheBlockBeforeTheProcessor,
        kInsideTheBlockAfterTheProcessor
    };
    const float minus6dB = 0.5f * std::pow(10.0f, -6.0f / 20.0f);
    for (Moment moment : {kBeforeTheBlock, kABlockDuringTheHandOver,
                          kInsideTheBlockBeforeTheProcessor, kInsideTheBlockAfterTheProcessor})
    {
        SCOPED_TRACE(moment);
        ASSERT_NE(open(), nullptr);
        auto* product = static_cast<CWrapperTestEffect*>(log.processor->getProduct());
        product->controlTable[kLevel]->presetValues[1] = 6.0;
        resume(48000.0f, 64);
        effect->setParameter(effect, kLevel, 0.25f); // -6 dB
        processReplacing(64);
        const std::vector<char> saved = chunk();
        ASSERT_EQ(dispatch(effSetProgram, 1), 1);
        effect->setParameter(effect, kLevel, 0.5f); // 0 dB, over the program's

        if (moment == kBeforeTheBlock)
            ASSERT_EQ(restore(saved), 1);
        else if (moment == kABlockDuringTheHandOver)
        {
            log.afterSetState = [&]
            {
                processReplacing(64);
            };
            ASSERT_EQ(restore(saved), 1);
        }
        else
            log.duringProcess = [&, after = moment == kInsideTheBlockAfterTheProcessor](bool now)
            {
                if (now == after)
                {
                    ASSERT_EQ(restore(saved), 1);
                }
            };
        processReplacing(64);
        log.duringProcess = nullptr;
        log.afterSetState = nullptr;

        for (int block = 0; block < 750; ++block) // a second: no glide away from the restored level
            ASSERT_NEAR(processReplacing(64), minus6dB, 1e-6f) << "block " << block;
        EXPECT_FLOAT_EQ(effect->getParameter(effect, kLevel), 0.25f);
        EXPECT_EQ(dispatch(effGetProgram), 0);
        EXPECT_EQ(chunk(), saved);

        effect->setParameter(effect, kLevel, 0.5f);
        float last = 0.0f;
        for (int block = 0; block < 750; ++block)
            last = processReplacing(64);
        EXPECT_NEAR(last, 0.5f, 1e-3f);
        close();
    }
}

// A restore the effect refuses (a cut chunk) leaves the values set before it pending, also those
// a block had taken from the host when it came: the chunk holds them, and a later block plays them.
TEST_F(Vst2Bridge, ARefusedRestoreLeavesTheValuesSetBeforeItPending)
{
    for (bool insideTheBlock : {false, true})
    {
        SCOPED_TRACE(insideTheBlock);
        ASSERT_NE(open(), nullptr);
        auto* product = static_cast<CWrapperTestEffect*>(log.processor->getProduct());
        resume(48000.0f, 64);
        processReplacing(64);
        const std::vector<char> cut(chunk().size() / 2, 0);
        effect->setParameter(effect, kFirstInt, 0.25f);
        if (insideTheBlock)
            log.duringProcess = [&](bool afterBlock)
            {
                if (!afterBlock)
                {
                    EXPECT_EQ(restore(cut), 0);
                }
            };
        else
        {
            EXPECT_EQ(restore(cut), 0);
        }
        processReplacing(64);
        log.duringProcess = nullptr;
        expectPlayedAndSaved(*product, chunk(), 25000);
        close();
    }
}

// A block the processor does not take in (its effect is being prepared again, as for a host that
// sets up on another thread while its audio thread runs) leaves the values set before it pending:
// the chunk holds them, and the next block plays them.
TEST_F(Vst2Bridge, TheValuesOfABlockTheProcessorDidNotTakeInStayPending)
{
    ASSERT_NE(open(), nullptr);
    auto* product = static_cast<CWrapperTestEffect*>(log.processor->getProduct());
    resume(48000.0f, 64);
    processReplacing(64);
    effect->setParameter(effect, kFirstInt, 0.25f);
    log.duringProcess = [&](bool afterBlock)
    {
        if (afterBlock)
        {
            EXPECT_EQ(log.processor->setActive(true), kResultOk);
            return;
        }
        product->prepareRunsShort = true;
        log.processor->setActive(false);
        ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
        EXPECT_EQ(log.processor->setupProcessing(setup), kOutOfMemory);
        product->prepareRunsShort = false;
    };
    EXPECT_FLOAT_EQ(processReplacing(64), 0.5f); // the input, past the effect
    log.duringProcess = nullptr;
    EXPECT_NE(product->ints[0], 25000);

    expectPlayedAndSaved(*product, chunk(), 25000);
}

// A value set once a restore has returned wins over the restored state, and one set before it
// does not outlive it, wherever the restore falls against the audio thread's slice: as the slice
// begins, before it reads the host values; inside the process call before the processor runs, or
// after it, the slice finishing under the new restore; or while the effect is suspended.
TEST_F(Vst2Bridge, AValueSetAfterARestoreReturnsIsNeverLost)
{
    // Else while suspended.
    for (std::optional<InSlice> at :
         {std::optional<InSlice>(InSlice::kAsItBegins),
          std::optional<InSlice>(InSlice::kBeforeTheProcessor),
          std::optional<InSlice>(InSlice::kAfterTheProcessor), std::optional<InSlice>()})
    {
        SCOPED_TRACE(at ? static_cast<int>(*at) : -1);
        ASSERT_NE(open(), nullptr);
        auto* product = static_cast<CWrapperTestEffect*>(log.processor->getProduct());
        resume(48000.0f, 64);
        effect->setParameter(effect, kBrightness, 0.25f);
        effect->setParameter(effect, kFirstInt, 0.125f);
        processReplacing(64);
        const std::vector<char> saved = chunk();
        effect->setParameter(effect, kBrightness, 0.75f); // before the restore: superseded
        effect->setParameter(effect, kFirstInt, 0.5f);    // likewise
        bool restored = false;
        std::function<void()> restoreThenSet = [&]
        {
            if (restored)
                return;
            restored = true;
            EXPECT_EQ(restore(saved), 1);
            effect->setParameter(effect, kFirstInt, 0.25f); // after it has returned: wins
        };
        if (at)
            callInSlices(*at, restoreThenSet);
        else
        {
            dispatch(effMainsChanged, 0);
            restoreThenSet();
            dispatch(effMainsChanged, 1);
        }
        processReplacing(64);
        stopCallsInSlices();
        ASSERT_TRUE(restored);

        processReplacing(64);
        EXPECT_EQ(product->brightness, 0.25);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, kBrightness), 0.25f);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, kFirstInt), 0.25f);
        expectPlayedAndSaved(*product, chunk(), 25000);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, kBrightness), 0.25f);
        close();
    }
}

// A value that another host thread sets, and the audio thread's block takes in, while effSetChunk
// reads the restored values back from the controller (the processor and the controller have the
// state): whatever the restore makes of it, the host reads what the effect plays, and a chunk
// holds it too.
TEST_F(Vst2Bridge, AValueSetWhileARestoreReadsItsValuesBackIsWhatTheEffectPlays)
{
    const std::vector<char> saved = openWithASavedValue();
    auto* product = static_cast<CWrapperTestEffect*>(log.processor->getProduct());
    effect->setParameter(effect, kFirstInt, 0.5f);

    bool overlapped = false;
    log.duringRestoredRead = [&]
    {
        overlapped = true;
        effect->setParameter(effect, kFirstInt, 0.75f);
        processReplacing(64);
    };
    ASSERT_EQ(restore(saved), 1);
    log.duringRestoredRead = nullptr;
    ASSERT_TRUE(overlapped);

    for (int block = 0; block < 3; ++block)
        processReplacing(64);
    const int32_t played = product->ints[0];
    EXPECT_TRUE(played == 12500 || played == 75000) << played;
    EXPECT_FLOAT_EQ(effect->getParameter(effect, kFirstInt), played / 100000.0f);
    expectPlayedAndSaved(*product, chunk(), played);
}

// A restore the effect refuses while a block is taking a program change, a value and a MIDI
// controller in (before the processor runs, or while the restore is handing its state over):
// each reaches the effect once, the program and the value with the next block at the latest.
TEST_F(Vst2Bridge, ARefusedRestoreLeavesTheProgramAndControllersOfTheBlockPending)
{
    enum Moment
    {
        kInsideTheBlockBeforeTheProcessor,
        kABlockDuringTheHandOver
    };
    for (Moment moment : {kInsideTheBlockBeforeTheProcessor, kABlockDuringTheHandOver})
    {
        SCOPED_TRACE(moment);
        offerTwoPresets();
        ASSERT_NE(open(), nullptr);
        auto* product = static_cast<CWrapperTestEffect*>(log.processor->getProduct());
        product->controlTable[kFirstInt]->presetValues[1] = 500.0;
        resume(48000.0f, 64);
        processReplacing(64);
        const std::vector<char> cut(chunk().size() / 2, 0);
        ASSERT_EQ(dispatch(effSetProgram, 1), 1);
        effect->setParameter(effect, kBrightness, 0.75f);
        VstMidiEvent volume{};
        volume.type = kVstMidiType;
        volume.byteSize = sizeof(VstMidiEvent);
        volume.midiData[0] = static_cast<char>(0xB0);
        volume.midiData[1] = 7;
        volume.midiData[2] = 64;
        std::vector<char> storage(offsetof(VstEvents, events) + sizeof(VstEvent*));
        auto* events = reinterpret_cast<VstEvents*>(storage.data());
        events->numEvents = 1;
        VstEvent* pointer = reinterpret_cast<VstEvent*>(&volume);
        std::memcpy(storage.data() + offsetof(VstEvents, events), &pointer, sizeof pointer);
        ASSERT_EQ(dispatch(effProcessEvents, 0, events), 1);
        log.programChanges = 0;
        product->midiCallCount = 0;

        bool refused = false;
        if (moment == kInsideTheBlockBeforeTheProcessor)
        {
            log.duringProcess = [&](bool afterBlock)
            {
                if (!afterBlock && !refused)
                {
                    refused = true;
                    EXPECT_EQ(restore(cut), 0);
                }
            };
            processReplacing(64);
        }
        else
        {
            log.afterSetState = [&]
            {
                if (!refused)
                {
                    refused = true;
                    processReplacing(64);
                }
            };
            EXPECT_EQ(restore(cut), 0);
        }
        log.duringProcess = nullptr;
        log.afterSetState = nullptr;
        ASSERT_TRUE(refused);
        processReplacing(64);

        EXPECT_EQ(dispatch(effGetProgram), 1);
        EXPECT_EQ(log.programChanges, 1);
        EXPECT_EQ(product->ints[0], 500);
        EXPECT_EQ(product->brightness, 0.75);
        int volumes = 0;
        for (int i = 0; i < product->midiCallCount; ++i)
            volumes += product->midiCalls[i].kind == CWrapperTestEffect::MidiCall::kMessage &&
                       product->midiCalls[i].a == 7;
        EXPECT_EQ(volumes, 1);
        close();
    }
}

// Two host threads take chunks of different values: each thread's chunk is its own, and stays as
// it was until that thread asks again.
TEST_F(Vst2Bridge, EachThreadsChunkStaysAsItWasUntilThatThreadAsksAgain)
{
    ASSERT_NE(open(), nullptr);
    HostThread first, second;
    struct Taken
    {
        const char* data = nullptr;
        std::vector<char> bytes;
    };
    auto takeOn = [&](HostThread& thread)
    {
        Taken taken;
        thread.run(
            [&]
            {
                void* data = nullptr;
                const intptr_t size = dispatch(effGetChunk, 0, &data);
                taken.data = static_cast<const char*>(data);
                if (size > 0 && data)
                    taken.bytes.assign(taken.data, taken.data + size);
            });
        return taken;
    };
    auto holds = [](const Taken& taken)
    {
        return std::vector<char>(taken.data, taken.data + taken.bytes.size()) == taken.bytes;
    };
    effect->setParameter(effect, kBrightness, 0.25f);
    const Taken firstChunk = takeOn(first);
    effect->setParameter(effect, kBrightness, 0.75f);
    const Taken secondChunk = takeOn(second);
    ASSERT_FALSE(firstChunk.bytes.empty());
    ASSERT_EQ(secondChunk.bytes.size(), firstChunk.bytes.size());
    ASSERT_NE(secondChunk.bytes, firstChunk.bytes);
    EXPECT_NE(secondChunk.data, firstChunk.data);
    EXPECT_TRUE(holds(firstChunk));

    const Taken firstAgain = takeOn(first);
    EXPECT_EQ(firstAgain.bytes, secondChunk.bytes);
    EXPECT_TRUE(holds(secondChunk));
}

// setParameter takes no lock, suspended or resumed: set on one host thread while another is
// inside a chunk call, it returns at once. Set inside effGetChunk, it is never lost; set inside
// effSetChunk, the restore supersedes it, as a value set before the restore returns. Either way
// the host reads, the effect plays and the next chunk holds the same value.
TEST_F(Vst2Bridge, ASetParameterNeverWaitsForAChunkCallOnAnotherThread)
{
    struct Row
    {
        const char* name;
        bool resumed;
        bool restoring; // inside effSetChunk, else inside effGetChunk
        int32_t value;  // then in force
    };
    const Row rows[] = {{"suspended, inside effGetChunk", false, false, 25000},
                        {"suspended, inside effSetChunk", false, true, 12500},
                        {"resumed, inside effGetChunk", true, false, 25000},
                        {"resumed, inside effSetChunk", true, true, 12500}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<char> saved = openWithASavedValue();
        auto* product = static_cast<CWrapperTestEffect*>(log.processor->getProduct());
        if (!row.resumed)
            dispatch(effMainsChanged, 0);
        LockWaits waits;
        waits.watch(effect);
        HostThread caller, setter;
        std::atomic<bool> inside{false};
        bool setInside = false;
        auto setFromAnotherThread = [&]
        {
            if (inside.exchange(true))
                return;
            setter.start([&] { effect->setParameter(effect, kFirstInt, 0.25f); });
            waitUntil([&] { return setter.done() || waits.count.load() > 0; });
            setInside = setter.done();
        };
        (row.restoring ? log.afterSetState : log.duringGetState) = setFromAnotherThread;
        caller.run(
            [&]
            {
                if (row.restoring)
                    EXPECT_EQ(restore(saved), 1);
                else
                    chunk();
            });
        setter.wait();
        log.afterSetState = nullptr;
        log.duringGetState = nullptr;
        EXPECT_TRUE(setInside);
        EXPECT_EQ(waits.count.load(), 0);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, kFirstInt), row.value / 100000.0f);
        if (!row.resumed)
            dispatch(effMainsChanged, 1);
        expectPlayedAndSaved(*product, chunk(), row.value);
        close();
    }
}

// The host's calls that prepare, restore or write the effect's state, and the editor's, wait for
// a chunk call that another host thread is inside.
TEST_F(Vst2Bridge, StateCallsWaitForAChunkCallOnAnotherThread)
{
    const auto window = reinterpret_cast<void*>(intptr_t{0x1234});
    struct Row
    {
        const char* name;
        int32_t opcode;
        intptr_t value;
        float opt;
        bool editorOpen;
    };
    const Row rows[] = {
        {"choosing another program", effSetProgram, 1, 0.0f, false},
        {"restoring", effSetChunk, 0, 0.0f, false},
        {"taking a chunk", effGetChunk, 0, 0.0f, false},
        {"resuming", effMainsChanged, 1, 0.0f, false},
        {"setting the rate", effSetSampleRate, 0, 96000.0f, false},
        {"setting the block size", effSetBlockSize, 128, 0.0f, false},
        {"opening the editor", effEditOpen, 0, 0.0f, false},
        {"idling the editor", effEditIdle, 0, 0.0f, true},
        {"closing the editor", effEditClose, 0, 0.0f, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        offerTwoPresets();
        ASSERT_NE(open(), nullptr);
        if (row.editorOpen)
        {
            ASSERT_EQ(dispatch(effEditOpen, 0, window), 1);
        }
        std::vector<char> saved = chunk();
        void* data = nullptr;
        void* ptr = row.opcode == effSetChunk   ? static_cast<void*>(saved.data())
                    : row.opcode == effGetChunk ? static_cast<void*>(&data)
                    : row.opcode == effEditOpen ? window
                                                : nullptr;
        const intptr_t value =
            row.opcode == effSetChunk ? static_cast<intptr_t>(saved.size()) : row.value;
        LockWaits waits;
        waits.watch(effect);
        HostThread taker, other;
        std::atomic<bool> inside{false};
        bool doneWhileInside = true;
        log.duringGetState = [&]
        {
            if (inside.exchange(true))
                return;
            other.start([&] { effect->dispatcher(effect, row.opcode, 0, value, ptr, row.opt); });
            waitUntil([&] { return other.done() || waits.count.load() > 0; });
            doneWhileInside = other.done();
        };
        taker.run([&] { chunk(); });
        other.wait();
        log.duringGetState = nullptr;
        EXPECT_FALSE(doneWhileInside);
        EXPECT_EQ(waits.count.load(), 1);
        close();
    }
}

// A host whose callback waits for one of its threads to take a chunk: every callback the state
// calls make comes once the lock is released, with its arguments, and the chunk is taken
// meanwhile.
TEST_F(Vst2Bridge, ACallbackMayWaitForAChunkTakenOnAnotherThread)
{
    const auto window = reinterpret_cast<void*>(intptr_t{0x1234});
    enum Action
    {
        kChooseAProgram,
        kResume,
        kEditInTheEditor,
        kLoadAPresetInTheEditor
    };
    struct Row
    {
        const char* name;
        Action action;
        HostCall callback; // as the host gets it
    };
    const Row rows[] = {
        {"a program chosen", kChooseAProgram, {audioMasterUpdateDisplay, 0, 0, 0.0f}},
        {"a resume", kResume, {audioMasterWantMidi, 0, 1, 0.0f}},
        {"an edit's start in the editor",
         kEditInTheEditor,
         {audioMasterBeginEdit, kBrightness, 0, 0.0f}},
        {"an edit in the editor", kEditInTheEditor, {audioMasterAutomate, kBrightness, 0, 0.625f}},
        {"an edit's end in the editor",
         kEditInTheEditor,
         {audioMasterEndEdit, kBrightness, 0, 0.0f}},
        {"a preset loaded in the editor",
         kLoadAPresetInTheEditor,
         {audioMasterUpdateDisplay, 0, 0, 0.0f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        offerTwoPresets();
        ASSERT_NE(open(), nullptr);
        auto* spy = static_cast<SpyProcessor*>(log.processor);
        ASSERT_EQ(dispatch(effEditOpen, 0, window), 1);
        LockWaits waits;
        waits.watch(effect);
        HostThread taker;
        bool called = false;
        bool takenMeanwhile = false;
        HostCall made{};
        hostReaction = [&](AEffect*, int32_t opcode)
        {
            if (opcode != row.callback.opcode || called)
                return;
            called = true;
            made = calls.back();
            taker.start([&] { chunk(); });
            waitUntil([&] { return taker.done() || waits.count.load() > 0; });
            takenMeanwhile = taker.done();
        };
        switch (row.action)
        {
            case kChooseAProgram:
                dispatch(effSetProgram, 1);
                break;
            case kResume:
                resume(48000.0f, 64);
                break;
            case kEditInTheEditor:
                log.views.onEvent = [spy]
                {
                    spy->beginEdit(kBrightness);
                    spy->setParamNormalized(kBrightness, 0.625);
                    spy->performEdit(kBrightness, 0.625);
                    spy->endEdit(kBrightness);
                };
                dispatch(effEditIdle);
                break;
            case kLoadAPresetInTheEditor:
                log.views.onEvent = [spy]
                {
                    spy->announceNewValues();
                };
                dispatch(effEditIdle);
                break;
        }
        taker.wait();
        hostReaction = nullptr;
        EXPECT_TRUE(called);
        EXPECT_EQ(made.index, row.callback.index);
        EXPECT_EQ(made.value, row.callback.value);
        EXPECT_EQ(made.opt, row.callback.opt);
        EXPECT_TRUE(takenMeanwhile);
        EXPECT_EQ(waits.count.load(), 0);
        close();
    }
}

// Threads that ThreadSanitizer watches too (scripts/test).
using Vst2BridgeThreading = Vst2Bridge;

// A host that marks the effect active before it calls effMainsChanged, while its audio thread
// processes whenever the mark says so, with no lock: every block is silence or the effect's whole
// render, never a mix, and no block touches what the suspend or the resume changes.
TEST_F(Vst2BridgeThreading, BlocksOverlappingASuspendOrResumeAreSilentOrWhole)
{
    ASSERT_NE(open(), nullptr);
    constexpr int32_t kFrames = 64;
    dispatch(effSetSampleRate, 0, nullptr, 48000.0f);
    dispatch(effSetBlockSize, kFrames);
    std::atomic<bool> activated{false};
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    int silent = 0, rendered = 0, torn = 0; // the audio thread's until it has gone
    std::thread audio(
        [&]
        {
            std::vector<float> in(kFrames), left(in), right(in);
            for (int32_t i = 0; i < kFrames; ++i)
                in[size_t(i)] = 0.25f + 0.001f * i;
            float* inputs[2] = {in.data(), in.data()};
            float* outputs[2] = {left.data(), right.data()};
            while (!stop.load(std::memory_order_acquire))
            {
                if (!activated.load(std::memory_order_relaxed))
                {
                    std::this_thread::yield();
                    continue;
                }
                effect->processReplacing(effect, inputs, outputs, kFrames);
                int zeros = 0, same = 0; // the test effect's gain is 1
                for (int32_t i = 0; i < kFrames; ++i)
                    for (const std::vector<float>* out : {&left, &right})
                    {
                        zeros += (*out)[size_t(i)] == 0.0f;
                        same += std::fabs((*out)[size_t(i)] - in[size_t(i)]) <= 1e-6f;
                    }
                silent += zeros == 2 * kFrames;
                rendered += same == 2 * kFrames;
                torn += zeros != 2 * kFrames && same != 2 * kFrames;
                blocks.fetch_add(1, std::memory_order_release);
            }
        });
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        activated.store(true, std::memory_order_relaxed); // first, as the host does
        dispatch(effMainsChanged, 1);
        const int from = blocks.load(std::memory_order_acquire);
        waitUntil([&] { return blocks.load(std::memory_order_acquire) >= from + 2; });
        activated.store(false, std::memory_order_relaxed);
        dispatch(effMainsChanged, 0);
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(rendered, 0);
    EXPECT_EQ(silent + rendered + torn, blocks.load());
}

// A host that raises the block size a frame at a time on a running effect while its audio thread
// runs blocks with a missing input and a missing output, with no lock: no block reads or renders
// into the buffers a set-up replaces, and every block is silence.
TEST_F(Vst2BridgeThreading, ABlockSizeRaisedWhileBlocksRunNeverMovesTheirBuffers)
{
    ASSERT_NE(open(), nullptr);
    constexpr int32_t kFrames = 512; // several slices at every block size
    constexpr int32_t kFirstSize = 64;
    constexpr int kRaises = 300;
    resume(48000.0f, kFirstSize);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    int loud = 0; // the audio thread's until it has gone
    std::thread audio(
        [&]
        {
            std::vector<float> in(kFrames, 0.5f), left(in.size());
            float* inputs[2] = {nullptr, in.data()};    // the left from the bridge's silence
            float* outputs[2] = {left.data(), nullptr}; // the right into its sink
            while (!stop.load(std::memory_order_acquire))
            {
                std::fill(left.begin(), left.end(), 1.0f);
                effect->processReplacing(effect, inputs, outputs, kFrames);
                loud += std::any_of(left.begin(), left.end(), [](float v) { return v != 0.0f; });
                blocks.fetch_add(1, std::memory_order_release);
            }
        });
    for (int raise = 1; raise <= kRaises; ++raise)
    {
        EXPECT_EQ(dispatch(effSetBlockSize, kFirstSize + raise), 1);
        // The second block from here starts after the set-up has returned.
        const int from = blocks.load(std::memory_order_acquire);
        waitUntil([&] { return blocks.load(std::memory_order_acquire) >= from + 2; });
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(loud, 0);
    EXPECT_EQ(log.maxBlockFrames, kFirstSize + kRaises);
}

// The editor edits and chooses presets on the host's UI thread, inside effEditIdle, while another
// host thread takes and restores chunks: the chunks are whole, and the effect's state is never
// written by both at once.
TEST_F(Vst2BridgeThreading, ChunksTakenWhileTheEditorEditsAreWhole)
{
    offerTwoPresets();
    ASSERT_NE(open(), nullptr);
    const auto window = reinterpret_cast<void*>(intptr_t{0x1234});
    ASSERT_EQ(dispatch(effEditOpen, 0, window), 1);
    auto* spy = static_cast<SpyProcessor*>(log.processor);
    const size_t size = chunk().size(); // with the first program; another's adds its header
    std::atomic<bool> stop{false};
    std::atomic<int> broken{0};
    std::atomic<int> taken{0};
    std::thread host(
        [&]
        {
            while (!stop.load(std::memory_order_acquire))
            {
                const std::vector<char> bytes = chunk();
                broken += bytes.size() != size && bytes.size() != size + 8;
                if (taken.fetch_add(1) % 4 == 3)
                    broken += restore(bytes) != 1;
            }
        });
    for (int edit = 0; edit < 200; ++edit)
    {
        const double value = (edit % 10) / 10.0;
        log.views.onEvent = [spy, edit, value]
        {
            spy->beginEdit(kBrightness);
            spy->setParamNormalized(kBrightness, value);
            spy->performEdit(kBrightness, value);
            spy->endEdit(kBrightness);
            if (edit % 20 == 10)
            {
                const ParamValue preset = (edit / 20) % 2;
                spy->setParamNormalized(Vrel2VST3::kParamFactoryPresets, preset);
                spy->performEdit(Vrel2VST3::kParamFactoryPresets, preset);
            }
        };
        dispatch(effEditIdle);
        effect->setParameter(effect, kLevel, static_cast<float>(value));
        const int from = taken.load();
        if (edit % 20 == 0)
            waitUntil([&] { return taken.load() > from; });
    }
    stop.store(true, std::memory_order_release);
    host.join();
    EXPECT_EQ(broken.load(), 0);
}

// A host restores its chunk and then chooses the program it saved with it, before or after it
// resumes the effect and with blocks in between: the restored values stay, in the host's view
// and in the effect, and nothing changes. A different program loads its preset; an index
// outside the programs is refused and changes nothing.
TEST_F(Vst2Bridge, ChoosingTheSavedProgramAfterARestoreKeepsTheRestoredValues)
{
    TestEffectOptions& options = nextTestEffectOptions();
    options.presetNames[0] = "Clean";
    options.presetNames[1] = "Lead";
    options.presetNames[2] = "Crunch";
    constexpr float kUserLevel = 0.2f; // -7.2 dB
    constexpr float kUserSeed = 0.25f; // 25000
    constexpr float kUserBrightness = 0.9f;
    // Each preset its own level, seed and brightness.
    auto presetLevel = [](int32_t p)
    {
        return (3.0f * p + 12.0f) / 24.0f;
    };
    auto presetSeed = [](int32_t p)
    {
        return 100 * (p + 1);
    };
    auto presetBrightness = [](int32_t p)
    {
        return 0.125 * (p + 1);
    };
    auto openWithPresets = [&]
    {
        if (!open())
            return static_cast<CWrapperTestEffect*>(nullptr);
        auto* product = static_cast<CWrapperTestEffect*>(log.processor->getProduct());
        for (int32_t p = 0; p < 3; ++p)
        {
            product->controlTable[kLevel]->presetValues[p] = 3.0 * p;
            product->controlTable[kFirstInt]->presetValues[p] = presetSeed(p);
            product->controlTable[kBrightness]->presetValues[p] = presetBrightness(p);
        }
        return product;
    };
    // The host's session: the program chosen, then the user's own values, played until the
    // level has glided there, and saved; its last output is what a restore plays.
    float sessionOutput = 0.0f;
    auto saveSession = [&](int32_t program)
    {
        std::vector<char> chunk;
        if (!openWithPresets() || dispatch(effSetProgram, program) != 1)
            return chunk;
        resume(48000.0f, 64);
        effect->setParameter(effect, kLevel, kUserLevel);
        effect->setParameter(effect, kFirstInt, kUserSeed);
        effect->setParameter(effect, kBrightness, kUserBrightness);
        for (int block = 0; block < 750; ++block) // a second
            sessionOutput = processReplacing(64);
        void* data = nullptr;
        const intptr_t size = dispatch(effGetChunk, 0, &data);
        if (size > 0 && data)
            chunk.assign(static_cast<char*>(data), static_cast<char*>(data) + size);
        close();
        return chunk;
    };

    struct Row
    {
        int32_t saved;   // the program current when the chunk was saved; the host keeps it too
        intptr_t chosen; // what the host chooses after the restore
        intptr_t answer;
        int32_t loaded; // the preset then in force, -1 for the restored values
    };
    const Row rows[] = {{0, 0, 1, -1}, {1, 1, 1, -1}, {2, 2, 1, -1}, {0, 2, 1, 2},
                        {1, 0, 1, 0},  {2, 1, 1, 1},  {1, 3, 0, -1}, {2, -1, 0, -1}};
    enum Step
    {
        kResume,
        kRestore,
        kChoose,
        kBlock
    };
    struct Sequence
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Sequence sequences[] = {
        {"restore, choose, resume", {kRestore, kChoose, kResume, kBlock}},
        {"restore, resume, choose", {kRestore, kResume, kChoose, kBlock}},
        {"resume, restore, choose", {kResume, kRestore, kChoose, kBlock}},
        {"resume, restore, block, choose", {kResume, kRestore, kBlock, kChoose, kBlock}},
    };
    const float userOutput = 0.5f * std::pow(10.0f, (kUserLevel * 24.0f - 12.0f) / 20.0f);
    for (const Row& row : rows)
    {
        const std::vector<char> saved = saveSession(row.saved);
        ASSERT_FALSE(saved.empty());
        ASSERT_NEAR(sessionOutput, userOutput, 1e-5f);
        for (const Sequence& sequence : sequences)
        {
            SCOPED_TRACE(std::string(sequence.name) + ", saved " + std::to_string(row.saved) +
                         ", chosen " + std::to_string(row.chosen));
            CWrapperTestEffect* product = openWithPresets();
            ASSERT_NE(product, nullptr);
            calls.clear();
            log.programChanges = 0;
            float output = 0.0f;
            for (Step step : sequence.steps)
            {
                switch (step)
                {
                    case kResume:
                        resume(48000.0f, 64);
                        break;
                    case kRestore:
                        ASSERT_EQ(dispatch(effSetChunk, static_cast<intptr_t>(saved.size()),
                                           const_cast<char*>(saved.data())),
                                  1);
                        EXPECT_EQ(dispatch(effGetProgram), row.saved);
                        break;
                    case kChoose:
                        EXPECT_EQ(dispatch(effSetProgram, row.chosen), row.answer);
                        break;
                    case kBlock:
                        output = processReplacing(64);
                        break;
                }
            }
            const bool kept = row.loaded < 0;
            EXPECT_EQ(dispatch(effGetProgram), kept ? row.saved : row.loaded);
            EXPECT_EQ(count(audioMasterUpdateDisplay), kept ? 0 : 1);
            EXPECT_NEAR(effect->getParameter(effect, kLevel),
                        kept ? kUserLevel : presetLevel(row.loaded), 1e-5f);
            EXPECT_FLOAT_EQ(effect->getParameter(effect, kFirstInt),
                            kept ? kUserSeed : presetSeed(row.loaded) / 100000.0f);
            EXPECT_FLOAT_EQ(effect->getParameter(effect, kBrightness),
                            kept ? kUserBrightness : presetBrightness(row.loaded));
            EXPECT_EQ(product->ints[0], kept ? 25000 : presetSeed(row.loaded));
            EXPECT_FLOAT_EQ(product->brightness,
                            kept ? kUserBrightness : presetBrightness(row.loaded));
            if (kept)
            {
                EXPECT_NEAR(output, sessionOutput, 1e-6f);
                EXPECT_EQ(log.programChanges, 0);
                void* data = nullptr;
                const intptr_t size = dispatch(effGetChunk, 0, &data);
                EXPECT_EQ(std::vector<char>(static_cast<char*>(data),
                                            static_cast<char*>(data) + std::max<intptr_t>(size, 0)),
                          saved);
            }
            close();
        }
    }
}

// A chunk saved with a program the restoring effect lacks (another version's presets) still
// restores its values, with the first program current; a program header without a whole state
// after it is refused and changes nothing.
TEST_F(Vst2Bridge, AChunkOfAProgramTheEffectLacksRestoresItsValues)
{
    TestEffectOptions& options = nextTestEffectOptions();
    options.presetNames[0] = "Clean";
    options.presetNames[1] = "Lead";
    options.presetNames[2] = "Crunch";
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(dispatch(effSetProgram, 2), 1);
    effect->setParameter(effect, kFirstInt, 0.25f);
    void* data = nullptr;
    const intptr_t size = dispatch(effGetChunk, 0, &data);
    ASSERT_GT(size, 8);
    const std::vector<char> saved(static_cast<char*>(data), static_cast<char*>(data) + size);
    close();

    struct Row
    {
        const char* name;
        const char* secondPreset; // null: one program
        size_t bytes;             // of the saved chunk
        intptr_t answer;
    };
    const Row rows[] = {{"two programs", "Lead", saved.size(), 1},
                        {"one program", nullptr, saved.size(), 1},
                        {"the header alone", "Lead", 8, 0},
                        {"a state cut short", "Lead", saved.size() - 1, 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        options.presetNames[1] = row.secondPreset;
        options.presetNames[2] = nullptr;
        ASSERT_NE(open(), nullptr);
        ASSERT_EQ(dispatch(effSetProgram, row.secondPreset ? 1 : 0), 1);
        const float before = effect->getParameter(effect, kFirstInt);
        std::vector<char> chunk(saved.begin(), saved.begin() + static_cast<ptrdiff_t>(row.bytes));
        EXPECT_EQ(dispatch(effSetChunk, static_cast<intptr_t>(chunk.size()), chunk.data()),
                  row.answer);
        EXPECT_EQ(dispatch(effGetProgram), row.answer == 1 || !row.secondPreset ? 0 : 1);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, kFirstInt), row.answer ? 0.25f : before);
        close();
    }
}

// The program-change parameter is no VST 2.4 parameter wherever the controller lists it: every
// parameter call maps the VST 2.4 index to the same controller parameter.
TEST_F(Vst2Bridge, ParameterIndexesLeaveOutTheProgramChangeWhereverItIsListed)
{
    for (bool first : {false, true})
    {
        SCOPED_TRACE(first ? "listed first" : "listed last");
        log.programChangeFirst = first;
        ASSERT_NE(open(), nullptr);
        ASSERT_EQ(effect->numParams, kVst3Parameters - 1);
        for (int32_t index = 0; index < effect->numParams; ++index)
        {
            VstParameterProperties properties{};
            ASSERT_EQ(
                effect->dispatcher(effect, effGetParameterProperties, index, 0, &properties, 0.0f),
                1);
            ASSERT_STRNE(properties.label, "Factory Presets") << index;
        }
        EXPECT_EQ(text(effGetParamName, 0), std::make_pair(intptr_t{1}, std::string("Level 0")));
        EXPECT_EQ(text(effGetParamName, kBrightness).second, "Brightne");
        EXPECT_EQ(text(effGetParamLabel, 0).second, "dB");
        EXPECT_EQ(text(effGetParamName, effect->numParams).first, 0);
        EXPECT_EQ(dispatch(effGetParamName, 0, nullptr), 0);

        effect->setParameter(effect, kBrightness, 0.5f);
        EXPECT_EQ(text(effGetParamDisplay, kBrightness).second, "0.50");
        EXPECT_EQ(effect->dispatcher(effect, effCanBeAutomated, kBrightness, 0, nullptr, 0.0f), 1);
        resume(48000.0f, 64);
        processReplacing(64);
        auto* product = static_cast<CWrapperTestEffect*>(log.processor->getProduct());
        EXPECT_EQ(product->brightness, 0.5);

        calls.clear();
        log.processor->performEdit(kBrightness, 0.625);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].index, kBrightness);
        EXPECT_EQ(effect->getParameter(effect, kBrightness), 0.625f);
        close();
    }
}

// The full title, which effGetParamName shortens to eight characters (abbreviated where the cut
// would match another's: "Switch 20", the Y axis), a short one, and how the value steps inside
// 0..1 (no integer range a host would send as values); indexes outside the list and a missing
// record are refused.
TEST_F(Vst2Bridge, ParameterPropertiesGiveTheFullTitleAndTheSteps)
{
    ASSERT_NE(open(), nullptr);
    struct Row
    {
        const char* title;
        const char* shortTitle;
        const char* name; // effGetParamName
        int32_t flags;
        float step;
    };
    const Row rows[] = {
        {"Level 0", "Level 0", "Level 0", 0, 0.0f},
        {"Switch 0", "Switch ", "Switch 0", kVstParameterIsSwitch | kVstParameterUsesFloatStep,
         1.0f},                                                                   // two items
        {"Switch 2", "Switch ", "Switch2", kVstParameterUsesFloatStep, 1.0f / 3}, // four items
        {"VectorJoystick X", "VectorJ", "VectorJX", 0, 0.0f},
        {"MIDI Channel Pressure", "MIDI Ch", "MIDI Cha", 0, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.title);
        int32_t found = -1;
        VstParameterProperties properties{};
        for (int32_t index = 0; index < effect->numParams && found < 0; ++index)
        {
            std::memset(&properties, 0x5A, sizeof(properties)); // what a host's stack may hold
            ASSERT_EQ(
                effect->dispatcher(effect, effGetParameterProperties, index, 0, &properties, 0.0f),
                1);
            if (std::string(properties.label) == row.title)
                found = index;
        }
        ASSERT_GE(found, 0);
        EXPECT_STREQ(properties.shortLabel, row.shortTitle);
        EXPECT_EQ(properties.flags, row.flags);
        EXPECT_EQ(properties.stepFloat, row.step);
        EXPECT_EQ(properties.smallStepFloat, row.step);
        EXPECT_EQ(properties.largeStepFloat, row.step);
        EXPECT_EQ(properties.minInteger, 0);
        EXPECT_EQ(properties.maxInteger, 0);
        EXPECT_EQ(properties.stepInteger, 0);
        EXPECT_EQ(properties.largeStepInteger, 0);
        EXPECT_EQ(properties.category, 0);
        EXPECT_EQ(text(effGetParamName, found).second, row.name);
    }
    VstParameterProperties properties{};
    for (int32_t index : {-1, effect->numParams, 1 << 30})
        EXPECT_EQ(
            effect->dispatcher(effect, effGetParameterProperties, index, 0, &properties, 0.0f), 0)
            << index;
    EXPECT_EQ(effect->dispatcher(effect, effGetParameterProperties, 0, 0, nullptr, 0.0f), 0);
}

} // namespace

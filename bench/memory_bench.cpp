// Memory per instance, as a host sees it: N instances made through the module's factory, each
// initialised, set up for stereo blocks of 512 at the rate and activated. Prints the resident
// memory they add per instance (from /proc/self/statm, over the baseline before the first), the
// heap and resident memory each host step adds per instance, and the same for each family of
// objects the effect owns, built alone as the effect builds them and set up for the rate. The
// heap is what operator new hands out; delay lines live in page mappings of their own, which
// only the resident figures show.
//
// memory_bench [N] [rate...]: N defaults to 10, the rates to 44100 48000 96000. Each rate runs in
// a child process of its own, so no rate inherits another's allocator state.
#include "amp/amp_engine.h"
#include "amp/amp_engine_eco.h"
#include "dsp/dist_clip_stage.h"
#include "dsp/dist_gain_filter.h"
#include "dsp/dist_tone_filter.h"
#include "dsp/dynamics_processor.h"
#include "dsp/graphic_eq5.h"
#include "dsp/modulated_delay.h"
#include "dsp/multi_tap_delay.h"
#include "dsp/phaser.h"
#include "dsp/reverb.h"
#include "dsp/stage_filter_a.h"
#include "dsp/stage_filter_b.h"
#include "dsp/stage_filter_c.h"
#include "dsp/state_variable_filter.h"
#include "dsp/transfer_curves.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

// ---- Live heap bytes by tag, counted by a replaced operator new ----

namespace
{

constexpr int kTagCount = 16;
long long gLiveBytes[kTagCount] = {};
int gTag = 0; // the tag new allocations are counted under; 0 is "untagged"

// Each block carries its size and tag in front, so a delete counts it off where it was counted.
struct alignas(16) BlockHeader
{
    std::size_t size;
    int tag;
};

void* allocate(std::size_t size)
{
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!header)
        return nullptr;
    header->size = size;
    header->tag = gTag;
    gLiveBytes[gTag] += static_cast<long long>(size);
    return header + 1;
}

void release(void* p)
{
    if (!p)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(p) - 1;
    gLiveBytes[header->tag] -= static_cast<long long>(header->size);
    std::free(header);
}

void* allocateOrThrow(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}

// Over-aligned blocks: the header sits just before the aligned address, the malloc'd start
// before it.
void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(BlockHeader));
    char* raw = static_cast<char*>(std::malloc(size + align + sizeof(BlockHeader) + sizeof(void*)));
    if (!raw)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw + sizeof(BlockHeader) + sizeof(void*));
    auto* user = reinterpret_cast<char*>((start + align - 1) / align * align);
    auto* header = reinterpret_cast<BlockHeader*>(user) - 1;
    header->size = size;
    header->tag = gTag;
    reinterpret_cast<void**>(header)[-1] = raw;
    gLiveBytes[gTag] += static_cast<long long>(size);
    return user;
}

void releaseAligned(void* p)
{
    if (!p)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(p) - 1;
    gLiveBytes[header->tag] -= static_cast<long long>(header->size);
    std::free(reinterpret_cast<void**>(header)[-1]);
}

} // namespace

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    releaseAligned(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    releaseAligned(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    releaseAligned(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    releaseAligned(p);
}

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kMB = 1024.0 * 1024.0;
constexpr int32 kBlockSize = 512;

long long liveBytes(int tag)
{
    return gLiveBytes[tag];
}

// Counts the allocations made while it lives under `tag`.
class TagScope
{
public:
    explicit TagScope(int tag) : previous(gTag) { gTag = tag; }
    ~TagScope() { gTag = previous; }
    TagScope(const TagScope&) = delete;
    TagScope& operator=(const TagScope&) = delete;

private:
    int previous;
};

double residentMB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMB;
}

// ---- Instances through the factory ----

template <typename I>
I* query(FUnknown* object)
{
    void* result = nullptr;
    return object->queryInterface(I::iid, &result) == kResultOk ? static_cast<I*>(result) : nullptr;
}

struct Instance
{
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
};

enum HostStep
{
    kCreate = 1,
    kInitialize,
    kSetup,
    kActivate,
    kStepCount
};
const char* const kStepNames[kStepCount] = {"", "create", "initialize", "setupProcessing",
                                            "setActive"};

double gStepResidentMB[kStepCount] = {};

// Counts a host step's heap under its tag and adds its resident growth to its total.
class StepScope
{
public:
    explicit StepScope(HostStep step) : step(step), tag(step), start(residentMB()) {}
    ~StepScope() { gStepResidentMB[step] += residentMB() - start; }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    HostStep step;
    TagScope tag;
    double start;
};

// The host's calls, each under its step's tag; false when one fails.
bool makeInstance(IPluginFactory& factory, const TUID cid, FUnknown* hostContext, double rate,
                  Instance& instance)
{
    void* object = nullptr;
    {
        StepScope scope(kCreate);
        if (factory.createInstance(cid, IComponent::iid, &object) != kResultOk || !object)
            return false;
    }
    instance.component = static_cast<IComponent*>(object);
    {
        StepScope scope(kInitialize);
        if (instance.component->initialize(hostContext) != kResultOk)
            return false;
    }
    instance.processor = query<IAudioProcessor>(instance.component);
    if (!instance.processor)
        return false;
    {
        StepScope scope(kSetup);
        ProcessSetup setup{kRealtime, kSample32, kBlockSize, rate};
        if (instance.processor->setupProcessing(setup) != kResultOk)
            return false;
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        instance.processor->setBusArrangements(&stereo, 1, &stereo, 1);
    }
    StepScope scope(kActivate);
    return instance.component->setActive(true) == kResultOk;
}

void releaseInstance(Instance& instance)
{
    if (instance.processor)
        instance.processor->release();
    if (instance.component)
    {
        instance.component->setActive(false);
        instance.component->terminate();
        instance.component->release();
    }
}

bool measureInstances(int count, double rate)
{
    IPluginFactory* factory = GetPluginFactory();
    PClassInfo info;
    if (!factory || factory->getClassInfo(0, &info) != kResultOk)
        return false;
    HostApplication host;

    const double baseline = residentMB();
    std::vector<Instance> instances(static_cast<size_t>(count));
    for (Instance& instance : instances)
        if (!makeInstance(*factory, info.cid, &host, rate, instance))
        {
            std::printf("  an instance failed to set up\n");
            return false;
        }
    const double resident = residentMB();
    const struct mallinfo2 heap = mallinfo2();

    std::printf("  resident: %.2f MB per instance (%.1f MB over %.1f MB for %d)\n",
                (resident - baseline) / count, resident - baseline, baseline, count);
    std::printf("  allocator: %.1f MB in use, %.1f MB free but held in the heap\n",
                static_cast<double>(heap.uordblks + heap.hblkhd) / kMB,
                static_cast<double>(heap.fordblks) / kMB);
    std::printf("  per instance, by host step:  heap left  resident added\n");
    double heapTotal = 0.0, residentTotal = 0.0;
    for (int step = kCreate; step < kStepCount; ++step)
    {
        const double heap = static_cast<double>(liveBytes(step)) / kMB / count;
        const double added = gStepResidentMB[step] / count;
        heapTotal += heap, residentTotal += added;
        std::printf("    %-26s %7.2f MB  %7.2f MB\n", kStepNames[step], heap, added);
    }
    std::printf("    %-26s %7.2f MB  %7.2f MB\n", "total", heapTotal, residentTotal);

    for (Instance& instance : instances)
        releaseInstance(instance);
    factory->release();
    return true;
}

// ---- The effect's objects by family, built alone ----

constexpr int kBuildRate = 44100; // the rate the effect builds its objects for

struct Family
{
    const char* name;
    std::function<void(int rate)> buildAndSetUp; // keeps what it builds until the process ends
};

template <class T>
std::vector<std::unique_ptr<T>>& kept()
{
    static std::vector<std::unique_ptr<T>> objects;
    return objects;
}

template <class T, class... Args>
T& keep(Args&&... args)
{
    kept<T>().push_back(std::make_unique<T>(std::forward<Args>(args)...));
    return *kept<T>().back();
}

void buildPedals(int rate)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        for (int k = 0; k < 3; ++k)
            keep<CDistClipStage>(TransferCurves::kPoints);
        keep<CDistToneFilter>(0.5, kBuildRate, channel).init(4, 0, 0.5, 0.0, rate);
        keep<CDistGainFilter>(0.0, kBuildRate, channel).init(0, 0, 0, 0.5, rate);
        keep<CStageFilterC>(kBuildRate, channel).design(0, 0, rate);
        keep<CStageFilterA>(kBuildRate, channel).design(0, 0, rate);
        keep<CStageFilterB>(0.0, kBuildRate, channel).init(0, 0, 0.5, rate);
    }
}

void buildEqualisers(int rate)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        CGraphicEQ5& eq = keep<CGraphicEQ5>(0, kBuildRate, channel, 2048, 2048, 64, 0);
        for (int band = 0; band < 5; ++band)
            eq.setBandDecay(band, 0.0, kBuildRate);
        eq.design(0, rate);
    }
}

void buildPhasers(int /*rate: the phasers keep the build rate*/)
{
    for (int wide = 0; wide < 2; ++wide)
        keep<CPhaser>(kBuildRate, 1024).prepare(0.5, 0.5, 0, wide, 0.0, 1.0, 1.0, 0.0, 0.5);
}

void buildModulatedDelays(int rate)
{
    for (int mode :
         {CModulatedDelay::kFlanger, CModulatedDelay::kChorus, CModulatedDelay::kVibrato})
        for (int wide = 0; wide < 2; ++wide)
            keep<CModulatedDelay>(kBuildRate, 1024, 2 * kBuildRate, mode)
                .prepare(rate, 0.5, 0.5, 0, wide, 0.0, 0.5, mode);
}

void buildFullEngine(int rate)
{
    CAmpEngine& engine = keep<CAmpEngine>(kBuildRate);
    engine.reset(kBuildRate, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 4, 1, 2, 0.5f, 1, 1, 1, 1, 1, 1,
                 1, 1, 1, 1, 1, 1);
    engine.prepare(rate, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 4, 1, 2, 0.5f, 1, 1, 1, 1, 1, 1, 1,
                   1, 1, 1, 1, 1, 0, 0.5, 0, 300.0f, 30.0f, 25.0f);
}

void buildEconomyEngine(int rate)
{
    CAmpEngineEco& engine = keep<CAmpEngineEco>(kBuildRate);
    engine.reset(kBuildRate, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 14, 15, 1, 1, 1, 1, 1, 1, 1, 1,
                 1, 1, 1, 1);
    engine.prepare(rate, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 14, 15, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                   1, 1, 1, 0, 0.5, 0, 300.0f, 30.0f, 25.0f);
}

void buildTapDelays(int rate)
{
    for (int k = 0; k < 2; ++k)
        keep<CMultiTapDelay>(kBuildRate, 500.0, 20.0, 50.0).setSampleRate(rate);
}

// The effect's comb and all-pass delays in ms; the left reverb scales them by 1 and 1.5 in
// turn, the right one by 1.5 and 1.
void buildReverbs(int rate)
{
    const double ms[6] = {26.83, 36.38, 39.83, 40.49, 2.5, 3.0};
    for (int right = 0; right < 2; ++right)
    {
        double d[6];
        for (int k = 0; k < 6; ++k)
            d[k] = ms[k] * rate * ((k + right) % 2 == 0 ? 0.001 : 0.0015);
        CReverb& reverb =
            keep<CReverb>(kBuildRate, ms[0] * 44.1, 0.7, ms[1] * 44.1, 0.63, ms[2] * 44.1, 0.6,
                          ms[3] * 44.1, 0.6, ms[4] * 44.1, 0.6, ms[5] * 44.1, 0.6);
        reverb.setSampleRate(rate);
        reverb.setParameters(d[0], -0.69, d[1], -0.6, d[2], -0.58, d[3], -0.57, d[4], -0.6, d[5],
                             -0.6);
    }
}

void buildDynamics(int rate)
{
    for (int k = 0; k < 2; ++k)
    {
        keep<CDynamicsProcessor>(kBuildRate, 1.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0,
                                 CDynamicsProcessor::kCompressor, 0)
            .prepare(rate, 0.0, 0.0, 10.0, 100.0, 2.0, 0.0, 0.0, 0, 0);
        keep<CStateVariableFilter>().design(1000.0, rate, 0.707);
    }
}

void measureFamilies(double rate)
{
    const Family families[] = {
        {"pedals", buildPedals},
        {"equalisers", buildEqualisers},
        {"phasers", buildPhasers},
        {"modulated delays", buildModulatedDelays},
        {"full engine", buildFullEngine},
        {"economy engine", buildEconomyEngine},
        {"multi-tap delays", buildTapDelays},
        {"reverbs", buildReverbs},
        {"dynamics", buildDynamics},
    };
    std::printf("  by family (both channels, built for %d Hz, set up for the rate):\n", kBuildRate);
    std::printf("    %-26s %10s  %14s\n", "", "heap", "resident added");
    buildPedals(static_cast<int>(rate)); // the code and tables every family touches first
    double heapTotal = 0.0, residentTotal = 0.0;
    int tag = kStepCount;
    for (const Family& family : families)
    {
        const double start = residentMB();
        {
            TagScope scope(tag);
            family.buildAndSetUp(static_cast<int>(rate));
        }
        const double heap = static_cast<double>(liveBytes(tag)) / kMB;
        const double added = residentMB() - start;
        heapTotal += heap, residentTotal += added;
        std::printf("    %-26s %7.2f MB  %7.2f MB\n", family.name, heap, added);
        ++tag;
    }
    std::printf("    %-26s %7.2f MB  %7.2f MB\n", "total", heapTotal, residentTotal);
}

// Runs a measurement in a process of its own, so that none inherits another's heap.
bool inChild(const std::function<bool()>& measure)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0)
    {
        const bool ok = measure();
        std::fflush(stdout);
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<double> rates;
    for (int i = 2; i < argc; ++i)
        rates.push_back(std::atof(argv[i]));
    if (rates.empty())
        rates = {44100.0, 48000.0, 96000.0};

    int failures = 0;
    for (double rate : rates)
    {
        std::printf("%.0f Hz, %d instances, stereo blocks of %d\n", rate, count, kBlockSize);
        failures += inChild([&] { return measureInstances(count, rate); }) ? 0 : 1;
        failures += inChild([&] { return measureFamilies(rate), true; }) ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}

// The hand-over rule (vst2_bridge/host_values.h) under every interleaving of its atomic operations
// up to a bound of preemptions: a host thread that restores, loads a program, resumes or takes a
// chunk, a host thread that sets values, and the audio thread's slices, run as coroutines on one
// thread. Every operation on an atomic of the host values or of the model effect is a point where
// another thread may run; each schedule is replayed from the start, depth first.
#include "vst2_bridge/host_values.h"

#include <gtest/gtest.h>
#include <ucontext.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using Tarnwick::Vst2::BasicHostValues;
using Tarnwick::Vst2::LoadSource;

//------------------------------------------------------------------------
// The explorer: threads as coroutines, a choice of thread at every scheduling point.
//------------------------------------------------------------------------

class Explorer
{
public:
    explicit Explorer(int bound) : bound(bound) {}

    // Runs the threads to their end along the schedule this run takes.
    void run(std::vector<std::function<void()>> bodies);
    // Inside a thread: lets the schedule choose who runs next. Also counts time.
    void point();
    uint64_t now() { return ++clock; }
    // After a run: moves to the next schedule within the bound; false once all have run.
    bool next();
    std::string schedule() const; // the threads chosen, in order, for a failure's message

    static Explorer* running; // whose threads run now; null outside a run

private:
    static constexpr int kScheduler = -1; // the context run() waits in
    struct Context
    {
        ucontext_t context{};
        std::vector<char> stack;           // empty for the scheduler's
        const void* stackBottom = nullptr; // AddressSanitizer's view of it
        size_t stackSize = 0;
    };
    struct Choice
    {
        std::vector<int> threads; // the first continues the current thread when it can
        size_t taken = 0;
        int preemptionsBefore = 0;
        bool currentCanRun = false;
    };
    static void enter();
    Context& contextOf(int thread)
    {
        return thread == kScheduler ? scheduler : threads[static_cast<size_t>(thread)];
    }
    // From the current thread (or the scheduler) to `thread`; `leaving` when the current ends.
    void switchTo(int thread, bool leaving = false);
    // The thread to run next, or the scheduler once every thread has ended.
    int choose();

    const int bound;
    std::vector<Context> threads;
    std::vector<std::function<void()>> bodies;
    std::vector<bool> done;
    Context scheduler;
    std::vector<Choice> path;
    size_t depth = 0;
    int preemptions = 0;
    int current = kScheduler;
    uint64_t clock = 0;
};

Explorer* Explorer::running = nullptr;

// AddressSanitizer follows the switches between stacks; a stack used again starts clean, for a
// thread that ended left its frames' marks on it.
#if defined(__SANITIZE_ADDRESS__)
#define BEFORE_SWITCH(save, bottom, size) __sanitizer_start_switch_fiber(save, bottom, size)
#define AFTER_SWITCH(save, bottom, size) __sanitizer_finish_switch_fiber(save, bottom, size)
#define CLEAN_STACK(stack) ASAN_UNPOISON_MEMORY_REGION((stack).data(), (stack).size())
#else
#define BEFORE_SWITCH(save, bottom, size) ((void)(save), (void)(bottom), (void)(size))
#define AFTER_SWITCH(save, bottom, size) ((void)(save), (void)(bottom), (void)(size))
#define CLEAN_STACK(stack) ((void)(stack))
#endif

void Explorer::enter()
{
    Explorer& self = *running;
    // The scheduler's stack, as the first switch away from it tells.
    AFTER_SWITCH(nullptr, &self.scheduler.stackBottom, &self.scheduler.stackSize);
    const int thread = self.current;
    self.bodies[static_cast<size_t>(thread)]();
    self.done[static_cast<size_t>(thread)] = true;
    self.switchTo(self.choose(), true);
}

void Explorer::switchTo(int thread, bool leaving)
{
    Context& from = contextOf(current);
    Context& to = contextOf(thread);
    current = thread;
    void* save = nullptr;
    BEFORE_SWITCH(leaving ? nullptr : &save, to.stack.empty() ? to.stackBottom : to.stack.data(),
                  to.stack.empty() ? to.stackSize : to.stack.size());
    if (leaving)
        setcontext(&to.context);
    swapcontext(&from.context, &to.context);
    AFTER_SWITCH(save, nullptr, nullptr);
}

void Explorer::run(std::vector<std::function<void()>> threadBodies)
{
    constexpr size_t kStackBytes = 256 * 1024;
    bodies = std::move(threadBodies);
    threads.resize(bodies.size());
    done.assign(bodies.size(), false);
    for (Context& thread : threads)
    {
        thread.stack.resize(kStackBytes);
        CLEAN_STACK(thread.stack);
        getcontext(&thread.context);
        thread.context.uc_stack.ss_sp = thread.stack.data();
        thread.context.uc_stack.ss_size = thread.stack.size();
        thread.context.uc_link = nullptr;
        makecontext(&thread.context, &Explorer::enter, 0);
    }
    depth = 0;
    preemptions = 0;
    current = kScheduler;
    running = this;
    switchTo(choose()); // back here once every thread has ended
    running = nullptr;
}

void Explorer::point()
{
    ++clock;
    const int next = choose();
    if (next != current)
        switchTo(next);
}

int Explorer::choose()
{
    Choice choice;
    choice.currentCanRun = current != kScheduler && !done[static_cast<size_t>(current)];
    if (choice.currentCanRun)
        choice.threads.push_back(current);
    for (int t = 0; t < static_cast<int>(threads.size()); ++t)
        if (t != current && !done[static_cast<size_t>(t)])
            choice.threads.push_back(t);
    if (choice.threads.empty())
        return kScheduler;
    if (choice.threads.size() == 1)
        return choice.threads[0]; // no choice to make
    if (depth == path.size())
    {
        choice.preemptionsBefore = preemptions;
        path.push_back(choice);
    }
    const Choice& made = path[depth++];
    if (made.currentCanRun && made.taken != 0)
        ++preemptions;
    return made.threads[made.taken];
}

bool Explorer::next()
{
    while (!path.empty())
    {
        Choice& last = path.back();
        const int cost = last.currentCanRun ? 1 : 0;
        if (last.taken + 1 < last.threads.size() && last.preemptionsBefore + cost <= bound)
        {
            ++last.taken;
            return true;
        }
        path.pop_back();
    }
    return false;
}

std::string Explorer::schedule() const
{
    std::string text;
    int last = kScheduler;
    for (const Choice& choice : path)
    {
        const int thread = choice.threads[choice.taken];
        if (thread != last)
            text += static_cast<char>('A' + thread);
        last = thread;
    }
    return text;
}

// An atomic whose every operation is a scheduling point.
template <typename T>
class ScheduledAtomic
{
public:
    ScheduledAtomic() = default;
    constexpr ScheduledAtomic(T value) : value(value) {}

    T load(std::memory_order = std::memory_order_seq_cst) const
    {
        point();
        return value;
    }
    void store(T next, std::memory_order = std::memory_order_seq_cst)
    {
        point();
        value = next;
    }
    bool compare_exchange_strong(T& expected, T desired,
                                 std::memory_order = std::memory_order_seq_cst,
                                 std::memory_order = std::memory_order_seq_cst)
    {
        point();
        if (value != expected)
        {
            expected = value;
            return false;
        }
        value = desired;
        return true;
    }
    bool compare_exchange_weak(T& expected, T desired,
                               std::memory_order success = std::memory_order_seq_cst,
                               std::memory_order failure = std::memory_order_seq_cst)
    {
        return compare_exchange_strong(expected, desired, success, failure);
    }
    T fetch_add(T add, std::memory_order = std::memory_order_seq_cst)
    {
        point();
        const T old = value;
        value += add;
        return old;
    }

private:
    static void point()
    {
        if (Explorer::running)
            Explorer::running->point();
    }
    T value{};
};

using HostValues = BasicHostValues<ScheduledAtomic>;
using Loaded = HostValues::Loaded;

//------------------------------------------------------------------------
// The effect: a processor that takes loads in before it reads its changes, and a controller.
//------------------------------------------------------------------------

// Two parameters and, with programs, the program's slot.
constexpr size_t kLevel = 0;  // set by a state and by the preset
constexpr size_t kBypass = 1; // set by a state only
constexpr size_t kProgram = 2;
constexpr size_t kMaxSlots = 3;
constexpr int kMaxLoads = 8;

class ModelEffect : public LoadSource
{
public:
    ModelEffect(size_t slots, const float (&initial)[kMaxSlots]) : slots(slots)
    {
        for (size_t s = 0; s < kMaxSlots; ++s)
            controller[s] = processor[s] = snapshot[s] = initial[s];
    }

    bool countsLoads() override { return true; }
    uint64_t loadsHandedOver() override { return handedOver.load(); }
    uint64_t loadsTakenIn() override { return takenIn; }
    uint64_t lastLoadOf(size_t slot) override { return lastLoad[slot]; }
    float controllerValue(size_t slot) override { return controller[slot]; }

    //---The host thread
    // The controller and the processor take `values` where `sets` says, the processor with its
    // next block, or at once while inactive.
    void load(const float (&values)[kMaxSlots], const bool (&sets)[kMaxSlots])
    {
        const int count = ++published;
        Batch& batch = batches[count];
        for (size_t s = 0; s < slots; ++s)
        {
            batch.sets[s] = sets[s];
            batch.values[s] = values[s];
            if (!sets[s])
                continue;
            controller[s] = values[s];
            lastLoad[s] = static_cast<uint64_t>(count);
        }
        handedOver.store(static_cast<uint64_t>(count)); // counted before it can be taken in
        mailbox.store(count);
        if (!active)
            drain();
    }
    // The state a chunk holds for the slot: the snapshot, with what the processor has not taken
    // in yet laid over it.
    float stateValue(size_t slot)
    {
        const int shown = snapshotTaken.load();
        for (int count = published; count > shown; --count)
            if (batches[count].sets[slot])
                return batches[count].values[slot];
        return snapshot[slot];
    }

    //---The audio thread
    void process(IParameterChanges* changes)
    {
        drain();
        for (int32 q = 0; q < changes->getParameterCount(); ++q)
        {
            IParamValueQueue* queue = changes->getParameterData(q);
            int32 offset = 0;
            ParamValue value = 0.0;
            if (!queue || queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk)
                continue;
            apply(queue->getParameterId() - kFirstId, static_cast<float>(value));
        }
        for (size_t s = 0; s < slots; ++s)
            snapshot[s] = processor[s];
        snapshotTaken.store(static_cast<int>(takenIn));
    }

    static constexpr ParamID kFirstId = 100;
    const size_t slots;
    bool active = true;
    float controller[kMaxSlots] = {};
    float processor[kMaxSlots] = {};
    std::vector<std::pair<size_t, float>> applied; // in the order the processor took them

private:
    struct Batch
    {
        bool sets[kMaxSlots] = {};
        float values[kMaxSlots] = {};
    };
    void drain()
    {
        const int last = mailbox.load();
        for (auto count = static_cast<int>(takenIn) + 1; count <= last; ++count)
            for (size_t s = 0; s < slots; ++s)
                if (batches[count].sets[s])
                    apply(s, batches[count].values[s]);
        takenIn = static_cast<uint64_t>(last);
    }
    void apply(size_t slot, float value)
    {
        processor[slot] = value;
        applied.emplace_back(slot, value);
    }

    Batch batches[kMaxLoads + 1];
    int published = 0; // the host thread's
    uint64_t lastLoad[kMaxSlots] = {};
    ScheduledAtomic<uint64_t> handedOver{0};
    ScheduledAtomic<int> mailbox{0};
    uint64_t takenIn = 0; // the audio thread's, or the host thread's while inactive
    float snapshot[kMaxSlots] = {};
    ScheduledAtomic<int> snapshotTaken{0};
};

//------------------------------------------------------------------------
// Scenarios
//------------------------------------------------------------------------

struct Op
{
    enum Kind
    {
        kSet,     // setParameter or an edit: `slot` to `value`
        kRestore, // effSetChunk of a state the effect takes
        kRefusedRestore,
        kProgram, // effSetProgram, or a preset from the editor's menu: the same hand-over
        kResume,  // effMainsChanged 1: the values set while suspended taken in
        kChunk,   // effGetChunk
    };
    Kind kind;
    size_t slot = 0;
    float value = 0.0f;
};

Op set(size_t slot, float value)
{
    return {Op::kSet, slot, value};
}
const Op kRestore{Op::kRestore};
const Op kRefusedRestore{Op::kRefusedRestore};
const Op kProgramLoad{Op::kProgram};
const Op kResume{Op::kResume};
const Op kChunk{Op::kChunk};

struct Scenario
{
    const char* name;
    std::vector<Op> before; // run before the threads start
    std::vector<Op> host;   // a host thread's calls that take the state lock, and sets
    std::vector<Op> setter; // another host thread's sets
    int slices = 2;         // the audio thread's
    bool suspended = false; // blocks answer silence until the host resumes the effect
    bool programs = false;
    int bound = 3;
};

// For the test's listing.
void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

constexpr float kInitial[kMaxSlots] = {0.05f, 0.06f, 0.0f};
constexpr float kState[kMaxSlots] = {0.30f, 0.31f, 0.0f};
constexpr float kPreset[kMaxSlots] = {0.60f, 0.0f, 0.9f};
constexpr bool kStateSets[kMaxSlots] = {true, true, false};
constexpr bool kPresetSets[kMaxSlots] = {true, false, false};

// One run of a scenario along one schedule: the bridge's calls as it makes them, and what they
// wrote, when, for the checks.
class Run
{
public:
    Run(const Scenario& scenario, Explorer& explorer)
        : scenario(scenario)
        , explorer(explorer)
        , effect(scenario.programs ? 3 : 2, kInitial)
        , values(idsOf(effect.slots), scenario.programs ? kProgram : HostValues::kNoSlot, effect)
    {
        for (size_t s = 0; s < effect.slots; ++s)
        {
            values.settle(s, kInitial[s]);
            writes[s].push_back({kInitial[s], 0, 0});
        }
        effect.active = !scenario.suspended;
        gateOpen.store(!scenario.suspended);
    }

    std::string explore()
    {
        for (const Op& op : scenario.before)
            call(op);
        std::vector<std::function<void()>> threads;
        for (const std::vector<Op>* calls : {&scenario.host, &scenario.setter})
            if (!calls->empty())
                threads.push_back(
                    [this, calls]
                    {
                        for (const Op& op : *calls)
                            call(op);
                    });
        threads.push_back(
            [this]
            {
                for (int slice = 0; slice < scenario.slices; ++slice)
                    runSlice();
            });
        explorer.run(std::move(threads));
        // Every thread has returned: the slices that follow take in what is pending.
        for (int slice = 0; slice < 2; ++slice)
            runSlice();
        return check();
    }

private:
    struct Write
    {
        float value;
        uint64_t start, end;
    };
    struct Chunk
    {
        float values[kMaxSlots];
        uint64_t start, end;
    };

    static std::vector<ParamID> idsOf(size_t slots)
    {
        std::vector<ParamID> ids;
        for (size_t s = 0; s < slots; ++s)
            ids.push_back(ModelEffect::kFirstId + static_cast<ParamID>(s));
        return ids;
    }

    void call(const Op& op)
    {
        const uint64_t start = explorer.now();
        switch (op.kind)
        {
            case Op::kSet:
                values.set(op.slot, op.value);
                record(op.slot, op.value, start);
                break;
            case Op::kRestore:
            case Op::kRefusedRestore:
                // As Vst2Wrapper::setChunk.
                values.beginLoad();
                if (op.kind == Op::kRefusedRestore)
                {
                    values.endLoad(Loaded::kNothing);
                    break;
                }
                effect.load(kState, kStateSets);
                values.endLoad(Loaded::kState);
                for (size_t s = 0; s < effect.slots; ++s)
                    if (kStateSets[s])
                        record(s, kState[s], start);
                break;
            case Op::kProgram:
                // As Vst2Wrapper::setProgram; the editor's menu ends the load in onRestart
                // and sets the program with its edit after it, the same calls.
                values.beginLoad();
                effect.controller[kProgram] = kPreset[kProgram];
                effect.load(kPreset, kPresetSets);
                values.endLoad(Loaded::kPreset);
                values.set(kProgram, kPreset[kProgram]);
                record(kLevel, kPreset[kLevel], start);
                record(kProgram, kPreset[kProgram], start);
                break;
            case Op::kResume:
                // As Vst2Wrapper::resume with takeInPendingValues.
                if (values.gather(gathered) > 0)
                {
                    float taken[kMaxSlots] = {};
                    bool sets[kMaxSlots] = {};
                    for (int32 q = 0; q < gathered.getParameterCount(); ++q)
                    {
                        IParamValueQueue* queue = gathered.getParameterData(q);
                        const size_t slot = queue->getParameterId() - ModelEffect::kFirstId;
                        int32 offset = 0;
                        ParamValue value = 0.0;
                        queue->getPoint(0, offset, value);
                        sets[slot] = kStateSets[slot];
                        taken[slot] = static_cast<float>(value);
                    }
                    effect.load(taken, sets);
                    values.takenIn([](ParamID id)
                                   { return kStateSets[id - ModelEffect::kFirstId]; });
                    values.endLoad(Loaded::kNothing);
                }
                effect.active = true;
                gateOpen.store(true);
                break;
            case Op::kChunk:
            {
                // As Vst2Wrapper::getChunk: the state with the pending values laid over it.
                Chunk chunk{};
                values.gather(gathered);
                for (size_t s = 0; s < effect.slots; ++s)
                    chunk.values[s] = effect.stateValue(s);
                for (int32 q = 0; q < gathered.getParameterCount(); ++q)
                {
                    IParamValueQueue* queue = gathered.getParameterData(q);
                    int32 offset = 0;
                    ParamValue value = 0.0;
                    queue->getPoint(0, offset, value);
                    chunk.values[queue->getParameterId() - ModelEffect::kFirstId] =
                        static_cast<float>(value);
                }
                chunk.start = start;
                chunk.end = explorer.now();
                chunks.push_back(chunk);
                break;
            }
        }
    }
    void record(size_t slot, float value, uint64_t start)
    {
        writes[slot].push_back({value, start, explorer.now()});
    }

    // As Vst2Wrapper::processSlice inside the gate.
    void runSlice()
    {
        if (!gateOpen.load())
            return; // answers silence
        values.collect();
        effect.process(values.changes(nullptr));
        values.finish(true);
    }

    const Write* writeOf(size_t slot, float value) const
    {
        for (const Write& write : writes[slot])
            if (write.value == value)
                return &write;
        return nullptr;
    }

    // (a) the host reads what the processor plays; (b) the final value is the last of some
    // order of the calls that keeps the order they returned in; (c) no value reaches the
    // processor after one set after it; (d) a chunk holds, for each value, one it may hold.
    std::string check() const
    {
        std::ostringstream failure;
        const size_t parameters = scenario.programs ? effect.slots - 1 : effect.slots;
        for (size_t s = 0; s < parameters; ++s)
        {
            const float played = effect.processor[s];
            if (values.value(s) != played)
                failure << "slot " << s << ": the host reads " << values.value(s)
                        << ", the processor plays " << played << "; ";
            const Write* last = writeOf(s, played);
            bool superseded = !last;
            for (const Write& other : writes[s])
                superseded = superseded || (last && other.start > last->end);
            if (superseded)
                failure << "slot " << s << ": ends at " << played
                        << ", which a call after it superseded; ";
        }
        for (size_t s = 0; s < effect.slots; ++s)
        {
            const Write* newest = nullptr;
            for (const auto& [slot, value] : effect.applied)
            {
                if (slot != s)
                    continue;
                const Write* write = writeOf(s, value);
                if (!write)
                {
                    failure << "slot " << s << ": the processor took " << value
                            << ", which nothing set; ";
                    break;
                }
                if (newest && write->end < newest->start)
                    failure << "slot " << s << ": the processor took " << value << " after "
                            << newest->value << ", set after it; ";
                if (!newest || write->start > newest->start)
                    newest = write;
            }
        }
        for (const Chunk& chunk : chunks)
            for (size_t s = 0; s < parameters; ++s)
            {
                const Write* held = writeOf(s, chunk.values[s]);
                bool possible = held && held->start < chunk.end;
                for (const Write& other : writes[s])
                    possible =
                        possible && !(held && other.start > held->end && other.end < chunk.start);
                if (!possible)
                    failure << "slot " << s << ": a chunk holds " << chunk.values[s]
                            << ", which it may not; ";
            }
        if (!failure.str().empty())
        {
            failure << "applied:";
            for (const auto& [slot, value] : effect.applied)
                failure << " " << slot << "=" << value;
            failure << "; writes:";
            for (size_t s = 0; s < effect.slots; ++s)
                for (const Write& write : writes[s])
                    failure << " " << s << "=" << write.value << "@" << write.start << "-"
                            << write.end;
            failure << " ";
        }
        return failure.str();
    }

    const Scenario& scenario;
    Explorer& explorer;
    ModelEffect effect;
    HostValues values;
    ScheduledAtomic<bool> gateOpen{true};
    Tarnwick::Hosting::ParameterChanges gathered{kMaxSlots, 1};
    std::vector<Write> writes[kMaxSlots];
    std::vector<Chunk> chunks;
};

struct Outcome
{
    int schedules = 0;
    int failing = 0;
    std::string first;
};

Outcome explore(const Scenario& scenario)
{
    Explorer explorer(scenario.bound);
    Outcome outcome;
    do
    {
        Run run(scenario, explorer);
        const std::string failure = run.explore();
        ++outcome.schedules;
        if (failure.empty())
            continue;
        if (outcome.failing++ == 0)
            outcome.first = failure + "(schedule " + explorer.schedule() + ")";
    } while (explorer.next());
    return outcome;
}

const Scenario kScenarios[] = {
    {"AValueSetARestoreAndSlices", {}, {set(kLevel, 0.11f), kRestore}, {set(kLevel, 0.12f)}},
    {"ARestoreThenAValueSet", {}, {kRestore, set(kLevel, 0.13f)}, {set(kBypass, 0.14f)}},
    {"TwoSettersAndAChunk", {}, {set(kLevel, 0.15f), kChunk}, {set(kLevel, 0.16f)}},
    {"ARefusedAndAnAcceptedRestore",
     {set(kBypass, 0.17f)},
     {kRefusedRestore, kRestore},
     {set(kLevel, 0.18f)}},
    {"AProgramLoad",
     {set(kLevel, 0.19f)},
     {kProgramLoad},
     {set(kLevel, 0.20f), set(kBypass, 0.21f)},
     2,
     false,
     true},
    {"AResumeTakingValuesIn",
     {set(kLevel, 0.22f), set(kBypass, 0.23f)},
     {kResume},
     {set(kLevel, 0.24f)},
     2,
     true},
    {"AChunkTakenAfterARestore", {}, {kRestore, kChunk}, {set(kLevel, 0.25f)}},
    {"AChunkTakenAfterAProgramLoad",
     {},
     {kProgramLoad, kChunk},
     {set(kLevel, 0.26f)},
     2,
     false,
     true},
};

class HostValuesInterleavings : public ::testing::TestWithParam<Scenario>
{
};

// Every schedule of the scenario up to its bound of preemptions keeps the rule.
TEST_P(HostValuesInterleavings, EveryScheduleKeepsTheHandOverRule)
{
    const Scenario& scenario = GetParam();
    const Outcome outcome = explore(scenario);
    std::cout << "[          ] " << outcome.schedules << " schedules up to " << scenario.bound
              << " preemptions\n";
    EXPECT_EQ(outcome.failing, 0) << outcome.first;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, HostValuesInterleavings, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info)
                         { return std::string(info.param.name); });

} // namespace

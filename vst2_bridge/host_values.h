// The values a VST 2.4 host and the editor set, on their way to the processor.
#pragma once

#include "vst3_hosting/parameter_changes.h"

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Tarnwick
{
namespace Vst2
{

// The hand-over rule, the one place it is kept:
//
// A load is what the effect takes in as a whole and hands its audio thread in one piece: a
// restored state, a preset (chosen by the host or in the editor), the values a resume takes in.
// Loads are counted, and every value carries the count in force when it was set. A slice hands
// the processor, value by value as it reads them, the pending values of the count in force, and
// none while a load is under way: from the moment the effect hands it to its audio thread until
// that thread has taken it in and the load has ended here.
//
// A load ends here before the call that made it returns: where it set the parameter (a restore
// also sets the program), the load's value, as the controller has it, supersedes every value set
// until then and is not pending; elsewhere a value set before it stays pending, with its count. A
// value stays pending, and a chunk holds it, until the processor has taken it in and nothing has
// set its parameter since (compare-and-swap on its word); one the processor did not take in goes
// with the next slice.
//
// So, however the host's threads and the audio thread interleave: a value set before a load
// returns never outlives it where the load sets its parameter; one set after it returns is never
// lost; no value reaches the processor after a newer one; and once the slices have run, value()
// answers what the processor plays. A refused restore loads nothing.
//
// An effect that does not count its loads gets them counted here, from beginLoad() to endLoad():
// then the rule holds only as far as the effect takes a state in before its restore returns.
//
// Threads: set() and value() from any thread; the slice (collect, changes, finish) and report()
// on the audio thread, lock-free and allocation-free; loads, gather() and takenIn() on host
// threads one at a time (the bridge's state lock).

// What the hand-over asks of the effect.
class LoadSource
{
public:
    // Whether the effect counts the loads it hands its audio thread (the next two); asked once.
    virtual bool countsLoads() = 0;
    // Any thread: the loads handed to the audio thread, each counted before that thread can take
    // it in.
    virtual uint64_t loadsHandedOver() = 0;
    // The audio thread, inside a process call: the loads it has taken in.
    virtual uint64_t loadsTakenIn() = 0;
    // Host threads: the count of the last load that set the slot's parameter; 0 for none.
    virtual uint64_t lastLoadOf(size_t slot) = 0;
    // Host threads: the slot's value as the controller has it.
    virtual float controllerValue(size_t slot) = 0;

protected:
    ~LoadSource() = default;
};

// `Atomic` is std::atomic, or a type with its interface (the interleaving test's).
template <template <typename> class Atomic>
class BasicHostValues
{
public:
    static constexpr size_t kNoSlot = ~size_t{0};

    // One slot per parameter ID, in order; `programSlot` is the program's, if any.
    BasicHostValues(const std::vector<Steinberg::Vst::ParamID>& ids, size_t programSlot,
                    LoadSource& source);

    Steinberg::Vst::ParamID idAt(size_t slot) const { return ids[slot]; }

    //---Any thread
    // A new value, pending, of the load count in force.
    void set(size_t slot, float value);
    float value(size_t slot) const;

    //---Host threads, one at a time
    // The controller's value, before any other thread uses the values.
    void settle(size_t slot, float value);
    // Before a load the bridge makes (counted here when the effect does not count them).
    void beginLoad();
    enum class Loaded
    {
        kNothing, // a refused restore, the values a resume took in, or a load unaccounted for
        kState,   // an accepted restore: the state's parameters and the program
        kPreset,  // a preset: the parameters it set
    };
    // Ends every load handed over since the last end (none: nothing to do).
    void endLoad(Loaded loaded);
    // A load has been handed over that endLoad() has not ended.
    bool loadUnended();
    // The pending values of the count in force, into `into` (one point each at offset 0); how
    // many.
    int32_t gather(Hosting::ParameterChanges& into);
    // After gather(), with no slice running: those of the gathered values `held` tells the
    // processor has taken in, unless set again since.
    template <typename Held>
    void takenIn(Held&& held)
    {
        for (int32_t k = 0; k < gatheredCount; ++k)
            if (held(ids[gathered[k].slot]))
                clearPending(gathered[k]);
    }

    //---The audio thread
    // A value the processor reported; not while a host value is pending there.
    void report(size_t slot, float value);
    // The slice's pending values, for changes() to hand over.
    void collect();
    // What the processor reads for the slice: the values collected that the rule hands over,
    // then `blockChanges` (the block's own, MIDI controllers: never held back).
    Steinberg::Vst::IParameterChanges* changes(Steinberg::Vst::IParameterChanges* blockChanges);
    // After the process call: `taken` when the processor took the slice's changes in.
    void finish(bool taken);

private:
    // A slot's word: the value's bits, then the load count's low 31 bits and the pending bit.
    static constexpr uint64_t kPending = 1;
    static constexpr uint64_t kCountMask = 0xFFFFFFFEu;
    static uint64_t countBits(uint64_t count) { return (count << 1) & kCountMask; }
    static uint64_t pack(float value, uint64_t count, bool pending);
    static float valueOf(uint64_t word);

    // The loads handed to the audio thread, and those it has taken in.
    uint64_t handedOver();
    uint64_t takenInHere();

    struct Taken
    {
        size_t slot;
        uint64_t word;
    };
    void clearPending(const Taken& taken);
    // Whether the loads since `since` set the slot, and its value then.
    bool loadSets(Loaded loaded, size_t slot, uint64_t since, uint64_t word, float& value);
    // Whether the rule hands the collected value over now: of the count in force, no load under
    // way, and still its parameter's value.
    bool handsOver(const Taken& taken);
    // The first read of the slice's changes decides which values it offers; each read of one
    // asks the rule again, and the last answer counts.
    void decide();

    // The processor's view of the slice.
    class SliceChanges : public Steinberg::Vst::IParameterChanges
    {
    public:
        explicit SliceChanges(BasicHostValues& values) : values(values) {}
        Steinberg::int32 PLUGIN_API getParameterCount() override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 i) override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API
        addParameterData(const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override;
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid,
                                                     void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::Vst::IParameterChanges* block = nullptr;

    private:
        BasicHostValues& values;
    };

    std::vector<Steinberg::Vst::ParamID> ids;
    size_t programSlot;
    LoadSource& source;
    const bool counted; // the effect counts its loads
    std::unique_ptr<Atomic<uint64_t>[]> words;
    Atomic<uint64_t> begun{0}; // the loads begun here, when the effect does not count them
    Atomic<uint64_t> ended{0}; // the count the last endLoad() ended

    // The audio thread's slice.
    Hosting::ParameterChanges collected; // queue k holds slice[k]
    std::vector<Taken> slice;
    std::vector<uint8_t> handedOverTo;     // by queue: the processor read it
    std::vector<Steinberg::int32> offered; // queue indexes, in the order offered
    int32_t collectedCount = 0;
    int32_t offeredCount = 0;
    bool decided = false;
    SliceChanges sliceChanges{*this};

    // The host threads' gather.
    std::vector<Taken> gathered;
    int32_t gatheredCount = 0;
};

using HostValues = BasicHostValues<std::atomic>;

//------------------------------------------------------------------------

template <template <typename> class Atomic>
BasicHostValues<Atomic>::BasicHostValues(const std::vector<Steinberg::Vst::ParamID>& ids,
                                         size_t programSlot, LoadSource& source)
    : ids(ids)
    , programSlot(programSlot)
    , source(source)
    , counted(source.countsLoads())
    , words(new Atomic<uint64_t>[ids.size()])
    , collected(static_cast<Steinberg::int32>(ids.size()), 1)
    , slice(ids.size())
    , handedOverTo(ids.size())
    , offered(ids.size())
    , gathered(ids.size())
{
    const uint64_t count = handedOver();
    ended.store(count, std::memory_order_relaxed);
    for (size_t i = 0; i < ids.size(); ++i)
        words[i].store(pack(0.0f, count, false), std::memory_order_relaxed);
}

template <template <typename> class Atomic>
uint64_t BasicHostValues<Atomic>::pack(float value, uint64_t count, bool pending)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (static_cast<uint64_t>(bits) << 32) | countBits(count) | (pending ? kPending : 0);
}

template <template <typename> class Atomic>
float BasicHostValues<Atomic>::valueOf(uint64_t word)
{
    const auto bits = static_cast<uint32_t>(word >> 32);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <template <typename> class Atomic>
uint64_t BasicHostValues<Atomic>::handedOver()
{
    return counted ? source.loadsHandedOver() : begun.load(std::memory_order_seq_cst);
}

template <template <typename> class Atomic>
uint64_t BasicHostValues<Atomic>::takenInHere()
{
    return counted ? source.loadsTakenIn() : ended.load(std::memory_order_acquire);
}

template <template <typename> class Atomic>
void BasicHostValues<Atomic>::set(size_t slot, float value)
{
    // The count is read after the word: a load that ends later has rewritten the word, and the
    // exchange fails and reads both again.
    uint64_t word = words[slot].load(std::memory_order_acquire);
    while (!words[slot].compare_exchange_weak(word, pack(value, handedOver(), true),
                                              std::memory_order_acq_rel, std::memory_order_acquire))
    {
    }
}

template <template <typename> class Atomic>
float BasicHostValues<Atomic>::value(size_t slot) const
{
    return valueOf(words[slot].load(std::memory_order_acquire));
}

template <template <typename> class Atomic>
void BasicHostValues<Atomic>::settle(size_t slot, float value)
{
    words[slot].store(pack(value, handedOver(), false), std::memory_order_release);
}

template <template <typename> class Atomic>
void BasicHostValues<Atomic>::beginLoad()
{
    // Before the effect takes the load: no slice hands anything over until it has ended.
    if (!counted)
        begun.fetch_add(1, std::memory_order_seq_cst);
}

template <template <typename> class Atomic>
bool BasicHostValues<Atomic>::loadSets(Loaded loaded, size_t slot, uint64_t since, uint64_t word,
                                       float& value)
{
    switch (loaded)
    {
        case Loaded::kNothing:
            return false;
        case Loaded::kState:
            if (slot != programSlot && counted && source.lastLoadOf(slot) <= since)
                return false;
            value = source.controllerValue(slot);
            return true;
        case Loaded::kPreset:
            if (slot == programSlot)
                return false; // chosen by the caller once the preset has loaded
            value = source.controllerValue(slot);
            // Without the effect's count: the preset set what it moved away from the value set.
            return counted ? source.lastLoadOf(slot) > since : value != valueOf(word);
    }
    return false;
}

template <template <typename> class Atomic>
void BasicHostValues<Atomic>::endLoad(Loaded loaded)
{
    const uint64_t count = handedOver();
    const uint64_t since = ended.load(std::memory_order_relaxed);
    if (count == since)
        return;
    // No slice hands a value over until the end is stored: each word is rewritten before any of
    // its values can reach the processor.
    for (size_t slot = 0; slot < ids.size(); ++slot)
    {
        uint64_t word = words[slot].load(std::memory_order_acquire);
        for (;;)
        {
            float value = 0.0f;
            const bool sets = loadSets(loaded, slot, since, word, value);
            if (!sets && (word & kCountMask) == countBits(count))
                break; // set since the load was handed over, where it sets nothing
            const uint64_t next =
                sets ? pack(value, count, false) : (word & ~kCountMask) | countBits(count);
            if (words[slot].compare_exchange_strong(word, next, std::memory_order_acq_rel,
                                                    std::memory_order_acquire))
                break;
        }
    }
    ended.store(count, std::memory_order_seq_cst);
}

template <template <typename> class Atomic>
bool BasicHostValues<Atomic>::loadUnended()
{
    return handedOver() != ended.load(std::memory_order_relaxed);
}

template <template <typename> class Atomic>
int32_t BasicHostValues<Atomic>::gather(Hosting::ParameterChanges& into)
{
    into.clear();
    gatheredCount = 0;
    const uint64_t count = countBits(handedOver());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const uint64_t word = words[i].load(std::memory_order_acquire);
        if (!(word & kPending) || (word & kCountMask) != count)
            continue;
        into.add(ids[i], 0, valueOf(word));
        gathered[static_cast<size_t>(gatheredCount++)] = {i, word};
    }
    return gatheredCount;
}

template <template <typename> class Atomic>
void BasicHostValues<Atomic>::clearPending(const Taken& taken)
{
    // Only the value taken in: one set since stays pending.
    uint64_t expected = taken.word;
    words[taken.slot].compare_exchange_strong(expected, taken.word & ~kPending,
                                              std::memory_order_acq_rel, std::memory_order_relaxed);
}

template <template <typename> class Atomic>
void BasicHostValues<Atomic>::report(size_t slot, float value)
{
    uint64_t word = words[slot].load(std::memory_order_relaxed);
    while (!(word & kPending) &&
           !words[slot].compare_exchange_weak(word, pack(value, 0, false) | (word & kCountMask),
                                              std::memory_order_release, std::memory_order_relaxed))
    {
    }
}

template <template <typename> class Atomic>
void BasicHostValues<Atomic>::collect()
{
    collected.clear();
    collectedCount = 0;
    offeredCount = 0;
    decided = false;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const uint64_t word = words[i].load(std::memory_order_acquire);
        if (!(word & kPending))
            continue;
        collected.add(ids[i], 0, valueOf(word));
        slice[static_cast<size_t>(collectedCount)] = {i, word};
        handedOverTo[static_cast<size_t>(collectedCount++)] = false;
    }
}

template <template <typename> class Atomic>
bool BasicHostValues<Atomic>::handsOver(const Taken& taken)
{
    // The count is read after the processor has taken in what it takes at this read (it takes
    // loads in before it reads its changes): a load it took reads as handed over, and supersedes
    // older values. The word is read after the end: a value the end superseded reads as changed.
    const uint64_t count = handedOver();
    return (taken.word & kCountMask) == countBits(count) && takenInHere() == count &&
           ended.load(std::memory_order_seq_cst) == count &&
           words[taken.slot].load(std::memory_order_seq_cst) == taken.word;
}

template <template <typename> class Atomic>
void BasicHostValues<Atomic>::decide()
{
    decided = true;
    // A value of an older count never goes; whether a load is under way, each read tells.
    const uint64_t count = countBits(handedOver());
    for (int32_t k = 0; k < collectedCount; ++k)
        if ((slice[static_cast<size_t>(k)].word & kCountMask) == count)
            offered[static_cast<size_t>(offeredCount++)] = k;
}

template <template <typename> class Atomic>
Steinberg::Vst::IParameterChanges*
BasicHostValues<Atomic>::changes(Steinberg::Vst::IParameterChanges* blockChanges)
{
    sliceChanges.block = blockChanges;
    return &sliceChanges;
}

template <template <typename> class Atomic>
void BasicHostValues<Atomic>::finish(bool taken)
{
    // Taken in: no longer pending unless set since. The rest goes again, or gives way to a load.
    for (int32_t k = 0; taken && k < collectedCount; ++k)
        if (handedOverTo[static_cast<size_t>(k)])
            clearPending(slice[static_cast<size_t>(k)]);
    collectedCount = 0;
    offeredCount = 0;
    decided = false;
}

template <template <typename> class Atomic>
Steinberg::int32 PLUGIN_API BasicHostValues<Atomic>::SliceChanges::getParameterCount()
{
    if (!values.decided)
        values.decide();
    return values.offeredCount + (block ? block->getParameterCount() : 0);
}

template <template <typename> class Atomic>
Steinberg::Vst::IParamValueQueue* PLUGIN_API
BasicHostValues<Atomic>::SliceChanges::getParameterData(Steinberg::int32 i)
{
    if (!values.decided)
        values.decide();
    if (i < 0)
        return nullptr;
    if (i < values.offeredCount)
    {
        const auto k = static_cast<size_t>(values.offered[static_cast<size_t>(i)]);
        const bool now = values.handsOver(values.slice[k]);
        values.handedOverTo[k] = now;
        return now ? values.collected.getParameterData(static_cast<Steinberg::int32>(k)) : nullptr;
    }
    return block ? block->getParameterData(i - values.offeredCount) : nullptr;
}

template <template <typename> class Atomic>
Steinberg::Vst::IParamValueQueue* PLUGIN_API
BasicHostValues<Atomic>::SliceChanges::addParameterData(const Steinberg::Vst::ParamID&,
                                                        Steinberg::int32& index)
{
    index = 0; // the host's changes: not the processor's to add to
    return nullptr;
}

template <template <typename> class Atomic>
Steinberg::tresult PLUGIN_API
BasicHostValues<Atomic>::SliceChanges::queryInterface(const Steinberg::TUID iid, void** obj)
{
    using Steinberg::FUnknown;
    using Steinberg::Vst::IParameterChanges;
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IParameterChanges)
    QUERY_INTERFACE(iid, obj, IParameterChanges::iid, IParameterChanges)
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

extern template class BasicHostValues<std::atomic>;

} // namespace Vst2
} // namespace Tarnwick

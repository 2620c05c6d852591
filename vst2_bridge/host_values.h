// The values a VST 2.4 host and the editor set, on their way to the processor.
#pragma once

#include "vst3_hosting/parameter_changes.h"

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tarnwick
{
namespace Vst2
{

// The hand-over rule, the one place it is kept:
//
// Every value carries the restore generation in force when it was set. A restore starts a new
// generation when it ends with its state accepted; while it is under way, values keep the old
// one. A slice hands the processor, value by value, those of the generation in force when the
// processor reads them: an older value is dropped, and none is handed over while a restore is
// under way. A value stays pending until the processor has taken it in and nothing has set its
// parameter since; one the processor did not take in (a restore was under way, or it took no
// changes) goes with the next slice. A chunk lays the pending values of the current generation
// over the state.
//
// So a value set after a restore returns is never lost, and one set before it returns never
// outlives it, however the host's threads and the audio thread interleave. A refused restore
// starts no generation: what it held back goes with the next slice.
//
// Threads: set() and value() from any thread; the slice (collect, changes, finish) and report()
// on the audio thread, lock-free and allocation-free; restores, refresh() and gather() on host
// threads one at a time (the bridge's state lock).
class HostValues
{
public:
    // One slot per parameter ID, in order.
    explicit HostValues(const std::vector<Steinberg::Vst::ParamID>& ids);

    size_t size() const { return ids.size(); }
    Steinberg::Vst::ParamID idAt(size_t slot) const { return ids[slot]; }

    //---Any thread
    // A new value, pending, of the generation in force.
    void set(size_t slot, float value);
    float value(size_t slot) const;

    //---Host threads, one at a time
    void beginRestore();
    // `accepted`: the effect took the restore's state in, and every value set before supersedes.
    void endRestore(bool accepted);
    // A value the controller holds now; a pending value of the current generation stays, unless
    // `supersedes` and the controller holds another (a preset the controller loaded over it).
    void refresh(size_t slot, float value, bool supersedes = false);
    // The pending values of the current generation, into `into` (one point each at offset 0);
    // how many.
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
    // A slot's word: the value's bits, then the generation and the pending bit.
    static constexpr uint64_t kPending = 1;
    // The epoch: the generation, and the restoring bit in the pending bit's place.
    static constexpr uint32_t kRestoring = 1;
    static constexpr uint32_t kGenerationMask = ~kRestoring;
    static uint64_t pack(float value, uint32_t generation, bool pending);
    static float valueOf(uint64_t word);
    static uint32_t generationOf(uint64_t word) { return static_cast<uint32_t>(word) & ~1u; }

    struct Taken
    {
        size_t slot;
        uint64_t word;
    };
    void clearPending(const Taken& taken);
    // The first read of the slice's changes decides which values it offers: those of the
    // generation in force, in a fixed order for the slice.
    void decide();
    // The i-th offered value's queue, when the rule hands it over at this read; else null.
    Steinberg::Vst::IParamValueQueue* offer(int32_t i);

    // The processor's view of the slice.
    class SliceChanges : public Steinberg::Vst::IParameterChanges
    {
    public:
        explicit SliceChanges(HostValues& values) : values(values) {}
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
        HostValues& values;
    };

    std::vector<Steinberg::Vst::ParamID> ids;
    std::unique_ptr<std::atomic<uint64_t>[]> words;
    std::atomic<uint32_t> epoch{0};

    // The audio thread's slice.
    Hosting::ParameterChanges collected; // queue k holds slice[k]
    std::vector<Taken> slice;
    std::vector<uint8_t> handedOver;       // by queue: the processor's last read got it
    std::vector<Steinberg::int32> offered; // queue indexes, in the order offered
    int32_t collectedCount = 0;
    int32_t offeredCount = 0;
    bool decided = false;
    SliceChanges sliceChanges{*this};

    // The host threads' gather.
    std::vector<Taken> gathered;
    int32_t gatheredCount = 0;
};

} // namespace Vst2
} // namespace Tarnwick

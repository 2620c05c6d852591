#include "vst2_bridge/host_values.h"

#include <cstring>

namespace Tarnwick
{
namespace Vst2
{

using namespace Steinberg;
using namespace Steinberg::Vst;

HostValues::HostValues(const std::vector<ParamID>& ids)
    : ids(ids)
    , words(new std::atomic<uint64_t>[ids.size()])
    , collected(static_cast<int32>(ids.size()), 1)
    , slice(ids.size())
    , handedOver(ids.size())
    , offered(ids.size())
    , gathered(ids.size())
{
    for (size_t i = 0; i < ids.size(); ++i)
        words[i].store(pack(0.0f, 0, false), std::memory_order_relaxed);
}

uint64_t HostValues::pack(float value, uint32_t generation, bool pending)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (static_cast<uint64_t>(bits) << 32) | (generation & kGenerationMask) |
           (pending ? kPending : 0);
}

float HostValues::valueOf(uint64_t word)
{
    const auto bits = static_cast<uint32_t>(word >> 32);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void HostValues::set(size_t slot, float value)
{
    // The generation is read first: a restore that ends later supersedes the value.
    const uint32_t generation = epoch.load(std::memory_order_acquire) & kGenerationMask;
    words[slot].store(pack(value, generation, true), std::memory_order_release);
}

float HostValues::value(size_t slot) const
{
    return valueOf(words[slot].load(std::memory_order_acquire));
}

void HostValues::beginRestore()
{
    // Before the state goes to the processor: a slice that reads its changes after the processor
    // has the state sees the restore under way, and hands nothing over.
    epoch.fetch_or(kRestoring, std::memory_order_seq_cst);
}

void HostValues::endRestore(bool accepted)
{
    const uint32_t generation = epoch.load(std::memory_order_relaxed) & kGenerationMask;
    epoch.store(accepted ? generation + 2 : generation, std::memory_order_seq_cst);
}

void HostValues::refresh(size_t slot, float value, bool supersedes)
{
    const uint32_t generation = epoch.load(std::memory_order_acquire) & kGenerationMask;
    uint64_t word = words[slot].load(std::memory_order_acquire);
    for (;;)
    {
        const bool current = (word & kPending) && generationOf(word) == generation;
        if (current && (!supersedes || valueOf(word) == value))
            return;
        if (words[slot].compare_exchange_weak(word, pack(value, generation, false),
                                              std::memory_order_acq_rel, std::memory_order_acquire))
            return;
    }
}

int32_t HostValues::gather(Hosting::ParameterChanges& into)
{
    into.clear();
    gatheredCount = 0;
    const uint32_t generation = epoch.load(std::memory_order_acquire) & kGenerationMask;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const uint64_t word = words[i].load(std::memory_order_acquire);
        if (!(word & kPending) || generationOf(word) != generation)
            continue;
        into.add(ids[i], 0, valueOf(word));
        gathered[static_cast<size_t>(gatheredCount++)] = {i, word};
    }
    return gatheredCount;
}

void HostValues::clearPending(const Taken& taken)
{
    // Only the value taken in: one set since stays pending.
    uint64_t expected = taken.word;
    words[taken.slot].compare_exchange_strong(expected, taken.word & ~kPending,
                                              std::memory_order_acq_rel, std::memory_order_relaxed);
}

void HostValues::report(size_t slot, float value)
{
    uint64_t word = words[slot].load(std::memory_order_relaxed);
    while (!(word & kPending) &&
           !words[slot].compare_exchange_weak(word, pack(value, generationOf(word), false),
                                              std::memory_order_release, std::memory_order_relaxed))
    {
    }
}

void HostValues::collect()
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
        handedOver[static_cast<size_t>(collectedCount++)] = false;
    }
}

void HostValues::decide()
{
    decided = true;
    // Read after every value collected: none is of a later generation. An older one is never
    // offered; the others are checked again as the processor reads each.
    const uint32_t generation = epoch.load(std::memory_order_acquire) & kGenerationMask;
    for (int32_t k = 0; k < collectedCount; ++k)
        if (generationOf(slice[static_cast<size_t>(k)].word) == generation)
            offered[static_cast<size_t>(offeredCount++)] = k;
}

IParamValueQueue* HostValues::offer(int32_t i)
{
    const int32_t k = offered[static_cast<size_t>(i)];
    const uint32_t now = epoch.load(std::memory_order_acquire);
    // Handed over only while its generation is in force and no restore is under way; the last
    // answer counts.
    const bool current =
        generationOf(slice[static_cast<size_t>(k)].word) == (now & kGenerationMask) &&
        !(now & kRestoring);
    handedOver[static_cast<size_t>(k)] = current;
    return current ? collected.getParameterData(k) : nullptr;
}

IParameterChanges* HostValues::changes(IParameterChanges* blockChanges)
{
    sliceChanges.block = blockChanges;
    return &sliceChanges;
}

void HostValues::finish(bool taken)
{
    const uint32_t generation = epoch.load(std::memory_order_acquire) & kGenerationMask;
    for (int32_t k = 0; k < collectedCount; ++k)
    {
        const Taken& value = slice[static_cast<size_t>(k)];
        // Taken in, or superseded: either way no longer pending. The rest goes again.
        if ((taken && handedOver[static_cast<size_t>(k)]) || generationOf(value.word) != generation)
            clearPending(value);
    }
    collectedCount = 0;
    offeredCount = 0;
    decided = false;
}

int32 PLUGIN_API HostValues::SliceChanges::getParameterCount()
{
    if (!values.decided)
        values.decide();
    return values.offeredCount + (block ? block->getParameterCount() : 0);
}

IParamValueQueue* PLUGIN_API HostValues::SliceChanges::getParameterData(int32 i)
{
    if (!values.decided)
        values.decide();
    if (i < 0)
        return nullptr;
    if (i < values.offeredCount)
        return values.offer(i);
    return block ? block->getParameterData(i - values.offeredCount) : nullptr;
}

IParamValueQueue* PLUGIN_API HostValues::SliceChanges::addParameterData(const ParamID&,
                                                                        int32& index)
{
    index = 0; // the host's changes: not the processor's to add to
    return nullptr;
}

tresult PLUGIN_API HostValues::SliceChanges::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IParameterChanges)
    QUERY_INTERFACE(iid, obj, IParameterChanges::iid, IParameterChanges)
    *obj = nullptr;
    return kNoInterface;
}

} // namespace Vst2
} // namespace Tarnwick

#include "dsp/spectrum_ring_filter_cache.h"

SpectrumRingFilterCache::SpectrumRingFilterCache(int partitions)
    : stored_(size_t(partitions > 0 ? partitions : 0), kNone)
{
}

bool SpectrumRingFilterCache::reuse(int partition)
{
    if (partition < 0 || size_t(partition) >= stored_.size())
        return false;
    // A change while the block filled leaves it mixed: transform it, but trust it for nothing.
    const bool stable = fillVersion_ == version_;
    if (stable && stored_[size_t(partition)] == version_)
        return true;
    stored_[size_t(partition)] = stable ? version_ : kNone;
    return false;
}

void SpectrumRingFilterCache::forget()
{
    version_ = fillVersion_ = 0;
    for (uint64_t& stored : stored_)
        stored = kNone;
}

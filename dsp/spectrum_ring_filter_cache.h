#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Lets a partitioned convolution skip the transform of a filter partition whose spectrum its ring
// already holds: the filter only changes on control changes, so most blocks would transform the
// same taps again. Bit-exact: a reused spectrum is the one the same taps gave before.
//
// The owner calls invalidate() whenever the taps (or the partly filled filter block) change,
// beginBlock() before the first tap of a block is read, and reuse(p) when the block of partition
// p is complete: true means the spectrum stored for p is current, so the block need not be
// transformed and the ring keeps its filter bins during the next block.
class SpectrumRingFilterCache
{
public:
    explicit SpectrumRingFilterCache(int partitions);

    void invalidate() { ++version_; }
    // As constructed: no partition's spectrum is held.
    void forget();
    void beginBlock() { fillVersion_ = version_; }
    bool reuse(int partition);

private:
    static constexpr uint64_t kNone = ~uint64_t(0);

    uint64_t version_ = 0;
    uint64_t fillVersion_ = 0;
    // Per partition: the version whose spectrum the ring holds, or kNone.
    std::vector<uint64_t> stored_;
};

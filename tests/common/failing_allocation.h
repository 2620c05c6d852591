// Fails heap allocations on purpose, as an exhausted heap would: the first one of a chosen size
// that this thread makes while a FailingAllocation is alive, the n-th one of any size while a
// FailingNthAllocation is, or every one while a FailingEveryAllocation is. It replaces the global
// allocation functions: include it in exactly one source of an executable.
#pragma once

#include "replaced_allocation.h"

namespace
{

thread_local std::size_t tFailSize = 0; // 0: fail nothing
thread_local int tFailCountdown = 0;    // 0: fail nothing; else allocations left until one fails
thread_local bool tFailEvery = false;
thread_local bool tFailed = false;

struct FailingAllocation
{
    explicit FailingAllocation(std::size_t size) { tFailSize = size, tFailed = false; }
    ~FailingAllocation() { tFailSize = 0; }
    // Whether the allocation of that size was asked for, and failed.
    bool failed() const { return tFailed; }
};

// Counting from 1; a walk over n = 1, 2, ... until failed() is false fails every allocation of a
// call in turn.
struct FailingNthAllocation
{
    explicit FailingNthAllocation(int n) { tFailCountdown = n, tFailed = false; }
    ~FailingNthAllocation() { tFailCountdown = 0; }
    bool failed() const { return tFailed; }
};

struct FailingEveryAllocation
{
    FailingEveryAllocation() { tFailEvery = true, tFailed = false; }
    ~FailingEveryAllocation() { tFailEvery = false; }
    bool failed() const { return tFailed; }
};

} // namespace

void* replacedAllocate(std::size_t size)
{
    const bool failsBySize = tFailSize != 0 && size == tFailSize;
    const bool failsByCount = tFailCountdown != 0 && --tFailCountdown == 0;
    if (tFailEvery || failsBySize || failsByCount)
    {
        tFailSize = 0;
        tFailCountdown = 0;
        tFailed = true;
        throw std::bad_alloc();
    }
    return heapAllocate(size);
}

void replacedFree(void* p) noexcept
{
    std::free(p);
}

// Fails one heap allocation on purpose: the first one of a chosen size that this thread makes
// while a FailingAllocation is alive, as an exhausted heap would. It replaces the global
// allocation functions: include it in exactly one source of an executable.
#pragma once

#include "replaced_allocation.h"

namespace
{

thread_local std::size_t tFailSize = 0; // 0: fail nothing
thread_local bool tFailed = false;

struct FailingAllocation
{
    explicit FailingAllocation(std::size_t size) { tFailSize = size, tFailed = false; }
    ~FailingAllocation() { tFailSize = 0; }
    // Whether the allocation of that size was asked for, and failed.
    bool failed() const { return tFailed; }
};

} // namespace

void* replacedAllocate(std::size_t size)
{
    if (tFailSize != 0 && size == tFailSize)
    {
        tFailSize = 0;
        tFailed = true;
        throw std::bad_alloc();
    }
    return heapAllocate(size);
}

void replacedFree(void* p) noexcept
{
    std::free(p);
}

// Counts heap allocations and frees made by this thread while an AllocationCounter is alive.
// It replaces the global allocation functions: include it in exactly one source of an executable.
#pragma once

#include "replaced_allocation.h"

namespace
{

thread_local int tAllocations = 0;
thread_local int tFrees = 0;
thread_local bool tCounting = false;

struct AllocationCounter
{
    AllocationCounter() { tAllocations = 0, tFrees = 0, tCounting = true; }
    ~AllocationCounter() { tCounting = false; }
    int count() const { return tAllocations; }
    int frees() const { return tFrees; }
};

} // namespace

void* replacedAllocate(std::size_t size)
{
    if (tCounting)
        ++tAllocations;
    return heapAllocate(size);
}

void replacedFree(void* p) noexcept
{
    if (tCounting && p)
        ++tFrees;
    std::free(p);
}

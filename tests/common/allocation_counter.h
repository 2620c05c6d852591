// Counts heap allocations made by this thread while an AllocationCounter is alive.
// It replaces the global allocation functions: include it in exactly one source of an executable.
#pragma once

#include <cstdlib>
#include <new>

namespace
{

thread_local int tAllocations = 0;
thread_local bool tCounting = false;

void* countedAllocate(std::size_t size)
{
    if (tCounting)
        ++tAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* countedAllocateNoThrow(std::size_t size) noexcept
{
    try
    {
        return countedAllocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}

struct AllocationCounter
{
    AllocationCounter() { tAllocations = 0, tCounting = true; }
    ~AllocationCounter() { tCounting = false; }
    int count() const { return tAllocations; }
};

} // namespace

void* operator new(std::size_t size)
{
    return countedAllocate(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocateNoThrow(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

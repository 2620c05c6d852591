// Fails one heap allocation on purpose: the first one of a chosen size that this thread makes
// while a FailingAllocation is alive, as an exhausted heap would. It replaces the global
// allocation functions: include it in exactly one source of an executable.
#pragma once

#include <cstdlib>
#include <new>

namespace
{

thread_local std::size_t tFailSize = 0; // 0: fail nothing
thread_local bool tFailed = false;

void* failingAllocate(std::size_t size)
{
    if (tFailSize != 0 && size == tFailSize)
    {
        tFailSize = 0;
        tFailed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* failingAllocateNoThrow(std::size_t size) noexcept
{
    try
    {
        return failingAllocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}

struct FailingAllocation
{
    explicit FailingAllocation(std::size_t size) { tFailSize = size, tFailed = false; }
    ~FailingAllocation() { tFailSize = 0; }
    // Whether the allocation of that size was asked for, and failed.
    bool failed() const { return tFailed; }
};

} // namespace

void* operator new(std::size_t size)
{
    return failingAllocate(size);
}
void* operator new[](std::size_t size)
{
    return failingAllocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return failingAllocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return failingAllocateNoThrow(size);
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

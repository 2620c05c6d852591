// The global allocation functions replaced for a test executable: every form of new and delete
// goes through replacedAllocate and replacedFree, which the including source defines. Include it
// in exactly one source of an executable.
#pragma once

#include <cstdlib>
#include <new>

// Returns memory for `size` bytes or throws std::bad_alloc.
void* replacedAllocate(std::size_t size);
void replacedFree(void* p) noexcept;

// The heap's own answer, for the replacements that only watch.
inline void* heapAllocate(std::size_t size)
{
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

namespace
{

void* replacedAllocateNoThrow(std::size_t size) noexcept
{
    try
    {
        return replacedAllocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace

void* operator new(std::size_t size)
{
    return replacedAllocate(size);
}
void* operator new[](std::size_t size)
{
    return replacedAllocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return replacedAllocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return replacedAllocateNoThrow(size);
}
void operator delete(void* p) noexcept
{
    replacedFree(p);
}
void operator delete[](void* p) noexcept
{
    replacedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    replacedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    replacedFree(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    replacedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    replacedFree(p);
}

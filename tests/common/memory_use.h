// Memory an object holds, for tests: the allocator's bytes handed out and not had back (under
// AddressSanitizer its own allocator answers), the process's resident memory, and what delay
// lines hold.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count (its interface header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

inline long long heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

inline long long residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<long long>(resident) * sysconf(_SC_PAGESIZE);
}

// Delay lines live in page mappings of their own, resident once written, or on the heap under
// AddressSanitizer: the change of this figure around a step is what the step's lines gained.
inline long long lineMemoryInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return heapInUse();
#else
    return residentBytes();
#endif
}

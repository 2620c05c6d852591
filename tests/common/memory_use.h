// Memory an object holds, for tests: the allocator's bytes handed out and not had back (under
// AddressSanitizer its own allocator answers), the process's resident memory, and what delay
// lines hold.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

#include <gtest/gtest.h>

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

// For each (from, to) move: `moved(from, to)` returns a line sized by `from` and then moved to
// `to`; the line memory it holds must be `to * bytesPerUnit`, within the pages the test itself
// brings in. A first move outside the count brings the code's own pages in.
template <class Moved>
void expectLineMemoryFollows(const std::pair<int, int> (&moves)[3], long long bytesPerUnit,
                             Moved moved)
{
    constexpr long long kSlack = 256 * 1024;
    moved(moves[0].first, moves[0].second);
    for (const auto& [from, to] : moves)
    {
        SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
        const long long before = lineMemoryInUse();
        const auto line = moved(from, to);
        EXPECT_NEAR(double(lineMemoryInUse() - before), double(to * bytesPerUnit), kSlack);
    }
}

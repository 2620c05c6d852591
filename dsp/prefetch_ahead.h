#pragma once

#include <cstdint>

// Delay lines read many positions that each advance one sample at a time: more streams than the
// processor's own prefetchers follow. Asking for the line a few cache lines ahead of a read keeps
// those reads in the first-level cache. The address is formed as an integer, so it may lie past
// the end of the buffer (a prefetch never faults).
namespace prefetch_ahead
{

inline constexpr uintptr_t kDistance = 4 * 64; // bytes: four cache lines ahead

inline void line(const double* read)
{
    __builtin_prefetch(
        reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(read) + kDistance));
}

} // namespace prefetch_ahead

#pragma once

#include <algorithm>
#include <cstdint>

namespace ring_store
{

// Copies n values (n at most wrapLength) into a ring of wrapLength slots from `index` on, wrapping
// to slot 0, and returns the index after the last.
inline int32_t storeWrapped(double* ring, int32_t wrapLength, int32_t index, const double* v, int n)
{
    const int first = std::min(n, wrapLength - index);
    std::copy_n(v, first, ring + index);
    std::copy_n(v + first, n - first, ring);
    index += n;
    return index >= wrapLength ? index - wrapLength : index;
}

} // namespace ring_store

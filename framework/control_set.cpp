/*
 * Keeps the set as a bit vector with one bit per index in 64-bit words, so insert, erase and
 * membership are single bit operations and next skips empty words whole. Only resize allocates.
 */
#include "framework/control_set.h"

#include <algorithm>

void CControlSet::resize(int32_t newCapacity)
{
    capacity = std::max(newCapacity, 0);
    // Rounds the word count up: a capacity of 65 needs 2 words.
    words.assign(static_cast<size_t>((capacity + kWordBits - 1) / kWordBits), 0);
}

void CControlSet::insert(int32_t index)
{
    if (index >= 0 && index < capacity)
        words[static_cast<size_t>(index / kWordBits)] |= uint64_t(1) << (index % kWordBits);
}

void CControlSet::erase(int32_t index)
{
    if (index >= 0 && index < capacity)
        words[static_cast<size_t>(index / kWordBits)] &= ~(uint64_t(1) << (index % kWordBits));
}

void CControlSet::clear()
{
    std::fill(words.begin(), words.end(), 0);
}

bool CControlSet::contains(int32_t index) const
{
    return index >= 0 && index < capacity &&
           (words[static_cast<size_t>(index / kWordBits)] >> (index % kWordBits) & 1) != 0;
}

int32_t CControlSet::next(int32_t from) const
{
    if (from < 0)
        from = 0;
    if (from >= capacity)
        return -1;
    size_t w = static_cast<size_t>(from / kWordBits);
    // Bits below `from` in its word are masked off; later words are read whole.
    uint64_t bits = words[w] & (~uint64_t(0) << (from % kWordBits));
    while (bits == 0)
    {
        if (++w == words.size())
            return -1;
        bits = words[w];
    }
    // Example: with members 3 and 130, next(4) masks word 0 to zero, finds word 1 empty and
    // returns 2 · 64 + 2 = 130. Insert never sets a bit at or above capacity, so no result reaches
    // it.
    return static_cast<int32_t>(w) * kWordBits + __builtin_ctzll(bits);
}

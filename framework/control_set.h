// A set of control-list indexes of fixed capacity, walked in ascending order. Inserting, erasing
// and walking never allocate, so the audio thread can keep it.
#pragma once

#include <cstdint>
#include <vector>

class CControlSet
{
public:
    // Makes room for the indexes 0 .. capacity - 1 and empties the set (allocates).
    void resize(int32_t capacity);
    // Indexes outside the capacity are ignored.
    void insert(int32_t index);
    void erase(int32_t index);
    void clear();
    bool contains(int32_t index) const;
    // The smallest member at or above `from`, or -1 when there is none.
    int32_t next(int32_t from) const;

private:
    static constexpr int32_t kWordBits = 64;
    std::vector<uint64_t> words;
    int32_t capacity = 0;
};

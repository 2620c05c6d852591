#include "wrapper/control_change_queue.h"

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

void CControlChangeQueue::allocate(size_t capacity)
{
    size_t size = 1;
    while (size < capacity)
        size <<= 1;
    slots.reset(new ControlChange[size]);
    mask = size - 1;
    batchWrite = batchEnd = 0;
    writeIndex.store(0, std::memory_order_relaxed);
    readIndex.store(0, std::memory_order_relaxed);
}

bool CControlChangeQueue::beginBatch(size_t count)
{
    if (!slots)
        return false;
    const size_t start = writeIndex.load(std::memory_order_relaxed);
    const size_t used = start - readIndex.load(std::memory_order_acquire);
    if (count > capacity() - used)
        return false;
    batchWrite = start;
    batchEnd = start + count;
    return true;
}

void CControlChangeQueue::push(const ControlChange& change)
{
    if (batchWrite == batchEnd)
        return; // more than the batch reserved: the caller's count was wrong
    slots[batchWrite & mask] = change;
    ++batchWrite;
}

void CControlChangeQueue::publish()
{
    writeIndex.store(batchWrite, std::memory_order_release);
    batchEnd = batchWrite;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

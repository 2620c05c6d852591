// Control changes handed from the host's UI thread to the audio thread: a lock-free
// single-producer, single-consumer ring of fixed capacity. The producer publishes whole batches,
// so the consumer never sees half of a state restore or preset change.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

struct ControlChange
{
    enum Kind : int32_t
    {
        kRestoreControl,   // index: list index; value: plain value, taken at once (no glide)
        kPresetControl,    // index: list index; value: linear normalised value, smoothed
        kBypass,           // value: 0 or 1
        kRestoreJoystickX, // value: axis -1..1, taken at once
        kRestoreJoystickY,
        kPresetJoystickX, // value: axis -1..1, smoothed when the joystick smooths
        kPresetJoystickY,
    };
    Kind kind = kRestoreControl;
    int32_t index = 0;
    double value = 0.0;
};

class CControlChangeQueue
{
public:
    // Makes room for at least `capacity` changes, dropping any pending ones. Not while in use.
    void allocate(size_t capacity);
    size_t capacity() const { return mask ? mask + 1 : 0; }

    //---Producer (one thread at a time)
    // Starts a batch of `count` changes; false (and nothing started) when they do not fit.
    bool beginBatch(size_t count);
    // Adds one change to the started batch; the consumer sees it only after publish.
    void push(const ControlChange& change);
    // Makes the whole batch visible at once.
    void publish();

    //---Consumer (one thread at a time)
    // Calls apply for every published change, oldest first. Allocates and locks nothing.
    template <typename Apply>
    void drain(Apply&& apply)
    {
        const size_t end = writeIndex.load(std::memory_order_acquire);
        size_t r = readIndex.load(std::memory_order_relaxed);
        if (r == end)
            return;
        for (; r != end; ++r)
            apply(slots[r & mask]);
        readIndex.store(r, std::memory_order_release);
    }

private:
    std::unique_ptr<ControlChange[]> slots;
    size_t mask = 0;
    size_t batchWrite = 0; // producer's cursor, ahead of writeIndex during a batch
    size_t batchEnd = 0;   // the started batch's reserved end
    std::atomic<size_t> writeIndex{0};
    std::atomic<size_t> readIndex{0};
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

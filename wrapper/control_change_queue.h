// Control changes handed from the host's UI thread to the audio thread. The producer publishes
// whole batches (a state restore, a preset change); batches the consumer has not taken yet merge
// into one set of pending changes, so the producer never runs out of room however long the
// consumer pauses, and the consumer never sees half a batch. Lock-free, one producer thread and
// one consumer thread at a time.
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
    CControlChangeQueue();
    ~CControlChangeQueue();
    CControlChangeQueue(const CControlChangeQueue&) = delete;
    CControlChangeQueue& operator=(const CControlChangeQueue&) = delete;

    // Makes room for changes to list indexes 0 .. controlCount - 1, the bypass and the joystick,
    // dropping any pending ones. Not while either side is in use.
    void allocate(int32_t controlCount);

    //---Producer
    // Starts a batch; false only before allocate.
    bool beginBatch();
    // Adds one change to the started batch; a change to an index out of range is dropped.
    void push(const ControlChange& change);
    // Makes the whole batch visible at once and returns its sequence number (1, 2, ...).
    uint64_t publish();

    //---Consumer
    // Calls apply for every pending change, by target (the controls in list order, then the
    // bypass, joystick X and Y): a restore, then a preset change made after it. Of several
    // changes of one kind to one target only the last is left; a restore drops the preset
    // changes before it. Allocates and locks nothing.
    template <typename Apply>
    void drain(Apply&& apply)
    {
        Pending* pending = mailbox.exchange(nullptr, std::memory_order_acq_rel);
        if (!pending)
            return;
        for (int32_t key = 0; key < keyCount; ++key)
        {
            const Slot& slot = pending->slots[key];
            if (slot.hasRestore)
                apply(changeOf(key, false, slot.restore));
            if (slot.hasPreset)
                apply(changeOf(key, true, slot.preset));
        }
        applied = pending->sequence;
        pending->busy.store(false, std::memory_order_release);
    }
    // The sequence number of the last batch drain applied (0 before any).
    uint64_t appliedSequence() const { return applied; }

    //---Any thread
    // The sequence number of the last batch published, counted before the consumer can take it.
    uint64_t publishedSequence() const { return published.load(std::memory_order_seq_cst); }

private:
    struct Slot
    {
        bool hasRestore = false;
        bool hasPreset = false;
        double restore = 0.0;
        double preset = 0.0;
    };
    // A set of merged batches: filled by the producer, then owned by the consumer until drained.
    struct Pending
    {
        std::unique_ptr<Slot[]> slots;
        uint64_t sequence = 0;
        std::atomic<bool> busy{false};
    };
    // The mailbox holds at most one set and the consumer at most one more: a third is always free.
    static constexpr int kPendingSets = 3;

    int32_t keyOf(const ControlChange& change) const;
    ControlChange changeOf(int32_t key, bool preset, double value) const;
    static void merge(Slot& into, const Slot& from);
    Pending* freeSet();

    int32_t controlCount = 0;
    int32_t keyCount = 0; // the controls, the bypass, joystick X and Y
    std::unique_ptr<Slot[]> batch;
    Pending sets[kPendingSets];
    std::atomic<Pending*> mailbox{nullptr};
    std::atomic<uint64_t> published{0}; // written by the producer
    uint64_t applied = 0;               // consumer's
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

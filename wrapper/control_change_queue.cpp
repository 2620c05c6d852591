/*
 * Producer side of the control change queue: pushed changes fold into one slot per target key in a
 * batch, and publish merges that batch into a pending set and posts it in the mailbox. Keys run 0
 * .. controlCount - 1 for controls, then bypass, joystick X and Y. Three pending sets rotate, each
 * marked busy from when the producer claims it until drain releases it.
 */
#include "wrapper/control_change_queue.h"

#include <algorithm>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

CControlChangeQueue::CControlChangeQueue() = default;
CControlChangeQueue::~CControlChangeQueue() = default;

void CControlChangeQueue::allocate(int32_t count)
{
    // A negative count becomes zero, which leaves just the three fixed keys; a count of 10 gives
    // control keys 0..9 and 13 keys in all.
    controlCount = std::max(count, 0);
    keyCount = controlCount + 3;
    batch.reset(new Slot[static_cast<size_t>(keyCount)]);
    for (Pending& set : sets)
    {
        set.slots.reset(new Slot[static_cast<size_t>(keyCount)]);
        set.busy.store(false, std::memory_order_relaxed);
    }
    // Resetting the mailbox and both counters drops anything still pending from before.
    mailbox.store(nullptr, std::memory_order_release);
    published.store(0, std::memory_order_relaxed);
    applied = 0;
}

bool CControlChangeQueue::beginBatch()
{
    if (!batch)
        return false;
    // Clears whatever an unpublished batch left behind, so it does not spill into the new one.
    std::fill(batch.get(), batch.get() + keyCount, Slot{});
    return true;
}

int32_t CControlChangeQueue::keyOf(const ControlChange& change) const
{
    switch (change.kind)
    {
        case ControlChange::kRestoreControl:
        case ControlChange::kPresetControl:
            // Out-of-range control indexes give -1, which push drops.
            return change.index >= 0 && change.index < controlCount ? change.index : -1;
        case ControlChange::kBypass:
            return controlCount;
        case ControlChange::kRestoreJoystickX:
        case ControlChange::kPresetJoystickX:
            return controlCount + 1;
        case ControlChange::kRestoreJoystickY:
        case ControlChange::kPresetJoystickY:
            return controlCount + 2;
    }
    // Reached only for a kind value outside the enum.
    return -1;
}

ControlChange CControlChangeQueue::changeOf(int32_t key, bool preset, double value) const
{
    // Keys below controlCount are controls, and the key itself is the list index.
    if (key < controlCount)
        return {preset ? ControlChange::kPresetControl : ControlChange::kRestoreControl, key,
                value};
    if (key == controlCount)
        return {ControlChange::kBypass, 0, value};
    if (key == controlCount + 1)
        return {preset ? ControlChange::kPresetJoystickX : ControlChange::kRestoreJoystickX, 0,
                value};
    return {preset ? ControlChange::kPresetJoystickY : ControlChange::kRestoreJoystickY, 0, value};
}

void CControlChangeQueue::push(const ControlChange& change)
{
    // Before allocate there is no batch, so every change is dropped.
    const int32_t key = batch ? keyOf(change) : -1;
    if (key < 0)
        return;
    // The change is wrapped in a slot with one field set, so push and publish follow the same
    // merge rules.
    Slot one;
    const bool preset = change.kind == ControlChange::kPresetControl ||
                        change.kind == ControlChange::kPresetJoystickX ||
                        change.kind == ControlChange::kPresetJoystickY;
    (preset ? one.hasPreset : one.hasRestore) = true;
    (preset ? one.preset : one.restore) = change.value;
    merge(batch[key], one);
}

// A later restore takes the target whole; a later preset change goes on top of what is there.
void CControlChangeQueue::merge(Slot& into, const Slot& from)
{
    if (from.hasRestore)
    {
        into.hasRestore = true;
        into.restore = from.restore;
        into.hasPreset = false;
    }
    if (from.hasPreset)
    {
        // The restore flag is left as it is, so drain applies an earlier restore and then this
        // preset on top.
        into.hasPreset = true;
        into.preset = from.preset;
    }
}

CControlChangeQueue::Pending* CControlChangeQueue::freeSet()
{
    for (Pending& set : sets)
        if (!set.busy.load(std::memory_order_acquire))
            return &set;
    return nullptr; // cannot happen: see kPendingSets
}

uint64_t CControlChangeQueue::publish()
{
    if (!batch)
        return published.load(std::memory_order_relaxed);
    // Taking the mailbox's set back keeps the consumer off it while it grows.
    Pending* set = mailbox.exchange(nullptr, std::memory_order_acq_rel);
    // The mailbox was empty because the consumer took the last set or none was posted; a free set
    // is claimed and cleared.
    if (!set)
    {
        set = freeSet();
        if (!set)
            return published.load(std::memory_order_relaxed);
        std::fill(set->slots.get(), set->slots.get() + keyCount, Slot{});
        // Marked busy before it is posted, so freeSet will not hand it out again until drain
        // clears the flag.
        set->busy.store(true, std::memory_order_relaxed);
    }
    // Older batches' changes stay unless this batch overrides them: a pending preset on key 2
    // followed by a restore on key 2 here leaves only the restore.
    for (int32_t key = 0; key < keyCount; ++key)
        merge(set->slots[key], batch[key]);
    // Counted before the consumer can take it: one that has taken it reads it as published.
    set->sequence = published.load(std::memory_order_relaxed) + 1;
    // Stored before the mailbox, so any reader that sees the set also sees a published count at
    // least equal to its sequence.
    published.store(set->sequence, std::memory_order_seq_cst);
    // Release ordering makes the merged slots and the sequence visible together with the pointer.
    mailbox.store(set, std::memory_order_release);
    // The batch is emptied for the next round of pushes.
    std::fill(batch.get(), batch.get() + keyCount, Slot{});
    // The returned sequence covers this batch and every batch merged into the same set before it.
    return set->sequence;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

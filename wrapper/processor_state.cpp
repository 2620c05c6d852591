// The state stream, and the hand-off that carries restored and preset values from the host's UI
// thread to the audio thread.
#include "wrapper/processor.h"

#include "framework/plugin.h"
#include "wrapper/parameter_ids.h"
#include "vst3_plugin_base/sample_rate_range.h"

#include <base/source/fstreamer.h>
#include <pluginterfaces/base/ibstream.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

namespace
{

// Saves the effect's control values, bypass flag and joystick axes as a little-endian stream, and
// restores them by queuing changes for the audio thread to apply. getStateWithChanges writes a
// version, one field per control that has a state field, a 16-bit bypass and two float axes. While
// active, it starts from the snapshot the audio thread last published, lays newer hand-off entries
// over it, and lays the caller's pending changes over that. setState and restoreChanges check
// their whole input first, then call beginChanges, addChange for each value and commitChanges.
// addChange also records each value in handedOff with the sequence its batch will be published
// under, so reports show it before the audio thread applies it, and when inactive commitChanges
// applies the batch at once. setComponentState copies the same stream into the controller's
// parameters, not the effect.
constexpr int64 kStateVersion = 1;
// Field widths: an 8-byte version, a 16-bit bypass, and two 4-byte float axes that only version 1
// carries.
constexpr size_t kVersionBytes = 8;
constexpr size_t kBypassBytes = 2;
constexpr size_t kJoystickBytes = 8;

// A control has a stream field only if its record exists and its data type lies between
// kDataTypeInt and kDataTypeUInt in the enum's order. Controls without one are skipped both when
// writing and when reading.
bool hasStateField(const CControlRecord* record)
{
    return record && record->dataType >= kDataTypeInt && record->dataType <= kDataTypeUInt;
}

// A double takes 8 bytes and every other field type 4. The sum over the control list fixes the
// exact length parseState expects.
size_t fieldBytes(const CControlRecord* record)
{
    if (!hasStateField(record))
        return 0;
    return record->dataType == kDataTypeDouble ? 8 : 4;
}

// The stream's values, checked: one plain value per list index (unused where no field).
struct StateImage
{
    // Version 0 is the older layout, which ends after the bypass with no joystick axes.
    int64 version = 0;
    std::vector<double> values;
    bool bypass = false;
    float joystickX = 0.0f;
    float joystickY = 0.0f;
};

// Little-endian reads from a checked buffer.
class ByteReader
{
public:
    explicit ByteReader(const std::vector<uint8_t>& bytes) : bytes(bytes) {}

    // Builds the value least significant byte first and advances past it, so bytes 01 02 with
    // count 2 give 0x0201. Callers read only within the length parseState has already checked.
    uint64_t take(size_t count)
    {
        uint64_t value = 0;
        for (size_t b = 0; b < count; ++b)
            value |= static_cast<uint64_t>(bytes[position + b]) << (8 * b);
        position += count;
        return value;
    }
    float takeFloat()
    {
        // memcpy reinterprets the bit pattern as a float, keeping NaN and infinity bits for the
        // later finite checks.
        const auto bits = static_cast<uint32_t>(take(4));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    double takeDouble()
    {
        const uint64_t bits = take(8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::vector<uint8_t>& bytes;
    size_t position = 0;
};

// Reads at most `limit` bytes of the stream.
bool readAll(IBStream* stream, size_t limit, std::vector<uint8_t>& bytes)
{
    // Reads in chunks of at most 1 MiB until the limit is reached, a read fails or a read returns
    // nothing, then shrinks the buffer to what arrived.
    bytes.assign(limit, 0);
    size_t used = 0;
    while (used < limit)
    {
        int32 got = 0;
        const auto want = static_cast<int32>(std::min<size_t>(limit - used, 1 << 20));
        if (stream->read(bytes.data() + used, want, &got) != kResultOk || got <= 0)
            break;
        // A read that reports more than it was asked for counts only what was asked, so used never
        // passes limit.
        used += static_cast<size_t>(std::min(got, want));
    }
    bytes.resize(used);
    return true;
}

bool within(double value, double low, double high)
{
    // NaN and infinities fail isfinite, so they are refused whatever the bounds.
    return std::isfinite(value) && value >= low && value <= high;
}

// Whether a stream's field may carry `value` (as fieldValue gives it): finite and inside the
// control's range, which an integer field holds truncated toward zero.
bool fieldAccepts(const CControlRecord& record, double value)
{
    // min and max let a control whose minValue exceeds maxValue still be checked as a range.
    const double low = std::min(record.minValue, record.maxValue);
    const double high = std::max(record.minValue, record.maxValue);
    // Integer fields compare against truncated bounds: a range of 0.5 to 3.7 accepts 0 through 3,
    // matching fieldValue's truncation toward zero.
    if (record.dataType == kDataTypeInt || record.dataType == kDataTypeUInt)
        return within(value, std::trunc(low), std::trunc(high));
    return within(value, low, high);
}

// Checks the whole stream against the effect's control list: a known version, the exact length
// for it, and every value finite and inside its control's range.
bool parseState(const CPlugIn& effect, IBStream* stream, StateImage& image)
{
    // A missing stream, a missing table or a negative control count is refused before anything is
    // read.
    if (!stream || !effect.controlTable || effect.controlCount < 0)
        return false;
    size_t valueBytes = 0;
    for (int32 i = 0; i < effect.controlCount; ++i)
        valueBytes += fieldBytes(effect.controlTable[i]);
    // For example, two float controls and one double give 8 + 16 + 2 = 26 bytes for version 0 and
    // 34 for version 1.
    const size_t versionZeroLength = kVersionBytes + valueBytes + kBypassBytes;
    const size_t fullLength = versionZeroLength + kJoystickBytes;

    std::vector<uint8_t> bytes;
    // Asking for one byte past fullLength lets trailing data show up as a length mismatch.
    readAll(stream, fullLength + 1, bytes);
    if (bytes.size() < kVersionBytes)
        return false;
    ByteReader reader(bytes);
    image.version = static_cast<int64>(reader.take(8));
    // Version 0 must be exactly versionZeroLength long; any other version must equal kStateVersion
    // and be exactly fullLength. Unknown versions and short or padded streams therefore fail
    // before any value is read.
    if (image.version == 0 ? bytes.size() != versionZeroLength
                           : image.version != kStateVersion || bytes.size() != fullLength)
        return false;

    // Slots of controls without a field stay 0.0, and every caller checks hasStateField again
    // before using a slot.
    image.values.assign(static_cast<size_t>(effect.controlCount), 0.0);
    for (int32 i = 0; i < effect.controlCount; ++i)
    {
        const CControlRecord* record = effect.controlTable[i];
        if (!hasStateField(record))
            continue;
        double value = 0.0;
        switch (record->dataType)
        {
            case kDataTypeInt:
                // The four bytes are reinterpreted as signed, so 0xFFFFFFFF reads as -1.
                value = static_cast<int32_t>(static_cast<uint32_t>(reader.take(4)));
                break;
            case kDataTypeUInt:
                value = static_cast<uint32_t>(reader.take(4));
                break;
            case kDataTypeFloat:
                value = reader.takeFloat();
                break;
            case kDataTypeDouble:
                value = reader.takeDouble();
                break;
        }
        // The first value out of range fails the whole parse, so nothing from a bad stream reaches
        // the effect.
        if (!fieldAccepts(*record, value))
            return false;
        image.values[static_cast<size_t>(i)] = value;
    }
    // Any nonzero 16-bit value counts as bypassed.
    image.bypass = reader.take(2) != 0;
    if (image.version != 0)
    {
        image.joystickX = reader.takeFloat();
        image.joystickY = reader.takeFloat();
        // Both axes must be finite and within -1 to 1.
        if (!within(image.joystickX, -1.0, 1.0) || !within(image.joystickY, -1.0, 1.0))
            return false;
    }
    return true;
}

// The smallest magnitude a smoother with this time holds still at every supported rate. Below
// it the smoother's input term (1 - a) * target falls under FLT_MIN, where the audio thread's
// flush-to-zero drops it and the value decays towards 0; the coefficient is the one
// CPlugIn::prepareSmoother computes, at the highest rate, where it is smallest.
float smallestHeldMagnitude(float smoothingTimeMs)
{
    // A zero smoothing time makes the exponent minus infinity, so a = 0 and the result is twice
    // FLT_MIN. As a worked case, a = 0.99 gives 2 × FLT_MIN / 0.01 = 200 × FLT_MIN.
    const float a =
        std::exp(-6.2831855f / (smoothingTimeMs * 0.001f * static_cast<float>(kMaxSampleRate)));
    // A negative or NaN time yields a coefficient outside [0, 1) and falls back to the plain
    // threshold.
    if (!(a >= 0.0f && a < 1.0f))
        return FLT_MIN;                 // a smoother that jumps holds every normal value
    return 2.0f * FLT_MIN / (1.0f - a); // twice: the quotient's rounding stays on the safe side
}

// A value the audio thread cannot hold becomes 0, which it holds: its flush-to-zero turns a
// subnormal single-precision value into 0 at the first block, and a gliding smoother drops
// magnitudes a few times larger still. A restored state then saves back as it was restored,
// before processing and after.
template <typename Value>
Value heldValue(const CControlRecord& record, bool glides, Value value)
{
    // A value that does not glide only needs to be a normal float, so FLT_MIN is its bar. Zero
    // itself is returned unchanged.
    const float smallest = glides ? smallestHeldMagnitude(record.smoothingTimeMs) : FLT_MIN;
    return value != 0 && std::fabs(value) < smallest ? Value(0) : value;
}

bool glidesAt(const std::vector<uint8_t>& glides, size_t index)
{
    // An index past the end of the glides vector counts as not gliding.
    return index < glides.size() && glides[index];
}

void flushUnheldValues(const CPlugIn& effect, const std::vector<uint8_t>& glides,
                       bool joystickXGlides, bool joystickYGlides, StateImage& image)
{
    // Walks every control slot; fieldless slots hold 0 and stay 0, and a null record leaves its
    // slot alone.
    for (size_t i = 0; i < image.values.size(); ++i)
        if (const CControlRecord* record = effect.controlTable[i])
            image.values[i] = heldValue(*record, glidesAt(glides, i), image.values[i]);
    image.joystickX = heldValue(effect.joystickXControl, joystickXGlides, image.joystickX);
    image.joystickY = heldValue(effect.joystickYControl, joystickYGlides, image.joystickY);
}

// Saturates rather than converting an out-of-range float: NaN gives 0, -2^31 and below give the
// int32 minimum, 2^31 and above give the maximum, and -3.7 gives -3.
int32 truncateToInt32(float value)
{
    if (!(value > -2147483648.0f))
        return value < 0.0f ? std::numeric_limits<int32>::min() : 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32>::max();
    return static_cast<int32>(value);
}

// Non-finite values and magnitudes of 9.2e18 or more give 0, which keeps the int64 conversion in
// range. Other values truncate through int64 and keep the low 32 bits, so -1.0 gives 4294967295.
uint32 truncateToLow32(float value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18f)
        return 0;
    return static_cast<uint32>(static_cast<int64>(value));
}

// A control's value as its state field carries it: an integer field truncated, exactly.
double fieldValue(const CControlRecord& record, float value)
{
    // Float and double controls pass through unchanged, since a float widens to double exactly.
    switch (record.dataType)
    {
        case kDataTypeInt:
            return truncateToInt32(value);
        case kDataTypeUInt:
            return truncateToLow32(value);
        default:
            return value;
    }
}

} // namespace

//------------------------------------------------------------------------
// State stream
//------------------------------------------------------------------------

tresult PLUGIN_API Processor::getState(IBStream* state)
{
    // The same stream, with no pending changes laid over it.
    return getStateWithChanges(state, nullptr);
}

tresult PLUGIN_API Processor::getStateWithChanges(IBStream* state, IParameterChanges* changes)
try
{
    if (!product || !state)
        return kResultFalse;
    // While active the audio thread owns the effect: read what it last published, with what
    // the host has handed off since laid over it, so the host reads back what it last set. The
    // caller's changes come last, as a block takes them in after the hand-off.
    const bool live = active.load(std::memory_order_acquire) && snapshotValues;
    // This acquire load pairs with the release store at the end of publishSnapshot.
    const uint64 applied = live ? snapshotSequence.load(std::memory_order_acquire) : 0;
    const PendingValues pending = pendingValuesOf(changes);
    auto valueAt = [&](int32 i)
    {
        const auto index = static_cast<uint32_t>(i);
        const float value =
            live ? reportedControlValue(i, applied) : product->getControlTarget(index);
        // NaN marks a control the caller's changes leave untouched.
        const float host = pending.controls[static_cast<size_t>(i)];
        return std::isnan(host) ? value : product->valueAfterSet(index, host, true, value);
    };

    // Every field is written little-endian to match ByteReader.
    IBStreamer streamer(state, kLittleEndian);
    if (!streamer.writeInt64(kStateVersion))
        return kResultFalse;
    for (int32 i = 0; product->controlTable && i < product->controlCount; ++i)
    {
        const CControlRecord* record = product->controlTable[i];
        if (!hasStateField(record))
            continue;
        // fieldValue truncates integer controls, so the number written is exactly what parseState
        // reads back and checks.
        const double value = fieldValue(*record, valueAt(i));
        bool written = false;
        switch (record->dataType)
        {
            case kDataTypeInt:
                written = streamer.writeInt32(static_cast<int32>(value));
                break;
            case kDataTypeFloat:
                written = streamer.writeFloat(static_cast<float>(value));
                break;
            case kDataTypeDouble:
                written = streamer.writeDouble(value);
                break;
            case kDataTypeUInt:
                written = streamer.writeInt32u(static_cast<uint32>(value));
                break;
        }
        if (!written)
            return kResultFalse;
    }
    // A pending bypass from the caller overrides both the snapshot and the hand-off.
    bool bypassed = live ? reportedBypass(applied) : bypass;
    if (!std::isnan(pending.bypass))
        bypassed = pending.bypass != 0.0f;
    float x = 0.0f, y = 0.0f;
    if (live)
    {
        x = reportedJoystickAxis(false, applied);
        y = reportedJoystickAxis(true, applied);
    }
    else
        product->getJoystickValues(&x, &y);
    x = joystickAxisAfterSet(false, pending.joystickX, x);
    y = joystickAxisAfterSet(true, pending.joystickY, y);
    // The version-1 layout is always written, axes included.
    if (!streamer.writeInt16(bypassed ? 1 : 0) || !streamer.writeFloat(x) ||
        !streamer.writeFloat(y))
        return kResultFalse;
    return kResultOk;
}
catch (...)
{
    return caughtException();
}

TBool PLUGIN_API Processor::stateHolds(ParamID id)
{
    // As getStateWithChanges lays the changes over the state: the controls with a field, the
    // bypass and the joystick axes.
    if (!product)
        return false;
    // A control id without a state field is not held, even though it names a control.
    if (const CControlRecord* record = controlRecord(id))
        return hasStateField(record);
    return id == kParamBypass || id == kParamJoystickX || id == kParamJoystickY;
}

// Maps an id to its handedOff slot: a control's own index, or snapshotCount plus 0, 1 or 2 for the
// bypass, X and Y. With snapshotCount 10, Y uses slot 12. Unknown ids and slots past the vector
// return 0; otherwise the later of the restore and preset sequences is returned.
uint64 PLUGIN_API Processor::lastLoadOf(ParamID id)
{
    // The hand-off's targets: the controls, then the bypass and the joystick axes.
    size_t target = handedOff.size();
    if (controlRecord(id))
        target = static_cast<size_t>(id);
    else if (id == kParamBypass || id == kParamJoystickX || id == kParamJoystickY)
        target = static_cast<size_t>(snapshotCount) + (id == kParamBypass      ? 0
                                                       : id == kParamJoystickX ? 1
                                                                               : 2);
    if (target >= handedOff.size())
        return 0;
    const HandedOff& handed = handedOff[target];
    return std::max(handed.restoreSequence, handed.presetSequence);
}

// Starts from the target last published and overlays hand-off entries whose batch is newer than
// applied: a restore first, then a preset only if it came after that restore. With applied 5, a
// restore at 6 and a preset at 7, the preset is applied over the restored value.
float Processor::reportedControlValue(int32 index, uint64 applied) const
{
    const auto i = static_cast<size_t>(index);
    float value = snapshotValues[i].load(std::memory_order_relaxed);
    const HandedOff& handed = handedOff[i];
    if (handed.restoreSequence > applied)
        value = product->valueAfterSet(static_cast<uint32_t>(index), handed.restore, false, value);
    // A gliding control reports its target, which a preset change sets as any other value.
    if (handed.presetSequence > applied && handed.presetSequence > handed.restoreSequence)
        value = product->valueAfterSet(static_cast<uint32_t>(index), handed.preset, true, value);
    return value;
}

bool Processor::reportedBypass(uint64 applied) const
{
    // The bypass has only a restore entry, because addChange never marks a bypass change as a
    // preset.
    const HandedOff& handed = handedOff[static_cast<size_t>(snapshotCount)];
    return handed.restoreSequence > applied ? handed.restore != 0.0f
                                            : snapshotBypass.load(std::memory_order_relaxed);
}

float Processor::reportedJoystickAxis(bool yAxis, uint64 applied) const
{
    // Slots snapshotCount + 1 and + 2 hold X and Y. A newer restore is reported as given, and a
    // later preset then goes through joystickAxisAfterSet.
    const HandedOff& handed = handedOff[static_cast<size_t>(snapshotCount) + (yAxis ? 2 : 1)];
    float value = (yAxis ? snapshotJoystickY : snapshotJoystickX).load(std::memory_order_relaxed);
    if (handed.restoreSequence > applied)
        value = handed.restore;
    if (handed.presetSequence > applied && handed.presetSequence > handed.restoreSequence)
        value = joystickAxisAfterSet(yAxis, handed.preset, value);
    return value;
}

float Processor::joystickAxisAfterSet(bool yAxis, float value, float current) const
{
    // A gliding axis moves its target only; the mix reads the axis's value.
    if (std::isnan(value) || (yAxis ? joystickYGlides : joystickXGlides))
        return current;
    return std::min(std::max(value, -1.0f), 1.0f);
}

Processor::PendingValues Processor::pendingValuesOf(IParameterChanges* changes) const
{
    constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    // Every target starts as NaN, meaning no change, and a null changes list leaves them all NaN.
    // Later queues for the same target overwrite earlier ones.
    PendingValues pending{
        std::vector<float>(static_cast<size_t>(std::max(product->controlCount, 0)), kNone), kNone,
        kNone, kNone};
    const int32 queues = changes ? changes->getParameterCount() : 0;
    for (int32 k = 0; k < queues; ++k)
    {
        HostChange change;
        if (!hostChangeOf(changes->getParameterData(k), change))
            continue;
        switch (change.target)
        {
            case HostChange::kControl:
                pending.controls[static_cast<size_t>(change.index)] = change.value;
                break;
            case HostChange::kBypass:
                pending.bypass = change.value;
                break;
            case HostChange::kJoystickX:
                pending.joystickX = change.value;
                break;
            case HostChange::kJoystickY:
                pending.joystickY = change.value;
                break;
        }
    }
    return pending;
}

bool Processor::hostChangeOf(IParamValueQueue* queue, HostChange& change) const
{
    ParamValue value = 0.0;
    // Only the last value in the queue counts. Queues with no value, and ids that name nothing
    // here, are skipped.
    if (!lastHostValue(queue, value))
        return false;
    const ParamID id = queue->getParameterId();
    if (const CControlRecord* record = controlRecord(id))
        change = {HostChange::kControl, static_cast<int32>(id), intakeNormalized(*record, value)};
    else if (id == kParamBypass)
        change = {HostChange::kBypass, 0, value != 0.0 ? 1.0f : 0.0f};
    else if (id == kParamJoystickX || id == kParamJoystickY)
        change = {id == kParamJoystickX ? HostChange::kJoystickX : HostChange::kJoystickY, 0,
                  static_cast<float>(2.0 * value - 1.0)};
    else
        return false;
    return true;
}

tresult PLUGIN_API Processor::restoreChanges(IParameterChanges* changes)
try
{
    // Refused while active, so commitChanges drains the batch before this returns.
    if (!product || active.load(std::memory_order_acquire))
        return kResultFalse;
    // Each change as setState would take it from getStateWithChanges' stream: the value after
    // the set, carried by the field, checked as the stream is, and flushed where not held.
    enum class Intake
    {
        kNone,
        kTaken,
        kRefused
    };
    // Returns kNone for a queue that carries nothing the stream holds, kRefused for a value
    // parseState would reject, and kTaken with the change filled in otherwise.
    auto intake = [this](IParamValueQueue* queue, ControlChange& restore)
    {
        HostChange change;
        if (!hostChangeOf(queue, change))
            return Intake::kNone;
        if (change.target == HostChange::kControl)
        {
            const CControlRecord* record = product->controlTable[change.index];
            if (!hasStateField(record))
                return Intake::kNone;
            const auto index = static_cast<uint32_t>(change.index);
            // Simulates the set against the current target, then truncates as a field would, so
            // the range check sees what a stream round trip would carry.
            const double value =
                fieldValue(*record, product->valueAfterSet(index, change.value, true,
                                                           product->getControlTarget(index)));
            if (!fieldAccepts(*record, value))
                return Intake::kRefused;
            restore = {ControlChange::kRestoreControl, change.index,
                       heldValue(*record, glidesAt(controlGlides, index), value)};
            return Intake::kTaken;
        }
        if (change.target == HostChange::kBypass)
        {
            restore = {ControlChange::kBypass, 0, change.value != 0.0f ? 1.0 : 0.0};
            return Intake::kTaken;
        }
        const bool yAxis = change.target == HostChange::kJoystickY;
        float x = 0.0f, y = 0.0f;
        // The current axis values come from the effect directly, which is valid because this runs
        // only while inactive.
        product->getJoystickValues(&x, &y);
        const float axis = joystickAxisAfterSet(yAxis, change.value, yAxis ? y : x);
        if (!within(axis, -1.0, 1.0))
            return Intake::kRefused;
        restore = {yAxis ? ControlChange::kRestoreJoystickY : ControlChange::kRestoreJoystickX, 0,
                   yAxis ? heldValue(product->joystickYControl, joystickYGlides, axis)
                         : heldValue(product->joystickXControl, joystickXGlides, axis)};
        return Intake::kTaken;
    };

    // Checked whole first, as a stream is: a refusal changes nothing.
    const int32 queues = changes ? changes->getParameterCount() : 0;
    ControlChange restore;
    // The first pass only validates, so one refused queue leaves the effect unchanged.
    for (int32 k = 0; k < queues; ++k)
        if (intake(changes->getParameterData(k), restore) == Intake::kRefused)
            return kResultFalse;
    if (!beginChanges())
        return kResultFalse;
    // Of several queues for one parameter the last counts, as the hand-off keeps the last change.
    for (int32 k = 0; k < queues; ++k)
        if (intake(changes->getParameterData(k), restore) == Intake::kTaken)
            addChange(restore.kind, restore.index, restore.value);
    commitChanges();
    return kResultOk;
}
catch (...)
{
    return caughtException();
}

tresult PLUGIN_API Processor::setState(IBStream* state)
try
{
    if (!product)
        return kResultFalse;
    StateImage image;
    // A stream that fails any check is refused before anything is queued.
    if (!parseState(*product, state, image))
        return kResultFalse;
    flushUnheldValues(*product, controlGlides, joystickXGlides, joystickYGlides, image);
    if (!beginChanges())
        return kResultFalse;
    for (int32 i = 0; i < product->controlCount; ++i)
        if (hasStateField(product->controlTable[i]))
            addChange(ControlChange::kRestoreControl, i, image.values[static_cast<size_t>(i)]);
    addChange(ControlChange::kBypass, 0, image.bypass ? 1.0 : 0.0);
    // A version-0 stream carries no axes, so the current joystick values stay as they are.
    if (image.version != 0)
    {
        addChange(ControlChange::kRestoreJoystickX, 0, image.joystickX);
        addChange(ControlChange::kRestoreJoystickY, 0, image.joystickY);
    }
    // Publishes the batch, and applies it at once when inactive.
    commitChanges();
    return kResultOk;
}
catch (...)
{
    return caughtException();
}

tresult PLUGIN_API Processor::setComponentState(IBStream* state)
try
{
    if (!product)
        return kResultFalse;
    StateImage image;
    if (!parseState(*product, state, image))
        return kResultFalse;
    // Flushes values as setState does, so the controller shows exactly what the processor will
    // hold.
    flushUnheldValues(*product, controlGlides, joystickXGlides, joystickYGlides, image);
    for (int32 i = 0; i < product->controlCount; ++i)
        if (hasStateField(product->controlTable[i]))
            setParameterFromPlain(static_cast<ParamID>(i), image.values[static_cast<size_t>(i)]);
    if (Parameter* parameter = getParameterObject(kParamBypass))
        EditControllerEx1::setParamNormalized(kParamBypass,
                                              parameter->toNormalized(image.bypass ? 1.0 : 0.0));
    if (image.version != 0)
    {
        // Axes are mapped from -1 to 1 onto 0 to 1, so -0.5 becomes 0.25.
        setParameterFromPlain(kParamJoystickX, (image.joystickX + 1.0f) * 0.5f);
        setParameterFromPlain(kParamJoystickY, (image.joystickY + 1.0f) * 0.5f);
    }
    // Runs only after every parameter above has been set.
    refreshLinkedControls();
    return kResultOk;
}
catch (...)
{
    return caughtException();
}

tresult Processor::setParameterFromPlain(ParamID id, ParamValue plainValue)
{
    Parameter* parameter = getParameterObject(id);
    // An unknown id changes nothing and returns kResultFalse.
    if (!parameter)
        return kResultFalse;
    const ParamValue normalized = parameter->toNormalized(plainValue);
    // A one-point range has no position: 0 stands for it.
    return EditControllerEx1::setParamNormalized(id, std::isfinite(normalized) ? normalized : 0.0);
}

//------------------------------------------------------------------------
// Hand-off
//------------------------------------------------------------------------

bool Processor::beginChanges()
{
    return changes.beginBatch();
}

void Processor::addChange(ControlChange::Kind kind, int32 index, double value)
{
    // The change is queued before its hand-off entry is recorded, whatever its kind.
    changes.push({kind, index, value});
    // The change is part of the batch commitChanges publishes next.
    size_t target = static_cast<size_t>(snapshotCount);
    bool preset = false;
    switch (kind)
    {
        case ControlChange::kPresetControl:
            preset = true;
            [[fallthrough]];
        case ControlChange::kRestoreControl:
            // A control index out of range stays queued but gets no hand-off entry.
            if (index < 0 || index >= snapshotCount)
                return;
            target = static_cast<size_t>(index);
            break;
        case ControlChange::kBypass:
            break;
        case ControlChange::kPresetJoystickX:
            preset = true;
            [[fallthrough]];
        case ControlChange::kRestoreJoystickX:
            target += 1;
            break;
        case ControlChange::kPresetJoystickY:
            preset = true;
            [[fallthrough]];
        case ControlChange::kRestoreJoystickY:
            target += 2;
            break;
    }
    if (target >= handedOff.size())
        return;
    HandedOff& handed = handedOff[target];
    (preset ? handed.presetSequence : handed.restoreSequence) = changes.publishedSequence() + 1;
    (preset ? handed.preset : handed.restore) = static_cast<float>(value);
}

void Processor::commitChanges()
{
    changes.publish();
    // While inactive nothing else applies the published batch, so it is applied here on the
    // calling thread.
    if (!active.load(std::memory_order_acquire))
        drainChanges();
}

void Processor::drainChanges()
{
    if (product)
        changes.drain([this](const ControlChange& change) { applyChange(change); });
}

void Processor::applyChange(const ControlChange& change)
{
    // Values narrow to float here, even for double controls.
    const auto value = static_cast<float>(change.value);
    switch (change.kind)
    {
        case ControlChange::kRestoreControl:
            restoreControl(change.index, value);
            break;
        case ControlChange::kPresetControl:
            // Preset changes go through the effect's regular setters, while restores bypass
            // smoothing.
            product->setControlNormalized(static_cast<uint32_t>(change.index), value, false);
            break;
        case ControlChange::kBypass:
            bypass = change.value != 0.0;
            break;
        case ControlChange::kRestoreJoystickX:
            restoreJoystickAxis(false, value);
            break;
        case ControlChange::kRestoreJoystickY:
            restoreJoystickAxis(true, value);
            break;
        case ControlChange::kPresetJoystickX:
            product->setJoystickX(value, true);
            break;
        case ControlChange::kPresetJoystickY:
            product->setJoystickY(value, true);
            break;
    }
}

void Processor::restoreControl(int32 index, float plainValue)
{
    CControlRecord* record = controlRecord(static_cast<ParamID>(index));
    if (!record)
        return;
    // The value is written at once, and the smoother starts and aims there: no glide back.
    const bool smoothing = record->smoothingEnabled;
    // Smoothing is turned off around the write so the value is stored at once, and the flag is
    // then put back as it was.
    record->smoothingEnabled = false;
    product->setControlValue(static_cast<uint32_t>(index), plainValue);
    record->smoothingEnabled = smoothing;
    if (!smoothing)
        return;
    // The stored value, which may differ from plainValue, seeds the target and both smoother
    // states. A double control reads its own double variable when it has one.
    const float now = product->getControlValue(static_cast<uint32_t>(index));
    const double nowDouble = record->dataType == kDataTypeDouble && record->doubleVariable
                                 ? *record->doubleVariable
                                 : now;
    record->smoothingTarget = now;
    record->smoother.floatState = record->smoother.floatLastOutput = now;
    record->smoother.doubleState = record->smoother.doubleLastOutput = nowDouble;
    product->wakeControl(record);
}

void Processor::restoreJoystickAxis(bool yAxis, float value)
{
    CControlRecord& x = product->joystickXControl;
    CControlRecord& y = product->joystickYControl;
    // X's flag rules the pair's mixing: both are off while the axis is written.
    const bool smoothX = x.smoothingEnabled;
    const bool smoothY = y.smoothingEnabled;
    // Both axes are turned off, since X's flag rules the mixing of the pair.
    x.smoothingEnabled = y.smoothingEnabled = false;
    if (yAxis)
        product->setJoystickY(value, true);
    else
        product->setJoystickX(value, true);
    x.smoothingEnabled = smoothX;
    y.smoothingEnabled = smoothY;
    CControlRecord& axis = yAxis ? y : x;
    if (!axis.smoothingEnabled)
        return;
    // Only the axis just written has its smoother resynced to its new joystickValue; the other
    // axis is left alone.
    axis.smoothingTarget = axis.joystickValue;
    axis.smoother.floatState = axis.smoother.floatLastOutput = axis.joystickValue;
}

bool Processor::snapshotStale() const
{
    // The snapshot is stale when the effect has had writes since it was taken, the bypass differs,
    // or the queue has applied batches it does not yet show.
    return product->controlWriteCount() != snapshotWrites ||
           bypass != snapshotBypass.load(std::memory_order_relaxed) ||
           changes.appliedSequence() != snapshotSequence.load(std::memory_order_relaxed);
}

void Processor::publishSnapshot()
{
    if (!product || !snapshotValues)
        return;
    // The write count is recorded before the values are copied.
    snapshotWrites = product->controlWriteCount();
    for (int32 i = 0; i < snapshotCount; ++i)
        snapshotValues[static_cast<size_t>(i)].store(
            product->getControlTarget(static_cast<uint32_t>(i)), std::memory_order_relaxed);
    snapshotBypass.store(bypass, std::memory_order_relaxed);
    float x = 0.0f, y = 0.0f;
    product->getJoystickValues(&x, &y);
    snapshotJoystickX.store(x, std::memory_order_relaxed);
    snapshotJoystickY.store(y, std::memory_order_relaxed);
    // The applied sequence is stored last, with release, so a reader that acquires it also sees
    // the values stored before it.
    snapshotSequence.store(changes.appliedSequence(), std::memory_order_release);
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

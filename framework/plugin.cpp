/*
 * Implements the effect base. It indexes the control list into a table of record pointers and a
 * sync table with two extra joystick slots. It converts normalised, plain and list values into
 * each record's bound variable. It glides smoothed float and double variables and the joystick
 * axes towards their targets, one step per smoothControls call. Two index sets keep this work
 * small: movingControls holds records whose smoother may still move, and sourcedControls holds
 * records bound to a host value queue. buildControlTables must run before any table-based call,
 * and prepareForProcessing primes the smoothers. Most virtual operations here do nothing and
 * report success.
 */
#include "framework/plugin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace
{

// Clamps a value into minValue..maxValue, whichever way round the creator gave them; false when
// the value (or the range) is NaN.
bool clampToRange(float minValue, float maxValue, float* value)
{
    if (std::isnan(*value))
        return false;
    // Ordering the bounds lets a reversed range still clamp: with min 10 and max 0, 12 becomes 10
    // and -3 becomes 0.
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    *value = std::min(std::max(*value, low), high);
    return !std::isnan(*value);
}

bool clampToRange(const CControlRecord& record, float* value)
{
    return clampToRange(record.minValue, record.maxValue, value);
}

int32_t saturateToInt32(double value)
{
    // The bounds are compared in double, where both int32 limits are exact. Every caller passes a
    // value that clampToRange has already cleared of NaN.
    if (value <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

uint32_t saturateToUInt32(double value)
{
    // Negative values become 0, and the upper bound is exact in double.
    if (value <= 0.0)
        return 0;
    if (value >= static_cast<double>(UINT32_MAX))
        return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// Rounds half up: the addition in float, the floor in double.
double roundHalfUp(float value)
{
    // Example: 2.5 gives 3 and -2.5 gives -2, so halves move towards plus infinity, not away from
    // zero.
    return std::floor(static_cast<double>(value + 0.5f));
}

// The entry a list control takes for a plain value.
uint32_t listEntryOfPlain(float value)
{
    // Example: a plain 1.5 selects entry 2 and 0.49 selects entry 0; negative values select entry
    // 0.
    return saturateToUInt32(roundHalfUp(value));
}

// Refuses NaN, clamps the rest to the joystick's -1..1.
bool clampAxis(float* value)
{
    if (std::isnan(*value))
        return false;
    *value = std::min(std::max(*value, -1.0f), 1.0f);
    return true;
}

} // namespace

CPlugIn::CPlugIn() : currentJoystickProgram(new CJoystickProgram())
{
    // Fills the note-frequency table as a geometric series: each entry is the previous one times a
    // fixed ratio. The running product is kept in double so float rounding does not build up
    // across the table.
    double frequency = 8.175798915636872;
    for (float& note : midiNoteFrequencies)
    {
        note = static_cast<float>(frequency);
        frequency *= 1.059463094359;
    }

    // The two axis records live outside the control list. The loop gives both controlID 0 and the
    // same MIDI settings; only their names and controller numbers differ.
    joystickXControl.displayName = "MIDI JS X";
    joystickXControl.midiController = 16;
    joystickYControl.displayName = "MIDI JS Y";
    joystickYControl.midiController = 17;
    for (CControlRecord* axis : {&joystickXControl, &joystickYControl})
    {
        axis->controlID = 0;
        axis->midiControlEnabled = false;
        axis->midiStatus = 176;
        axis->midiChannel = 0;
    }
}

CPlugIn::~CPlugIn()
{
    freeControlTables();
    delete currentJoystickProgram;
    // Preset extra data is released with std::free, so whatever stores it must allocate with
    // malloc, calloc or realloc. Deleting or freeing a null slot does nothing.
    for (int p = 0; p < kPresetCount; ++p)
    {
        delete presetJoystickPrograms[p];
        presetJoystickPrograms[p] = nullptr;
        std::free(presetExtraData[p]);
        presetExtraData[p] = nullptr;
    }
}

void CPlugIn::freeControlTables()
{
    // Both pointers are nulled, so a later rebuild or the destructor does not free them a second
    // time.
    delete[] syncTable;
    syncTable = nullptr;
    delete[] controlTable;
    controlTable = nullptr;
}

void CPlugIn::buildControlTables()
{
    // Rebuilding frees the old tables first. Any pointer into the old syncTable, such as the one
    // message 1 hands out, stops being valid.
    freeControlTables();
    controlCount = controlList.count();
    // Two extra slots, at controlCount and controlCount + 1, carry the joystick X and Y entries.
    // The value-initialising () leaves the two extra record pointers null.
    controlTable = new CControlRecord*[controlCount + 2]();
    syncTable = new CControlSyncEntry[controlCount + 2]();
    int32_t i = 0;
    for (CControlList::Node* node = controlList.head; node != nullptr; node = node->next, ++i)
    {
        // listIndex ties each record back to its slot; tableIndexOf checks it to tell table
        // records from any other record.
        node->record.listIndex = i;
        controlTable[i] = &node->record;
        syncTable[i].index = i;
        syncTable[i].controlID = node->record.controlID;
    }
    // resize empties both sets, so value-source bindings made before a rebuild are no longer
    // polled until they are bound again.
    movingControls.resize(controlCount);
    sourcedControls.resize(controlCount);
    // Every record starts moving; a first step shows which ones have settled.
    for (i = 0; i < controlCount; ++i)
        movingControls.insert(i);
}

// ---- Virtual operations: base behaviour ----

bool CPlugIn::prepareForProcessing()
{
    // With no tables there is nothing to prime, and the call still reports success.
    if (controlTable == nullptr)
        return true;
    // Glides from the previous preparation are first finished at their targets. The re-primed
    // smoothers then start from the value each control was heading to, not from a midway value.
    settleGlides();
    for (int32_t i = 0; i < controlCount; ++i)
    {
        CControlRecord* record = controlTable[i];
        if (record == nullptr || !record->smoothingEnabled)
            continue;
        // Each smoothed float or double control is primed at its variable's current value. A
        // double variable is primed through float, so its smoother starts at the float-rounded
        // value.
        if (record->dataType == kDataTypeFloat && record->floatVariable != nullptr)
            prepareSmoother(record, *record->floatVariable);
        else if (record->dataType == kDataTypeDouble && record->doubleVariable != nullptr)
            prepareSmoother(record, static_cast<float>(*record->doubleVariable));
    }
    // The joystick axes are primed too. wakeControl ignores them, because tableIndexOf gives -1
    // for records outside the table.
    if (joystickXControl.smoothingEnabled)
        prepareSmoother(&joystickXControl, joystickXControl.joystickValue);
    if (joystickYControl.smoothingEnabled)
        prepareSmoother(&joystickYControl, joystickYControl.joystickValue);
    // From here on, settleGlides and getControlTarget treat smoothingTarget as meaningful.
    smoothersPrepared = true;
    return true;
}

// The controls getControlTarget reads a target for: each takes that value now, written and
// notified as a restore writes it.
void CPlugIn::settleGlides()
{
    // Before the first preparation no target has been primed, so there is nothing to settle.
    if (controlTable == nullptr || !smoothersPrepared)
        return;
    for (int32_t i = movingControls.next(0); i >= 0; i = movingControls.next(i + 1))
    {
        CControlRecord* record = controlTable[i];
        // mayStillMove is true only for a smoothed float or double record with a bound variable,
        // and that guards the dereferences below.
        if (record == nullptr || !mayStillMove(*record))
            continue;
        ++controlWrites;
        if (record->dataType == kDataTypeFloat)
            *record->floatVariable = record->smoothingTarget;
        else
            *record->doubleVariable = record->smoothingTarget;
        onControlChanged(record->controlID);
    }
}

void CPlugIn::prepareSmoother(CControlRecord* record, float value)
{
    // Example: 100 ms at 48000 Hz gives 4800 samples, so a = exp(-6.2831855 / 4800) ≈ 0.99869 and
    // coefB ≈ 0.00131. A zero time gives a = 0.
    float a =
        std::exp(-6.2831855f / (record->smoothingTimeMs * 0.001f * static_cast<float>(sampleRate)));
    // A zero, negative or NaN time (or rate) must not make the smoother unstable: jump instead.
    if (!(a >= 0.0f && a < 1.0f))
        a = 0.0f;
    // Waking puts a table record back into movingControls so smoothControls steps it.
    wakeControl(record);
    CParameterSmoother& s = record->smoother;
    // State, last output and target all start at value, so the smoother begins at rest where the
    // variable already is. The double half copies the float coefficients.
    s.floatCoefA = a;
    s.floatCoefB = 1.0f - a;
    s.floatState = value;
    s.floatLastOutput = value;
    s.doubleCoefA = s.floatCoefA;
    s.doubleCoefB = s.floatCoefB;
    s.doubleState = s.floatState;
    s.doubleLastOutput = s.floatLastOutput;
    record->smoothingTarget = value;
}

bool CPlugIn::processFrame(const float*, float*, uint32_t, uint32_t)
{
    return true;
}
bool CPlugIn::onControlChanged(int32_t)
{
    return true;
}
bool CPlugIn::initialize()
{
    return true;
}
bool CPlugIn::onJoystickChanged(float, float, float, float, float, float)
{
    return true;
}
bool CPlugIn::processInterleavedBuffer(const float*, float*, uint32_t, uint32_t, uint32_t)
{
    return true;
}
bool CPlugIn::processChannelBuffers(float**, float**, uint32_t, uint32_t)
{
    return true;
}
bool CPlugIn::onMidiNoteOn(uint32_t, uint32_t, uint32_t)
{
    return true;
}
bool CPlugIn::onMidiNoteOff(uint32_t, uint32_t, uint32_t, bool)
{
    return true;
}
bool CPlugIn::onMidiModWheel(uint32_t, uint32_t)
{
    return true;
}
bool CPlugIn::onMidiPitchBend(uint32_t, int32_t, float)
{
    return true;
}
bool CPlugIn::onMidiReserved()
{
    return true;
}
bool CPlugIn::onMidiMessage(uint8_t, uint8_t, uint8_t, uint8_t)
{
    return true;
}
// The base adds nothing to the list and still reports success.
bool CPlugIn::buildControlList()
{
    return true;
}

void CPlugIn::handleMessage(int32_t code, ProcessMessage* message)
{
    if (message == nullptr)
        return;
    switch (code)
    {
        case kMessageApplyValues:
        {
            // Code 0 is refused whole unless the table exists and the entries are sized for this
            // table, at controlCount + 2. Host info is copied before any value is applied.
            if (message->valueEntries == nullptr || message->hostInfo == nullptr ||
                controlTable == nullptr || message->entryCount != controlCount + 2)
                return;
            hostInfo = *message->hostInfo;
            const CControlSyncEntry* entries = message->valueEntries;
            for (int32_t i = 0; i < controlCount; ++i)
            {
                // Only entries flagged changed are applied. Each goes through the normalised path,
                // and applyImmediately bypasses smoothing.
                if (controlTable[i] != nullptr && entries[i].changed)
                    setControlRecordNormalized(controlTable[i], entries[i].normalizedValue,
                                               message->applyImmediately);
            }
            // The two trailing entries are the joystick axes, and they carry plain axis values in
            // actualValue, not normalised ones.
            const CControlSyncEntry& x = entries[controlCount];
            const CControlSyncEntry& y = entries[controlCount + 1];
            if (!x.changed && !y.changed)
                return;
            ++controlWrites;
            // The X entry's frame flag is stored on both axis records.
            joystickXControl.joystickRotated = x.joystickRotated;
            joystickYControl.joystickRotated = x.joystickRotated;
            // A NaN on one axis skips only that axis; other values are clamped to -1..1.
            for (auto [axis, entry] :
                 {std::pair{&joystickXControl, &x}, std::pair{&joystickYControl, &y}})
            {
                float value = entry->actualValue;
                if (!clampAxis(&value))
                    continue;
                if (axis->smoothingEnabled && !message->applyImmediately)
                    axis->smoothingTarget = value;
                else
                    axis->joystickValue = value;
            }
            // Only the X axis's smoothing flag decides whether the mix waits for smoothControls.
            if (joystickXControl.smoothingEnabled && !message->applyImmediately)
                return; // smoothControls mixes on the following frames
            mixJoystickAndNotify(x.joystickRotated);
            return;
        }
        case kMessageReadMeters:
        {
            // Meter readings go into the plugin-owned syncTable. It is handed back through
            // meterEntries and stays valid until the tables are rebuilt or freed.
            if (syncTable == nullptr || controlTable == nullptr ||
                message->entryCount != controlCount + 2)
                return;
            for (int32_t i = 0; i < controlCount; ++i)
            {
                const CControlRecord* record = controlTable[i];
                if (record == nullptr || record->listIndex < 0 ||
                    record->listIndex >= controlCount + 2)
                    continue;
                CControlSyncEntry& entry = syncTable[record->listIndex];
                // Every record's entry is cleared first; only a meter with a bound variable
                // reports, with its raw reading carried in normalizedValue.
                entry.changed = false;
                if (record->controlType == kControlTypeMeter && record->meterVariable != nullptr)
                {
                    entry.normalizedValue = *record->meterVariable;
                    entry.changed = true;
                }
            }
            message->meterEntries = syncTable;
            return;
        }
        case kMessageHostInfo:
            // Code 2 only refreshes the transport information.
            if (message->hostInfo != nullptr)
                hostInfo = *message->hostInfo;
            return;
        default:
            return;
    }
}

// The base reports no linked updates and leaves the list untouched.
bool CPlugIn::collectLinkedControlUpdates(int32_t, float, CControlUpdateNode**, bool)
{
    return false;
}

void CPlugIn::freeLinkedControlUpdates(CControlUpdateNode** list)
{
    freeControlUpdateNodes(list);
}

// The base handles no GUI message and returns null.
void* CPlugIn::handleGuiMessage(GuiMessage*)
{
    return nullptr;
}

bool CPlugIn::setAuxInputInfo(AuxInputInfo*)
{
    return true;
}
bool CPlugIn::reservedHook()
{
    return true;
}

// The base processes no frames and returns 0.
uint32_t CPlugIn::processFrameRun(const FrameRun&)
{
    return 0;
}

// ---- Control values ----

CControlRecord* CPlugIn::recordAt(uint32_t index) const
{
    // controlCount is taken as at least 0, so the unsigned comparison cannot let an index through
    // when the count is negative.
    if (controlTable == nullptr || index >= static_cast<uint32_t>(std::max(controlCount, 0)))
        return nullptr;
    return controlTable[index];
}

void CPlugIn::setControlNormalized(uint32_t index, float normalized, bool immediate)
{
    setControlRecordNormalized(recordAt(index), normalized, immediate);
}

void CPlugIn::setControlRecordNormalized(CControlRecord* record, float normalized, bool immediate)
{
    // NaN is refused here, because plainOfNormalized would carry it through its clamp to 0..1.
    if (record == nullptr || std::isnan(normalized))
        return;
    float value = plainOfNormalized(*record, normalized);
    // Normalised writes round an int variable half up, while plain writes through
    // setControlRecordValue truncate.
    if (clampToRange(*record, &value))
        writeControl(record, value, IntConversion::RoundHalfUp, immediate);
}

float CPlugIn::plainOfNormalized(const CControlRecord& record, float normalized)
{
    return plainOfNormalized(record.minValue, record.maxValue, normalized);
}

float CPlugIn::plainOfNormalized(float minValue, float maxValue, float normalized)
{
    // The mapping is linear, with the position clamped to 0..1; for example, the range 20..20000
    // at 0.5 gives 10010. The log and volt-per-octave flags are not read here.
    normalized = std::min(std::max(normalized, 0.0f), 1.0f);
    return (maxValue - minValue) * normalized + minValue;
}

// The steps of setControlRecordNormalized and writeControl for a list control, in their order.
uint32_t CPlugIn::listEntryOfNormalized(float minValue, float maxValue, float normalized)
{
    // Example: a four-entry list (min 0, max 3) at 0.5 gives 1.5, which rounds half up to entry 2.
    // A NaN position gives entry 0.
    float value = plainOfNormalized(minValue, maxValue, normalized);
    if (!clampToRange(minValue, maxValue, &value))
        return 0;
    return listEntryOfPlain(value);
}

// Predicts what the bound variable would read after a set, without writing or notifying. It uses
// the conversion of the normalised or the plain setter, and returns current when the value or
// variable cannot be written. Example: an int control set to plain 2.7 gives 2, and a normalised
// set reaching 2.7 gives 3.
float CPlugIn::valueAfterSet(uint32_t index, float value, bool normalized, float current) const
{
    const CControlRecord* record = recordAt(index);
    if (record == nullptr || std::isnan(value))
        return current;
    if (normalized)
        value = plainOfNormalized(*record, value);
    if (!clampToRange(*record, &value))
        return current;
    switch (record->dataType)
    {
        case kDataTypeInt:
            if (record->intVariable == nullptr)
                return current;
            return static_cast<float>(saturateToInt32(
                normalized ? roundHalfUp(value) : std::trunc(static_cast<double>(value))));
        case kDataTypeFloat:
            return record->floatVariable != nullptr ? value : current;
        case kDataTypeDouble:
            return record->doubleVariable != nullptr
                       ? static_cast<float>(static_cast<double>(value))
                       : current;
        case kDataTypeUInt:
            return record->uintVariable != nullptr ? static_cast<float>(listEntryOfPlain(value))
                                                   : current;
        default:
            return current;
    }
}

void CPlugIn::setControlValue(uint32_t index, float plainValue)
{
    setControlRecordValue(recordAt(index), plainValue);
}

void CPlugIn::setControlRecordValue(CControlRecord* record, float plainValue)
{
    // Plain values are clamped to the range, truncate towards zero for an int variable, and go
    // through smoothing when it is enabled.
    if (record != nullptr && clampToRange(*record, &plainValue))
        writeControl(record, plainValue, IntConversion::Truncate, false);
}

// Writes a clamped plain value into the record's variable (or its smoothing target) and
// notifies; a list entry that does not change is neither written nor notified.
void CPlugIn::writeControl(CControlRecord* record, float value, IntConversion intConversion,
                           bool immediate)
{
    // The write counter advances even when the write is then dropped for a missing variable or an
    // unchanged list entry.
    ++controlWrites;
    switch (record->dataType)
    {
        // An int variable is never smoothed: it is written at once.
        case kDataTypeInt:
            if (record->intVariable == nullptr)
                return;
            *record->intVariable = saturateToInt32(intConversion == IntConversion::Truncate
                                                       ? std::trunc(static_cast<double>(value))
                                                       : roundHalfUp(value));
            break;
        case kDataTypeFloat:
            if (record->floatVariable == nullptr)
                return;
            // Waking before the choice puts the record back into movingControls either way;
            // smoothControls drops it again once mayStillMove finds it settled.
            wakeControl(record);
            if (record->smoothingEnabled && !immediate)
                record->smoothingTarget = value;
            else
                *record->floatVariable = value;
            break;
        case kDataTypeDouble:
            if (record->doubleVariable == nullptr)
                return;
            wakeControl(record);
            if (record->smoothingEnabled && !immediate)
                record->smoothingTarget = value;
            else
                *record->doubleVariable = value;
            break;
        case kDataTypeUInt:
        {
            if (record->uintVariable == nullptr)
                return;
            const uint32_t entry = listEntryOfPlain(value);
            if (entry == *record->uintVariable)
                return;
            *record->uintVariable = entry;
            break;
        }
        default:
            return;
    }
    // Once written, int, float and double values are always notified, even when they are
    // unchanged.
    onControlChanged(record->controlID);
}

namespace
{
// The bound variable as float; false for a record without a typed variable.
bool readVariable(const CControlRecord& record, float* value)
{
    switch (record.dataType)
    {
        case kDataTypeInt:
            if (record.intVariable == nullptr)
                return false;
            *value = static_cast<float>(*record.intVariable);
            return true;
        case kDataTypeFloat:
            if (record.floatVariable == nullptr)
                return false;
            *value = *record.floatVariable;
            return true;
        case kDataTypeDouble:
            if (record.doubleVariable == nullptr)
                return false;
            *value = static_cast<float>(*record.doubleVariable);
            return true;
        case kDataTypeUInt:
            if (record.uintVariable == nullptr)
                return false;
            *value = static_cast<float>(*record.uintVariable);
            return true;
        default:
            return false;
    }
}
} // namespace

float CPlugIn::getControlValue(uint32_t index) const
{
    const CControlRecord* record = recordAt(index);
    float value = 0.0f;
    // Records without a typed variable read as 0.
    if (record == nullptr || !readVariable(*record, &value))
        return 0.0f;
    return value;
}

float CPlugIn::getControlTarget(uint32_t index) const
{
    const CControlRecord* record = recordAt(index);
    if (record == nullptr)
        return 0.0f;
    // A control at rest holds its target, and a preparation aims each smoother at its value.
    if (record->smoothingEnabled && smoothersPrepared &&
        movingControls.contains(static_cast<int32_t>(index)) && mayStillMove(*record))
        return record->smoothingTarget;
    float value = 0.0f;
    return readVariable(*record, &value) ? value : 0.0f;
}

float CPlugIn::getControlNormalized(uint32_t index) const
{
    const CControlRecord* record = recordAt(index);
    float value = 0.0f;
    if (record == nullptr || !readVariable(*record, &value))
        return 0.0f;
    // Example: range 0..10 with value 5 gives 0.5, and the reversed range 10..0 with value 2 gives
    // 0.8. The result is not clamped, so a variable outside its range maps outside 0..1.
    const float span = record->maxValue - record->minValue;
    if (span == 0.0f)
        return 0.0f; // a one-point range has no normalised position
    return (value - record->minValue) / span;
}

CControlRecord* CPlugIn::findControlByID(int32_t controlID) const
{
    if (controlTable == nullptr)
        return nullptr;
    // Linear search in table order; with duplicate IDs, the first record wins.
    for (int32_t i = 0; i < controlCount; ++i)
        if (controlTable[i] != nullptr && controlTable[i]->controlID == controlID)
            return controlTable[i];
    return nullptr;
}

// ---- Vector joystick ----

void CPlugIn::getJoystickValues(float* x, float* y) const
{
    if (x != nullptr)
        *x = joystickXControl.joystickValue;
    if (y != nullptr)
        *y = joystickYControl.joystickValue;
}

void CPlugIn::setJoystickX(float x, bool rotated)
{
    // NaN is ignored, and other values are clamped to -1..1.
    if (!clampAxis(&x))
        return;
    ++controlWrites;
    // The frame flag is stored even when the value only becomes a smoothing target. While X is
    // smoothed, the mix waits for smoothControls.
    if (joystickXControl.smoothingEnabled)
        joystickXControl.smoothingTarget = x;
    else
        joystickXControl.joystickValue = x;
    joystickXControl.joystickRotated = rotated;
    if (joystickXControl.smoothingEnabled)
        return;
    mixJoystickAndNotify(rotated);
}

void CPlugIn::setJoystickY(float y, bool rotated)
{
    if (!clampAxis(&y))
        return;
    ++controlWrites;
    if (joystickYControl.smoothingEnabled)
        joystickYControl.smoothingTarget = y;
    else
        joystickYControl.joystickValue = y;
    joystickYControl.joystickRotated = rotated;
    // A Y change waits or mixes according to the X axis's smoothing flag, and it mixes with the X
    // record's frame flag.
    if (joystickXControl.smoothingEnabled)
        return;
    mixJoystickAndNotify(joystickXControl.joystickRotated);
}

void CPlugIn::mixJoystickAndNotify(bool rotated)
{
    double a, b, c, d, ac, bd;
    // Mixes the current axis values, not the smoothing targets, and passes the six results to
    // onJoystickChanged as float.
    computeVectorJoystickMix(joystickXControl.joystickValue, joystickYControl.joystickValue, &a, &b,
                             &c, &d, &ac, &bd, rotated);
    onJoystickChanged(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                      static_cast<float>(d), static_cast<float>(ac), static_cast<float>(bd));
}

// Turns a joystick position into gains for corners A, B, C and D and the crossfades AC and BD.
// When rotated, ac and bd follow x and y directly and the grid axes turn by 45 degrees (u ≈ x + y,
// w ≈ y − x). Otherwise ac and bd mix x − y and x + y, and the grid follows x and y.
void CPlugIn::computeVectorJoystickMix(double x, double y, double* a, double* b, double* c,
                                       double* d, double* ac, double* bd, bool rotated)
{
    constexpr double kRoot2 = 1.41421356;
    constexpr double kHalfRoot2 = 0.707106782373095;
    constexpr double kHalfRoot2Squared = 0.5000000016780315;
    double u, w;
    if (rotated)
    {
        *ac = (x + 1.0) * 0.5;
        *bd = (y + 1.0) * 0.5;
        u = (kRoot2 * x + kRoot2 * y) * kHalfRoot2;
        w = (kRoot2 * y - kRoot2 * x) * kHalfRoot2;
    }
    else
    {
        *ac = ((x - y) * kHalfRoot2Squared + 1.0) * 0.5;
        *bd = ((x + y) * kHalfRoot2Squared + 1.0) * 0.5;
        u = x;
        w = y;
    }
    // Each grid axis is scaled by 127, clamped to -128..127 and offset by 127, so the centre lands
    // on 127. Example: x = y = 1 gives gridX = gridY = 254, so B' ≈ 100.03, C' ≈ 0.39 and D' ≈
    // 0.002, and the gains are a = 0, b = 1, c ≈ 0.004 and d ≈ 0.
    const double gridX = std::min(std::max(u * 127.0, -128.0), 127.0) + 127.0;
    const double gridY = std::min(std::max(w * 127.0, -128.0), 127.0) + 127.0;
    // The exact centre is special-cased to four equal gains of 0.25.
    if (gridX == 127.0 && gridY == 127.0)
    {
        *a = *b = *c = *d = 0.25;
        return;
    }
    constexpr double k = 0.0015503875968992248; // 1/645
    // A takes whatever share of 100 the other three leave, and each gain is clamped to 0..1.
    // Example: x = y = -1 gives D' = 255 · 255 / 645 ≈ 100.81, so d = 1 and a clamps to 0.
    const double bPrime = gridX * gridY * k;
    const double cPrime = (255.0 - gridY) * gridX * k;
    const double dPrime = (255.0 - gridX) * (255.0 - gridY) * k;
    const auto unit = [](double v)
    {
        return std::max(0.0, std::min(1.0, v));
    };
    *a = unit((100.0 - bPrime - cPrime - dPrime) * 0.01);
    *b = unit(bPrime * 0.01);
    *c = unit(cPrime * 0.01);
    *d = unit(dPrime * 0.01);
}

// ---- Per-frame helpers ----

void CPlugIn::smoothControl(CControlRecord* record)
{
    // Notifies only while the smoother reports movement. The step that settles writes the exact
    // target and sends no notification.
    if (record == nullptr || !record->smoothingEnabled)
        return;
    if (record->dataType == kDataTypeFloat && record->floatVariable != nullptr)
    {
        if (record->smoother.process(record->smoothingTarget, record->floatVariable))
            onControlChanged(record->controlID);
    }
    else if (record->dataType == kDataTypeDouble && record->doubleVariable != nullptr)
    {
        if (record->smoother.process(static_cast<double>(record->smoothingTarget),
                                     record->doubleVariable))
            onControlChanged(record->controlID);
    }
}

void CPlugIn::smoothControls()
{
    if (controlTable == nullptr)
        return;
    // A record woken by a notification during the walk is stepped in this walk when it comes
    // later in the list, as a walk over every record would.
    for (int32_t i = movingControls.next(0); i >= 0; i = movingControls.next(i + 1))
    {
        CControlRecord* record = controlTable[i];
        smoothControl(record);
        // A record leaves the set once it has settled, or when its slot is empty; wakeControl adds
        // it back on its next float or double write.
        if (record == nullptr || !mayStillMove(*record))
            movingControls.erase(i);
    }

    // Joystick smoothing follows the X flag. While X is smoothed, the mix is recomputed and
    // notified on every call, moving or not, which also keeps controlsMoving true.
    if (!joystickXControl.smoothingEnabled)
        return;
    joystickXControl.smoother.process(joystickXControl.smoothingTarget,
                                      &joystickXControl.joystickValue);
    // An unsmoothed Y axis keeps the value its setter wrote.
    if (joystickYControl.smoothingEnabled)
        joystickYControl.smoother.process(joystickYControl.smoothingTarget,
                                          &joystickYControl.joystickValue);
    mixJoystickAndNotify(joystickXControl.joystickRotated);
}

// A glide can still move unless one step towards its target would change nothing. Records that are
// unsmoothed, or that lack a float or double variable, never count as moving.
bool CPlugIn::mayStillMove(const CControlRecord& record)
{
    if (!record.smoothingEnabled)
        return false;
    if (record.dataType == kDataTypeFloat && record.floatVariable != nullptr)
        return !record.smoother.isSettled(record.smoothingTarget, *record.floatVariable);
    if (record.dataType == kDataTypeDouble && record.doubleVariable != nullptr)
        return !record.smoother.isSettled(static_cast<double>(record.smoothingTarget),
                                          *record.doubleVariable);
    return false;
}

int32_t CPlugIn::tableIndexOf(const CControlRecord* record) const
{
    // Returns -1 for any record that is not the one stored at its listIndex, such as the joystick
    // records, whose listIndex stays -1. CControlSet ignores -1, so waking or binding such a
    // record changes no set.
    if (record == nullptr || controlTable == nullptr || record->listIndex < 0 ||
        record->listIndex >= controlCount || controlTable[record->listIndex] != record)
        return -1;
    return record->listIndex;
}

bool CPlugIn::controlsMoving() const
{
    return movingControls.next(0) >= 0 || joystickXControl.smoothingEnabled;
}

void CPlugIn::wakeControl(const CControlRecord* record)
{
    movingControls.insert(tableIndexOf(record));
}

void CPlugIn::pollValueSources()
{
    if (controlTable == nullptr)
        return;
    // Only records bound through bindValueSource are visited, and each call advances every bound
    // queue by one sample.
    for (int32_t i = sourcedControls.next(0); i >= 0; i = sourcedControls.next(i + 1))
    {
        CControlRecord* record = controlTable[i];
        if (record == nullptr || record->valueSource == nullptr)
            continue;
        double value = 0.0;
        // The queued value is normalised and is written immediately, bypassing smoothing, with
        // half-up rounding for int variables. When the queue has no value, the control is left as
        // it is.
        if (record->valueSource->getNextValue(&value))
            setControlRecordNormalized(record, static_cast<float>(value), true);
    }
}

void CPlugIn::bindValueSource(CControlRecord* record, IParamUpdateQueue* source)
{
    if (record == nullptr)
        return;
    // The pointer is stored even for a record outside the table, but only a table record joins
    // sourcedControls and gets polled.
    record->valueSource = source;
    const int32_t index = tableIndexOf(record);
    if (source != nullptr)
        sourcedControls.insert(index);
    else
        sourcedControls.erase(index);
}

void CPlugIn::unbindValueSources()
{
    // Records keep their valueSource pointers; they are only no longer polled until they are bound
    // again.
    sourcedControls.clear();
}

void CPlugIn::pollValueSourcesCopy()
{
    pollValueSources();
}

void CPlugIn::appendControlCopies(CControlList* destination) const
{
    if (controlTable == nullptr || destination == nullptr)
        return;
    // Copies are appended in table order, and empty slots are skipped.
    for (int32_t i = 0; i < controlCount; ++i)
        if (controlTable[i] != nullptr)
            destination->append(*controlTable[i]);
}

/*
 * Copying for a record whose five text fields are pointers into its own fixed buffers.
 * Construction points them at those buffers. A copy assigns the listed scalars and arrays, copies
 * each text through copyText into this record's buffers and points the field back at them, so a
 * copy never refers to the source's storage. Fields not assigned in copyFieldsFrom keep the
 * target's own values.
 */
#include "framework/control_record.h"

#include <algorithm>
#include <cstring>
#include <iterator>

CControlRecord::CControlRecord()
    : displayName(displayNameBuffer)
    , units(unitsBuffer)
    , variableName(variableNameBuffer)
    , enumStrings(enumStringsBuffer)
    , meterVariableName(meterVariableNameBuffer)
{
}

// Delegating first sets the text pointers to this record's buffers before they are written.
CControlRecord::CControlRecord(const CControlRecord& source) : CControlRecord()
{
    copyFieldsFrom(source);
}

CControlRecord& CControlRecord::operator=(const CControlRecord& source)
{
    // A self-assignment is skipped rather than copying each field onto itself.
    if (this != &source)
        copyFieldsFrom(source);
    return *this;
}

void CControlRecord::copyText(char* buffer, const char* text)
{
    // A null text is stored as an empty string.
    if (text == nullptr)
        text = "";
    // strnlen, not strncpy: a source that is one of our own buffers may not be padded.
    const size_t length = strnlen(text, kTextSize - 1);
    // memmove allows the source text to overlap this buffer; a 10-character name moves 10 bytes,
    // and the rest of the buffer, terminator included, is zeroed.
    std::memmove(buffer, text, length);
    std::memset(buffer + length, 0, kTextSize - length);
}

void CControlRecord::copyFieldsFrom(const CControlRecord& source)
{
    controlType = source.controlType;
    controlID = source.controlID;
    meterDetectMode = source.meterDetectMode;
    minValue = source.minValue;
    maxValue = source.maxValue;
    dataType = source.dataType;
    initialIntValue = source.initialIntValue;
    initialFloatValue = source.initialFloatValue;
    initialDoubleValue = source.initialDoubleValue;
    initialUIntValue = source.initialUIntValue;
    smoothingTarget = source.smoothingTarget;
    smoothingTimeMs = source.smoothingTimeMs;
    smoothingEnabled = source.smoothingEnabled;
    joystickValue = source.joystickValue;
    joystickRotated = source.joystickRotated;
    intVariable = source.intVariable;
    floatVariable = source.floatVariable;
    doubleVariable = source.doubleVariable;
    uintVariable = source.uintVariable;
    meterVariable = source.meterVariable;
    reservedFlag = source.reservedFlag;
    meterReservedFlagA = source.meterReservedFlagA;
    meterReservedFlagB = source.meterReservedFlagB;
    meterLogScale = source.meterLogScale;
    logControl = source.logControl;
    voltOctaveControl = source.voltOctaveControl;
    meterReservedInt = source.meterReservedInt;
    meterAttackMs = source.meterAttackMs;
    meterReleaseMs = source.meterReleaseMs;
    midiControlEnabled = source.midiControlEnabled;
    midiStatus = source.midiStatus;
    midiController = source.midiController;
    midiChannel = source.midiChannel;
    listIndex = source.listIndex;
    reservedInt = source.reservedInt;
    std::copy(std::begin(source.intSettings), std::end(source.intSettings), intSettings);
    std::copy(std::begin(source.presetValues), std::end(source.presetValues), presetValues);
    std::copy(std::begin(source.reservedInts), std::end(source.reservedInts), reservedInts);
    std::copy(std::begin(source.reservedFloats), std::end(source.reservedFloats), reservedFloats);
    valueSource = source.valueSource;

    // Texts are read through the source's pointers, which may point somewhere other than its
    // buffers.
    copyText(displayNameBuffer, source.displayName);
    copyText(unitsBuffer, source.units);
    copyText(variableNameBuffer, source.variableName);
    copyText(enumStringsBuffer, source.enumStrings);
    copyText(meterVariableNameBuffer, source.meterVariableName);
    // The pointers are set back to this record's own buffers after the copy.
    displayName = displayNameBuffer;
    units = unitsBuffer;
    variableName = variableNameBuffer;
    enumStrings = enumStringsBuffer;
    meterVariableName = meterVariableNameBuffer;
}

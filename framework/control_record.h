#pragma once

#include <cstdint>

#include "framework/param_update_queue.h"
#include "framework/parameter_smoother.h"

// Kinds of record (controlType).
constexpr int32_t kControlTypeVariable = 100;
constexpr int32_t kControlTypeMeter = 103;

// Type of the variable a record is bound to (dataType).
constexpr int32_t kDataTypeInt = 0;
constexpr int32_t kDataTypeFloat = 1;
constexpr int32_t kDataTypeDouble = 2;
constexpr int32_t kDataTypeUInt = 3; // list control: the value is the entry number
constexpr int32_t kDataTypeNone = 4;

// One control or meter of an effect: its kind, range, bound variable, texts, tapers, smoothing,
// meter and MIDI settings and preset values. Copies always own their texts; see the copy rules.
class CControlRecord
{
public:
    static constexpr int kTextSize = 1024; // each own text holds at most kTextSize - 1 characters
    static constexpr int kIntSettingCount = 32;
    static constexpr int kIntSettingDisplayPrecision = 16;
    static constexpr int kPresetCount = 16;
    static constexpr int kReservedCount = 64;

    int32_t controlType = 0;
    int32_t controlID = 0;
    int32_t meterDetectMode = 2; // 0 peak, 1 mean square, 2 RMS
    float minValue = 0.0f;
    float maxValue = 0.0f; // a list control: number of entries minus one
    int32_t dataType = kDataTypeNone;
    float initialIntValue = 0.0f;
    float initialFloatValue = 0.0f;
    float initialDoubleValue = 0.0f;
    float initialUIntValue = 0.0f;
    float smoothingTarget = 0.0f;
    CParameterSmoother smoother;
    float smoothingTimeMs = 100.0f;
    bool smoothingEnabled = false;
    float joystickValue = 0.0f;   // joystick records only: axis value, -1 to 1
    bool joystickRotated = false; // joystick records only: coordinate frame of the mix
    int32_t* intVariable = nullptr;
    float* floatVariable = nullptr;
    double* doubleVariable = nullptr;
    uint32_t* uintVariable = nullptr;
    float* meterVariable = nullptr;
    // Each points at the matching own buffer, or at a constant text the creator chose.
    const char* displayName;
    const char* units;
    const char* variableName;
    const char* enumStrings; // comma-separated list entries
    const char* meterVariableName;
    char displayNameBuffer[kTextSize] = {};
    char unitsBuffer[kTextSize] = {};
    char variableNameBuffer[kTextSize] = {};
    char meterVariableNameBuffer[kTextSize] = {};
    char enumStringsBuffer[kTextSize] = {};
    bool reservedFlag = false;
    bool meterReservedFlagA = false;
    bool meterReservedFlagB = false;
    bool meterLogScale = false;
    bool logControl = false;
    bool voltOctaveControl = false;
    int32_t meterReservedInt = 0;
    float meterAttackMs = 10.0f;
    float meterReleaseMs = 500.0f;
    bool midiControlEnabled = false;
    int32_t midiStatus = 176;
    int32_t midiController = 3;
    int32_t midiChannel = 0;
    int32_t listIndex = -1;
    int32_t reservedInt = -1;
    int32_t intSettings[kIntSettingCount] = {};
    double presetValues[kPresetCount] = {}; // element 0 is the initial value
    int32_t reservedInts[kReservedCount] = {};
    float reservedFloats[kReservedCount] = {};
    IParamUpdateQueue* valueSource = nullptr; // not owned

    CControlRecord();
    // The copy gets a zero smoother and its own copies of the texts.
    CControlRecord(const CControlRecord& source);
    // Keeps this record's smoother; texts are copied into its own buffers.
    CControlRecord& operator=(const CControlRecord& source);
    ~CControlRecord() = default;

    int32_t displayPrecision() const { return intSettings[kIntSettingDisplayPrecision]; }
    void setDisplayPrecision(int32_t digits) { intSettings[kIntSettingDisplayPrecision] = digits; }

    // Copies at most kTextSize - 1 characters of text (null reads as "") into a kTextSize buffer,
    // NUL-filling the rest.
    static void copyText(char* buffer, const char* text);

private:
    void copyFieldsFrom(const CControlRecord& source);
};

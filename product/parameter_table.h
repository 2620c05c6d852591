#pragma once

#include <cstdint>

#include "framework/control_record.h"

class CTarnwickVTwo;

// Row types of the product's parameter table. The rows themselves live in parameter_table.cpp,
// one per control, in list order; CTarnwickVTwo::buildControlList turns them into records.

// The member a control row is bound to; the member's type decides the record's data type.
struct ControlBinding
{
    int32_t dataType = kDataTypeNone;
    int32_t CTarnwickVTwo::*intMember = nullptr;
    float CTarnwickVTwo::*floatMember = nullptr;
    double CTarnwickVTwo::*doubleMember = nullptr;
    uint32_t CTarnwickVTwo::*uintMember = nullptr;
    const char* name = "";

    constexpr ControlBinding(int32_t CTarnwickVTwo::*member, const char* memberName)
        : dataType(kDataTypeInt)
        , intMember(member)
        , name(memberName)
    {
    }
    constexpr ControlBinding(float CTarnwickVTwo::*member, const char* memberName)
        : dataType(kDataTypeFloat)
        , floatMember(member)
        , name(memberName)
    {
    }
    constexpr ControlBinding(double CTarnwickVTwo::*member, const char* memberName)
        : dataType(kDataTypeDouble)
        , doubleMember(member)
        , name(memberName)
    {
    }
    constexpr ControlBinding(uint32_t CTarnwickVTwo::*member, const char* memberName)
        : dataType(kDataTypeUInt)
        , uintMember(member)
        , name(memberName)
    {
    }
};

// Host taper, smoothing and a preset-0 value that differs from the default.
struct ControlFlags
{
    bool voltOctave = false;
    bool smoothed = false;
    bool overridesPreset0 = false;
    double preset0 = 0.0;
};

struct ControlRow
{
    int32_t index;     // list index: host parameter ID and UI control tag
    int32_t controlID; // passed to onControlChanged
    ControlBinding variable;
    const char* displayName;
    const char* units;
    float minValue;
    float maxValue;      // list controls: item count - 1
    double defaultValue; // the decimal default; the member takes it in its own type
    ControlFlags flags;
    const char* enumStrings; // list items, comma-separated (list controls only, else nullptr)
};

struct MeterRow
{
    int32_t index;
    int32_t controlID;
    float CTarnwickVTwo::*variable;
    const char* variableName;
    const char* displayName;
    bool dbScale;
};

namespace parameter_table
{

constexpr int kControlCount = 118;
constexpr int kMeterCount = 5;

constexpr ControlFlags kLinear{};
constexpr ControlFlags kVoltOctave{true, false, false, 0.0};
constexpr ControlFlags kSmoothed{false, true, false, 0.0};
constexpr ControlFlags preset0(double value)
{
    return {false, false, true, value};
}

// Texts shared by every record of the table.
constexpr const char* kNonListEnumStrings = "SEL1,SEL2,SEL3";

} // namespace parameter_table

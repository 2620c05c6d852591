/*
 * Declares a test effect that builds its control list in its constructor from records bound to its
 * own member variables, then calls buildControlTables so that record() can reach each record by
 * table index. Its overrides log every changed control ID and every joystick mix, so tests can
 * check notifications.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "framework/plugin.h"

// A small effect that drives the base class: one control of each data type, a smoothed float, a
// smoothed double, a record without a variable and a meter. It records every notification.
class CFrameworkTestEffect : public CPlugIn
{
public:
    // Table indices, in the same order as the add calls in buildControlList; kCount is the number
    // of records.
    enum Index : uint32_t
    {
        kInt,
        kFloat,
        kDouble,
        kList,
        kSmoothFloat,
        kSmoothDouble,
        kNone,
        kMeter,
        kCount
    };
    // Control IDs start at 10 and follow the Index order one for one.
    enum ID : int32_t
    {
        kIDInt = 10,
        kIDFloat,
        kIDDouble,
        kIDList,
        kIDSmoothFloat,
        kIDSmoothDouble,
        kIDNone,
        kIDMeter
    };

    struct JoystickCall
    {
        float a, b, c, d, ac, bd;
    };

    int32_t m_nCount = 0;
    float m_fGain = 0.0f;
    double m_dBrightness = 0.0;
    uint32_t m_uMode = 0;
    float m_fLevel = 0.0f;
    double m_dTone = 0.0;
    float m_fMeter = 0.0f;

    std::vector<int32_t> changes;
    std::vector<JoystickCall> joystickCalls;

    CFrameworkTestEffect() { buildControlList(); }

    // Each lambda stores a pointer to a member of this object, so the records' variables are valid
    // only while the effect lives.
    bool buildControlList() override
    {
        add(kIDInt, kDataTypeInt, 201.0f, 300.0f, "Count",
            [&](CControlRecord& r) { r.intVariable = &m_nCount; });
        add(kIDFloat, kDataTypeFloat, -12.0f, 12.0f, "Gain",
            [&](CControlRecord& r) { r.floatVariable = &m_fGain; });
        add(kIDDouble, kDataTypeDouble, 0.0f, 10.0f, "Brightness",
            [&](CControlRecord& r) { r.doubleVariable = &m_dBrightness; });
        add(kIDList, kDataTypeUInt, 0.0f, 3.0f, "Mode",
            [&](CControlRecord& r)
            {
                r.uintVariable = &m_uMode;
                r.enumStrings = "A,B,C,D";
            });
        add(kIDSmoothFloat, kDataTypeFloat, 0.0f, 1.0f, "Level",
            [&](CControlRecord& r)
            {
                r.floatVariable = &m_fLevel;
                r.smoothingEnabled = true;
            });
        add(kIDSmoothDouble, kDataTypeDouble, 0.0f, 1.0f, "Tone",
            [&](CControlRecord& r)
            {
                r.doubleVariable = &m_dTone;
                r.smoothingEnabled = true;
            });
        add(kIDNone, kDataTypeNone, 0.0f, 1.0f, "Label", [](CControlRecord&) {});
        add(kIDMeter, kDataTypeFloat, 0.0f, 1.0f, "Meter",
            [&](CControlRecord& r)
            {
                r.controlType = kControlTypeMeter;
                r.meterVariable = &m_fMeter;
            });
        // Every add comes before this call, so it sees all eight records.
        buildControlTables();
        return true;
    }

    bool onControlChanged(int32_t controlID) override
    {
        changes.push_back(controlID);
        return true;
    }

    bool onJoystickChanged(float a, float b, float c, float d, float ac, float bd) override
    {
        joystickCalls.push_back({a, b, c, d, ac, bd});
        return true;
    }

    CControlRecord& record(uint32_t index) { return *controlTable[index]; }

private:
    template <typename Bind>
    void add(int32_t id, int32_t dataType, float minValue, float maxValue, const char* name,
             Bind bind)
    {
        // Starts each record as a plain variable control; bind then sets the typed variable
        // pointer and may change the type, as the meter does.
        CControlRecord r;
        r.controlType = kControlTypeVariable;
        r.controlID = id;
        r.dataType = dataType;
        r.minValue = minValue;
        r.maxValue = maxValue;
        r.displayName = name;
        bind(r);
        // The list stores a copy, so the name and the enum text are copied into the stored
        // record's own buffers.
        controlList.append(r);
    }
};

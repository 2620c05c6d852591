// The effect of the end-to-end test bundle: the product-shaped test effect made audible, so a
// host sees what reached it. Output = input x Brightness; a note on adds note/128 at its frame,
// a note off subtracts it; meter 0 shows |output| of the last frame, meters 1 and 2 the last
// controller message (number / 128, value / 128). Brightness answers MIDI controller 74;
// preset 0 moves Brightness, Freq 3 and Seed 0; no tail.
#include "wrapper_test_effect.h"

#include "wrapper/create_product_effect.h"

#include <cmath>

namespace
{

constexpr int kBrightnessIndex = CWrapperTestEffect::kFloatCount + CWrapperTestEffect::kListCount +
                                 CWrapperTestEffect::kIntCount;

TestEffectOptions hostTestOptions()
{
    TestEffectOptions options;
    options.tailTimeMs = 0.0f;
    return options;
}

class CHostTestEffect : public CWrapperTestEffect
{
public:
    CHostTestEffect() : CWrapperTestEffect(hostTestOptions())
    {
        for (int32_t i = 0; i < controlList.count(); ++i)
        {
            CControlRecord* record = controlList.getAt(i);
            if (!record)
                continue;
            if (record->floatVariable)
                record->presetValues[0] = *record->floatVariable;
            else if (record->uintVariable)
                record->presetValues[0] = *record->uintVariable;
            else if (record->intVariable)
                record->presetValues[0] = *record->intVariable;
            else if (record->doubleVariable)
                record->presetValues[0] = *record->doubleVariable;
        }
        controlList.getAt(3)->presetValues[0] = 440.0;                        // Freq 3, Hz
        controlList.getAt(kFloatCount + kListCount)->presetValues[0] = 777.0; // Seed 0
        CControlRecord* brightnessRecord = controlList.getAt(kBrightnessIndex);
        brightnessRecord->presetValues[0] = 0.75;
        brightnessRecord->midiControlEnabled = true;
        brightnessRecord->midiController = 74;
    }

    bool processFrame(const float* inputs, float* outputs, uint32_t inputCount,
                      uint32_t outputCount) override
    {
        smoothControls();
        for (uint32_t c = 0; c < outputCount; ++c)
            outputs[c] =
                (c < inputCount ? inputs[c] : 0.0f) * static_cast<float>(brightness) + mark;
        mark = 0.0f;
        meters[0] = outputCount > 0 ? std::fabs(outputs[0]) : 0.0f;
        return true;
    }

    bool onMidiNoteOn(uint32_t, uint32_t note, uint32_t) override
    {
        mark += static_cast<float>(note) / 128.0f;
        return true;
    }

    bool onMidiNoteOff(uint32_t, uint32_t note, uint32_t, bool) override
    {
        mark -= static_cast<float>(note) / 128.0f;
        return true;
    }

    bool onMidiMessage(uint8_t, uint8_t status, uint8_t data1, uint8_t) override
    {
        meters[1] = status / 128.0f; // meters travel normalised
        meters[2] = data1 / 128.0f;
        return true;
    }

private:
    float mark = 0.0f;
};

} // namespace

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

CPlugIn* createProductEffect()
{
    try
    {
        return new CHostTestEffect();
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

#include "processor_fixture.h"

#include "wrapper/fast_math.h"
#include "wrapper/utf16_text.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>

#include <cmath>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Vrel2VST3;
using namespace TestEffectLayout;

namespace
{

// Counts what the plug-in tells the host.
class CountingHandler : public IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(ParamID, ParamValue) override
    {
        ++edits;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        ++restarts;
        lastFlags = flags;
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IComponentHandler)
        QUERY_INTERFACE(iid, obj, IComponentHandler::iid, IComponentHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int edits = 0;
    int restarts = 0;
    int32 lastFlags = 0;
};

std::u16string u16(const char16* s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s));
}

class ControllerOperations : public ProcessorFixture
{
protected:
    CountingHandler handler; // outlives the processors, which the fixture ends in TearDown
};

TEST_F(ControllerOperations, PresetZeroLoadsEveryControlAndTheJoystick)
{
    Processor* p = make();
    p->setComponentHandler(&handler);
    CWrapperTestEffect& fx = effectOf(p);
    fx.controlTable[kLevel0]->presetValues[0] = 6.0;
    fx.controlTable[kLogFreq]->presetValues[0] = 20.0; // its minimum: t = 0, h = 0
    fx.controlTable[kVoltOctRate]->presetValues[0] = 1.0;
    fx.controlTable[kAmpList]->presetValues[0] = 2.0;
    fx.controlTable[kFirstInt]->presetValues[0] = 500.0;
    fx.joystickXControl.presetValues[0] = 0.5;
    fx.joystickYControl.presetValues[0] = 0.5;
    fx.guiMessageCounts[kGuiParameterChanged] = 0;

    ASSERT_EQ(p->setParamNormalized(kParamFactoryPresets, 0.0), kResultOk);

    // The effect gets the linear value of each preset value.
    EXPECT_EQ(fx.controlTable[kLevel0]->smoothingTarget, 6.0f); // smoothed: glides there
    EXPECT_EQ(fx.floats[kLogFreq], 20.0f);
    EXPECT_NEAR(fx.floats[kVoltOctRate], 1.0f, 1e-6f);
    EXPECT_EQ(fx.lists[2], 2u);
    EXPECT_EQ(fx.ints[0], 500);
    float x = 1, y = 0;
    fx.getJoystickValues(&x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_NEAR(y, 0.500076f, 1e-6f);
    // The host gets the value its intake turns back into that linear value.
    EXPECT_DOUBLE_EQ(p->getParamNormalized(kLevel0), 0.75);
    EXPECT_DOUBLE_EQ(p->getParamNormalized(kLogFreq), 0.0);
    const float volt = fastlog2(1.0f * (1.0f / 0.25f)) / fastlog2(4.0f * (1.0f / 0.25f));
    EXPECT_FLOAT_EQ(static_cast<float>(p->getParamNormalized(kVoltOctRate)), volt);
    EXPECT_NEAR(p->getParamNormalized(kVoltOctRate), 0.5, 1e-4);
    EXPECT_NEAR(p->getParamNormalized(kAmpList), 2.0 / 3.0, 1e-7);
    EXPECT_DOUBLE_EQ(p->getParamNormalized(kParamJoystickX), 0.5);
    EXPECT_NEAR(p->getParamNormalized(kParamJoystickY), 0.750038, 1e-6);
    // Once for the preset parameter, once per record, twice for the joystick.
    EXPECT_EQ(fx.guiMessageCounts[kGuiParameterChanged],
              1 + CWrapperTestEffect::kControlCount + CWrapperTestEffect::kMeterCount + 2);
    EXPECT_EQ(handler.restarts, 1);
    EXPECT_EQ(handler.lastFlags, kParamValuesChanged);
}

TEST_F(ControllerOperations, PresetItemsMapToTheNamedSlotsInOrder)
{
    TestEffectOptions options;
    options.presetNames[0] = nullptr;
    options.presetNames[1] = "Clean";
    options.presetNames[2] = "";
    options.presetNames[3] = "Lead";
    Processor* p = make(options);
    CWrapperTestEffect& fx = effectOf(p);
    for (int slot = 0; slot < CPlugIn::kPresetCount; ++slot)
        fx.controlTable[kFirstInt]->presetValues[slot] = 100.0 * slot;
    ASSERT_EQ(p->setParamNormalized(kParamFactoryPresets, 1.0), kResultOk); // item 1: "Lead"
    EXPECT_EQ(fx.ints[0], 300);
    ASSERT_EQ(p->setParamNormalized(kParamFactoryPresets, 0.0), kResultOk); // item 0: "Clean"
    EXPECT_EQ(fx.ints[0], 100);
}

TEST_F(ControllerOperations, AOnePointRangeGivesNoNaN)
{
    TestEffectOptions options;
    options.leadingRecordType = kControlTypeVariable; // range 0..0 at list index 0
    Processor* p = make(options);
    ASSERT_EQ(p->setParamNormalized(kParamFactoryPresets, 0.0), kResultOk);
    EXPECT_TRUE(std::isfinite(p->getParamNormalized(0)));
    const std::vector<uint8_t> state = stateOf(p);
    ASSERT_EQ(setComponentStateOf(p, state), kResultOk);
    EXPECT_TRUE(std::isfinite(p->getParamNormalized(0)));
}

TEST_F(ControllerOperations, EveryParameterChangeIsToldToTheEffect)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    EXPECT_EQ(p->setParamNormalized(kLevel0, 0.25), kResultOk);
    EXPECT_EQ(fx.lastGuiParameterIndex, kLevel0);
    EXPECT_EQ(fx.lastGuiNormalizedValue, 0.25);
    EXPECT_EQ(fx.floats[kLevel0], 0.0f); // the host's own parameter only
    EXPECT_EQ(p->setParamNormalized(0x7777, 0.5), kResultFalse);
    EXPECT_EQ(fx.lastGuiParameterIndex, 0x7777);
    EXPECT_EQ(fx.guiMessageCounts[kGuiParameterChanged], 2);
}

TEST_F(ControllerOperations, MidiControllerMapping)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    fx.controlTable[kLevel0]->midiControlEnabled = true;
    fx.controlTable[kLevel0]->midiController = 3;
    fx.controlTable[kFirstInt]->midiControlEnabled = true;
    fx.controlTable[kFirstInt]->midiController = 3;
    fx.controlTable[kBrightness]->midiController = 3; // not enabled
    fx.controlTable[kLogFreq]->midiControlEnabled = true;
    fx.controlTable[kLogFreq]->midiController = 20;

    struct Case
    {
        int32 bus;
        CtrlNumber controller;
        tresult result;
        ParamID id;
    };
    const Case cases[] = {
        {0, kCtrlModWheel, kResultOk, kParamMidiModWheel},
        {0, kCtrlVolume, kResultOk, kParamMidiVolume},
        {0, kCtrlPan, kResultOk, kParamMidiPan},
        {0, kCtrlExpression, kResultOk, kParamMidiExpression},
        {0, kCtrlSustainOnOff, kResultOk, kParamMidiSustainPedal},
        {0, kCtrlAllNotesOff, kResultOk, kParamMidiAllNotesOff},
        {0, kAfterTouch, kResultOk, kParamMidiChannelPressure},
        {0, kPitchBend, kResultOk, kParamMidiPitchBend},
        {0, 3, kResultOk, static_cast<ParamID>(kFirstInt)}, // the later of two learned
        {0, 20, kResultOk, static_cast<ParamID>(kLogFreq)},
        {0, 74, kResultFalse, 0},
        {1, kCtrlModWheel, kResultFalse, 0x12345},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus << " controller " << c.controller);
        ParamID id = 0x12345;
        EXPECT_EQ(p->getMidiControllerAssignment(c.bus, 5, c.controller, id), c.result);
        EXPECT_EQ(id, c.id);
    }
}

TEST_F(ControllerOperations, EditorTexts)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    EXPECT_EQ(p->receiveText("VSTGUITimerPing"), kResultOk);
    EXPECT_EQ(fx.guiMessageCounts[kGuiTimerPing], 1);
    EXPECT_EQ(p->receiveText("RecreateView"), kResultOk);
    EXPECT_EQ(fx.guiMessageCounts[kGuiEditorOpened], 1);
    EXPECT_EQ(p->receiveText("SomethingElse"), kResultOk);
    EXPECT_EQ(p->receiveText(nullptr), kResultOk);
    int total = 0;
    for (int count : fx.guiMessageCounts)
        total += count;
    EXPECT_EQ(total, 2);

    Processor* bare = makeWithoutEffect();
    EXPECT_EQ(bare->receiveText("VSTGUITimerPing"), kResultOk);
}

TEST_F(ControllerOperations, ProgramListOfTheFactoryPresets)
{
    Processor* p = make();
    ASSERT_EQ(p->getProgramListCount(), 1);
    ProgramListInfo info{};
    ASSERT_EQ(p->getProgramListInfo(0, info), kResultOk);
    EXPECT_EQ(info.id, kPresetsProgramListID);
    EXPECT_EQ(u16(info.name), u"Presets");
    EXPECT_EQ(info.programCount, 1);
    EXPECT_EQ(p->getProgramListInfo(1, info), kResultFalse);
    String128 name{};
    ASSERT_EQ(p->getProgramName(kPresetsProgramListID, 0, name), kResultOk);
    EXPECT_EQ(u16(name), u"Factory Preset");
    EXPECT_EQ(p->getProgramName(kPresetsProgramListID, 1, name), kResultFalse);
    EXPECT_EQ(p->getProgramName(kPresetsProgramListID, -1, name), kResultFalse);
    EXPECT_EQ(p->getProgramName(1234, 0, name), kResultFalse);

    TestEffectOptions options;
    options.presetNames[0] = nullptr;
    Processor* none = make(options);
    EXPECT_EQ(none->getProgramListCount(), 0);
    EXPECT_EQ(none->getProgramListInfo(0, info), kResultFalse);
}

TEST_F(ControllerOperations, SingleEventDispatch)
{
    Processor* p = make();
    Event on{};
    on.type = Event::kNoteOnEvent;
    on.noteOn.pitch = 64;
    on.noteOn.velocity = 1.0f;
    EXPECT_TRUE(p->dispatchMidiEvent(on));
    Event pressure{};
    pressure.type = Event::kPolyPressureEvent;
    EXPECT_FALSE(p->dispatchMidiEvent(pressure));
    EXPECT_EQ(effectOf(p).midiCallCount, 2);
}

} // namespace

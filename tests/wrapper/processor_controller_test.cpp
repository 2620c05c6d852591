/*
 * Tests the Processor's edit-controller side with the test effect loaded: how a factory preset
 * reaches the effect and the host's normalised parameters, MIDI controller mapping, editor text
 * messages, the program list, and index and argument checks on units and parameters. Non-finite,
 * out-of-range and unknown values are checked across every kind of parameter. ControllerOperations
 * builds processors through the fixture's make, which initialises them and ends them in TearDown.
 * CountingHandler and TextMessage report fixed reference counts and never delete themselves, so
 * the tests keep them as plain members or locals. The last test shows that exceptions from the
 * effect turn into result codes.
 */
#include "processor_fixture.h"

#include "wrapper/utf16_text.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>

#include <cmath>
#include <limits>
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
    // Records the flags so a test can see which kind of restart the processor asked the host for.
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        ++restarts;
        lastFlags = flags;
        return kResultOk;
    }
    // Answers only FUnknown and IComponentHandler; anything else is refused and the out pointer is
    // nulled.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IComponentHandler)
        QUERY_INTERFACE(iid, obj, IComponentHandler::iid, IComponentHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    // Fixed counts: the processor may take and drop references without ever deleting an object
    // that the test owns.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int edits = 0;
    int restarts = 0;
    int32 lastFlags = 0;
};

// A message whose attribute list may be missing.
class TextMessage : public IMessage
{
public:
    // A null attribute list lets a test send a message that has no attributes.
    explicit TextMessage(IAttributeList* attributes) : attributes(attributes) {}
    FIDString PLUGIN_API getMessageID() override { return "TextMessage"; }
    void PLUGIN_API setMessageID(FIDString) override {}
    IAttributeList* PLUGIN_API getAttributes() override { return attributes; }
    // Refuses every interface, so the processor can use the message only through the IMessage
    // methods it is called with.
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    IAttributeList* attributes;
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
    // Slot 0 of each record gets a distinct value so the test can see that each one was applied.
    fx.controlTable[kLevel0]->presetValues[0] = 6.0;
    fx.controlTable[kLogFreq]->presetValues[0] = 20.0; // its minimum: t = 0, h = 0
    fx.controlTable[kVoltOctRate]->presetValues[0] = 1.0;
    fx.controlTable[kAmpList]->presetValues[0] = 2.0;
    fx.controlTable[kFirstInt]->presetValues[0] = 500.0;
    fx.joystickXControl.presetValues[0] = 0.5;
    fx.joystickYControl.presetValues[0] = 0.5;
    // Cleared so the count below reflects only this preset load.
    fx.guiMessageCounts[kGuiParameterChanged] = 0;

    // Normalised 0.0 selects item 0 of the preset list, here the only factory preset.
    ASSERT_EQ(p->setParamNormalized(kParamFactoryPresets, 0.0), kResultOk);

    // The effect gets the linear value of each preset value.
    EXPECT_EQ(fx.controlTable[kLevel0]->smoothingTarget, 6.0f); // smoothed: glides there
    EXPECT_EQ(fx.floats[kLogFreq], 20.0f);
    EXPECT_NEAR(fx.floats[kVoltOctRate], 1.0f, 1e-6f);
    EXPECT_EQ(fx.lists[2], 2u);
    EXPECT_EQ(fx.ints[0], 500);
    // Both start at values the effect does not produce, so the test sees that both were written.
    float x = 1, y = 0;
    fx.getJoystickValues(&x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_NEAR(y, 0.500076f, 1e-6f);
    // The host gets the value its intake turns back into that linear value.
    EXPECT_DOUBLE_EQ(p->getParamNormalized(kLevel0), 0.75);
    EXPECT_DOUBLE_EQ(p->getParamNormalized(kLogFreq), 0.0);
    // A volt/octave control's is its parameter's own value for the plain value.
    const ParamValue volt = p->getParamNormalized(kVoltOctRate);
    EXPECT_EQ(volt, p->getParameterObject(kVoltOctRate)->toNormalized(1.0));
    // 1.0 is two octaves above 0.25 and two below 4, so it sits near the middle of the range.
    EXPECT_NEAR(volt, 0.5, 1e-4);
    // A round trip through the plain value must return exactly the same normalised value.
    EXPECT_EQ(
        p->plainParamToNormalized(kVoltOctRate, p->normalizedParamToPlain(kVoltOctRate, volt)),
        volt);
    // Item 2 of four items lies at 2 / (4 - 1).
    EXPECT_NEAR(p->getParamNormalized(kAmpList), 2.0 / 3.0, 1e-7);
    EXPECT_DOUBLE_EQ(p->getParamNormalized(kParamJoystickX), 0.5);
    EXPECT_NEAR(p->getParamNormalized(kParamJoystickY), 0.750038, 1e-6);
    // Once for the preset parameter, once per record, twice for the joystick.
    EXPECT_EQ(fx.guiMessageCounts[kGuiParameterChanged],
              1 + CWrapperTestEffect::kControlCount + CWrapperTestEffect::kMeterCount + 2);
    // A single restart with kParamValuesChanged makes the host reread every parameter after the
    // preset.
    EXPECT_EQ(handler.restarts, 1);
    EXPECT_EQ(handler.lastFlags, kParamValuesChanged);
}

TEST_F(ControllerOperations, PresetItemsMapToTheNamedSlotsInOrder)
{
    TestEffectOptions options;
    // Slot 0 has no name and slot 2 an empty one, so the list holds only "Clean" (slot 1) and
    // "Lead" (slot 3), as items 0 and 1.
    options.presetNames[0] = nullptr;
    options.presetNames[1] = "Clean";
    options.presetNames[2] = "";
    options.presetNames[3] = "Lead";
    Processor* p = make(options);
    CWrapperTestEffect& fx = effectOf(p);
    // Slot n holds 100 * n, so the int read back shows which slot was loaded: 300 means slot 3.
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
    // A range of a single point gives zero width, which a normalisation must not divide by.
    options.leadingRecordType = kControlTypeVariable; // range 0..0 at list index 0
    Processor* p = make(options);
    ASSERT_EQ(p->setParamNormalized(kParamFactoryPresets, 0.0), kResultOk);
    EXPECT_TRUE(std::isfinite(p->getParamNormalized(0)));
    // A save followed by a load must also leave the value finite.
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
    // An unknown ID is refused, but the effect still hears of it, so both calls count.
    EXPECT_EQ(p->setParamNormalized(0x7777, 0.5), kResultFalse);
    EXPECT_EQ(fx.lastGuiParameterIndex, 0x7777);
    EXPECT_EQ(fx.guiMessageCounts[kGuiParameterChanged], 2);
}

TEST_F(ControllerOperations, MidiControllerMapping)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    // Two enabled records learn controller 3, and a third learns it without being enabled, so only
    // the first two compete for it.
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
    // The fixed controllers map to their own parameters; controller 74 has no record and yields
    // kResultFalse with the ID cleared; bus 1 is refused and leaves the ID untouched.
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
        // Preset so the test can tell whether the call wrote the ID.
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
    // Unknown text and a null pointer are still accepted, but neither reaches any of the effect's
    // counters.
    EXPECT_EQ(p->receiveText("SomethingElse"), kResultOk);
    EXPECT_EQ(p->receiveText(nullptr), kResultOk);
    int total = 0;
    for (int count : fx.guiMessageCounts)
        total += count;
    EXPECT_EQ(total, 2);

    // Without an effect, a known text must still be answered without fault.
    Processor* bare = makeWithoutEffect();
    EXPECT_EQ(bare->receiveText("VSTGUITimerPing"), kResultOk);
}

TEST_F(ControllerOperations, MessagesWithoutTheirPartsAreRefused)
{
    Processor* p = make();
    TextMessage bare(nullptr);
    // A message without attributes, or no message at all, is refused before any text is read.
    EXPECT_EQ(p->notify(&bare), kInvalidArgument);
    EXPECT_EQ(p->notify(nullptr), kInvalidArgument);
    HostAttributeList attributes;
    // A message whose "Text" attribute is the timer ping reaches the effect just as receiveText
    // does.
    attributes.setString("Text", STR16("VSTGUITimerPing"));
    TextMessage message(&attributes);
    EXPECT_EQ(p->notify(&message), kResultOk);
    EXPECT_EQ(effectOf(p).guiMessageCounts[kGuiTimerPing], 1);
}

TEST_F(ControllerOperations, ProgramListOfTheFactoryPresets)
{
    Processor* p = make();
    ASSERT_EQ(p->getProgramListCount(), 1);
    ProgramListInfo info{};
    ASSERT_EQ(p->getProgramListInfo(0, info), kResultOk);
    EXPECT_EQ(info.id, kPresetsProgramListID);
    EXPECT_EQ(u16(info.name), u"Presets");
    // The default options give one named preset, hence one program.
    EXPECT_EQ(info.programCount, 1);
    EXPECT_EQ(p->getProgramListInfo(1, info), kResultFalse);
    String128 name{};
    ASSERT_EQ(p->getProgramName(kPresetsProgramListID, 0, name), kResultOk);
    EXPECT_EQ(u16(name), u"Factory Preset");
    EXPECT_EQ(p->getProgramName(kPresetsProgramListID, 1, name), kResultFalse);
    EXPECT_EQ(p->getProgramName(kPresetsProgramListID, -1, name), kResultFalse);
    EXPECT_EQ(p->getProgramName(1234, 0, name), kResultFalse);

    // With slot 0's name cleared and the other names left at their defaults, no program list is
    // offered at all.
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
    // A note-on is handled, poly pressure is not, yet both reach the effect.
    EXPECT_TRUE(p->dispatchMidiEvent(on));
    Event pressure{};
    pressure.type = Event::kPolyPressureEvent;
    EXPECT_FALSE(p->dispatchMidiEvent(pressure));
    EXPECT_EQ(effectOf(p).midiCallCount, 2);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One of each kind of host parameter the processor makes.
const ParamID kEveryKindOfParameter[] = {
    kLevel0,
    kLogFreq,
    kVoltOctRate,
    kFirstList,
    kAmpList,
    kFirstInt,
    kBrightness,
    kFirstMeter,
    kParamJoystickX,
    kParamBypass,
    kParamMidiPan,
    kParamAssignButton1,
    kParamFactoryPresets,
};

TEST_F(ControllerOperations, ParameterAndUnitIndexesAreChecked)
{
    Processor* p = make();
    const int32 parameters = p->getParameterCount();
    const int32 units = p->getUnitCount();
    // With two units, index 2 is a valid parameter index but not a valid unit index.
    ASSERT_EQ(parameters, 138);
    ASSERT_EQ(units, 2);
    struct Case
    {
        int32 index;
        tresult parameterResult;
        tresult unitResult;
    };
    // The extremes of int32 catch a signed or size conversion that would let a bad index through.
    const Case cases[] = {
        {std::numeric_limits<int32>::min(), kInvalidArgument, kInvalidArgument},
        {-1, kInvalidArgument, kInvalidArgument},
        {0, kResultOk, kResultOk},
        {1, kResultOk, kResultOk},
        {2, kResultOk, kInvalidArgument},
        {parameters - 1, kResultOk, kInvalidArgument},
        {parameters, kInvalidArgument, kInvalidArgument},
        {std::numeric_limits<int32>::max(), kInvalidArgument, kInvalidArgument},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        ParameterInfo info{};
        // Out fields are preset so the test sees that a refused call leaves them untouched.
        info.id = 0xABCD;
        EXPECT_EQ(p->getParameterInfo(c.index, info), c.parameterResult);
        if (c.parameterResult != kResultOk)
        {
            EXPECT_EQ(info.id, 0xABCDu);
        }
        UnitInfo unit{};
        unit.id = 77;
        EXPECT_EQ(p->getUnitInfo(c.index, unit), c.unitResult);
        if (c.unitResult != kResultOk)
        {
            EXPECT_EQ(unit.id, 77);
        }
    }
}

// Every call that takes a normalised value, for every kind of parameter: a value that is not
// finite is refused (or, where the call has no result code, stands for 0) and changes nothing;
// a finite one outside 0..1 acts as its nearest end.
TEST_F(ControllerOperations, NormalizedValuesAreCheckedAndClamped)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    struct Case
    {
        double value;
        bool finite;
        double clamped;
    };
    // Each value comes with whether it is finite and the end or value it clamps to; the clamped
    // value for NaN and the infinities is only used where a call has no result code.
    const Case cases[] = {
        {kNaN, false, 0.0},     {kInf, false, 1.0}, {-kInf, false, 0.0}, {-1.0, true, 0.0},
        {-1e-300, true, 0.0},   {0.0, true, 0.0},   {0.5, true, 0.5},    {1.0, true, 1.0},
        {1.0000001, true, 1.0}, {2.0, true, 1.0},   {1e130, true, 1.0},  {-1e300, true, 0.0},
        {1.7e308, true, 1.0},
    };
    for (ParamID id : kEveryKindOfParameter)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "id " << id << " value " << c.value);
            String128 expected{};
            // The text for the clamped value is the reference that any finite input must
            // reproduce.
            ASSERT_EQ(p->getParamStringByValue(id, c.clamped, expected), kResultOk);
            String128 text{};
            EXPECT_EQ(p->getParamStringByValue(id, c.value, text),
                      c.finite ? kResultOk : kInvalidArgument);
            if (c.finite)
            {
                EXPECT_EQ(u16(text), u16(expected));
            }

            // This call has no result code, so NaN acts as 0 and the infinities as their clamped
            // ends.
            const double plain = p->normalizedParamToPlain(id, c.value);
            EXPECT_TRUE(std::isfinite(plain));
            EXPECT_EQ(plain, p->normalizedParamToPlain(id, std::isnan(c.value) ? 0.0 : c.clamped));

            // Taken before the call so a refusal can be shown to change neither the value nor the
            // effect's message count.
            const ParamValue before = p->getParamNormalized(id);
            const int messages = fx.guiMessageCounts[kGuiParameterChanged];
            const tresult set = p->setParamNormalized(id, c.value);
            if (c.finite)
            {
                EXPECT_EQ(set, kResultOk);
                EXPECT_EQ(p->getParamNormalized(id), c.clamped);
                if (id != kParamFactoryPresets) // a preset tells the effect more after it
                {
                    EXPECT_EQ(fx.lastGuiNormalizedValue, c.clamped);
                }
            }
            else
            {
                EXPECT_EQ(set, kInvalidArgument);
                EXPECT_EQ(p->getParamNormalized(id), before);
                EXPECT_EQ(fx.guiMessageCounts[kGuiParameterChanged], messages);
            }
            String128 now{};
            // Whatever happened, the current value must always have a text.
            EXPECT_EQ(p->getParamStringByValue(id, p->getParamNormalized(id), now), kResultOk);
        }
    }
}

TEST_F(ControllerOperations, PlainValuesAndTextsGiveFiniteNormalizedValues)
{
    Processor* p = make();
    // Every plain value, including NaN and the infinities, must give a normalised value within
    // 0..1.
    const double plains[] = {kNaN, kInf, -kInf, -1e300, -1e6, -1.0, 0.0, 0.5, 1.0, 1e6, 1e300};
    const char16_t* texts[] = {u"nan", u"inf", u"-inf", u"1e400", u"-1e400", u"1e300",
                               u"-5",  u"0.5", u"",     u"abc",   u"ON"};
    for (ParamID id : kEveryKindOfParameter)
    {
        for (double plain : plains)
        {
            SCOPED_TRACE(testing::Message() << "id " << id << " plain " << plain);
            const double normalized = p->plainParamToNormalized(id, plain);
            EXPECT_TRUE(normalized >= 0.0 && normalized <= 1.0) << normalized;
        }
        for (const char16_t* text : texts)
        {
            SCOPED_TRACE(testing::Message() << "id " << id << " text " << text[0]);
            String128 buffer{};
            // The zero-initialised buffer supplies the terminator, so an empty text leaves a
            // buffer that is empty.
            std::char_traits<char16_t>::copy(reinterpret_cast<char16_t*>(buffer), text,
                                             std::char_traits<char16_t>::length(text));
            // Preset so the test sees that a refused parse leaves the value untouched.
            ParamValue value = 0.25;
            const tresult result = p->getParamValueByString(id, buffer, value);
            if (result == kResultOk)
                EXPECT_TRUE(value >= 0.0 && value <= 1.0) << value;
            else
                EXPECT_EQ(value, 0.25);
        }
        ParamValue value = 0.25;
        // Null text buffers are refused in both directions.
        EXPECT_EQ(p->getParamValueByString(id, nullptr, value), kInvalidArgument);
        EXPECT_EQ(p->getParamStringByValue(id, 0.5, nullptr), kInvalidArgument);
        EXPECT_EQ(value, 0.25);
    }
}

TEST_F(ControllerOperations, UnknownParameterIDsAreRefused)
{
    Processor* p = make();
    // Five past the first meter lies beyond the meters, so the processor treats it as unknown,
    // just as the other two IDs.
    for (ParamID id : {ParamID{0x7777}, ParamID{0xFFFFFFFF}, ParamID{kFirstMeter + 5}})
    {
        SCOPED_TRACE(id);
        String128 text{};
        EXPECT_EQ(p->getParamStringByValue(id, 0.5, text), kResultFalse);
        String128 number{};
        number[0] = u'1';
        ParamValue value = 0.25;
        EXPECT_EQ(p->getParamValueByString(id, number, value), kResultFalse);
        EXPECT_EQ(value, 0.25);
        EXPECT_EQ(p->setParamNormalized(id, 0.5), kResultFalse);
        // A NaN is refused as an invalid argument even for an unknown ID, so the value is checked
        // before the ID.
        EXPECT_EQ(p->setParamNormalized(id, kNaN), kInvalidArgument);
        EXPECT_EQ(p->getParamNormalized(id), 0.0);
        EXPECT_TRUE(std::isfinite(p->normalizedParamToPlain(id, kNaN)));
        EXPECT_TRUE(std::isfinite(p->plainParamToNormalized(id, kInf)));
    }
}

TEST_F(ControllerOperations, UnitAndProgramCallsCheckTheirArguments)
{
    Processor* p = make();
    String128 name{};
    String128 attribute{};
    UnitID unit = 1234;
    ProgramListInfo list{};
    struct Case
    {
        const char* call;
        tresult result;
        tresult expected;
    };
    // Each call runs once, in order, while the array is built, so the later getSelectedUnit sees
    // every selectUnit call.
    const Case cases[] = {
        {"selectUnit(root)", p->selectUnit(kRootUnitID), kResultOk},
        {"selectUnit(presets)", p->selectUnit(kPresetsUnitID), kResultOk},
        {"selectUnit(99)", p->selectUnit(99), kInvalidArgument},
        {"selectUnit(-2)", p->selectUnit(-2), kInvalidArgument},
        {"getProgramListInfo(-1)", p->getProgramListInfo(-1, list), kResultFalse},
        {"getProgramListInfo(max)", p->getProgramListInfo(std::numeric_limits<int32>::max(), list),
         kResultFalse},
        {"getProgramName(null)", p->getProgramName(kPresetsProgramListID, 0, nullptr),
         kInvalidArgument},
        {"getProgramName(min)",
         p->getProgramName(kPresetsProgramListID, std::numeric_limits<int32>::min(), name),
         kResultFalse},
        {"getProgramInfo(-1)", p->getProgramInfo(kPresetsProgramListID, -1, "name", attribute),
         kResultFalse},
        {"getProgramInfo(null)", p->getProgramInfo(kPresetsProgramListID, 0, nullptr, nullptr),
         kResultFalse},
        {"hasProgramPitchNames(-1)", p->hasProgramPitchNames(kPresetsProgramListID, -1),
         kResultFalse},
        {"getProgramPitchName(-1)", p->getProgramPitchName(kPresetsProgramListID, 0, -1, name),
         kResultFalse},
        {"getProgramPitchName(null)", p->getProgramPitchName(kPresetsProgramListID, 0, 60, nullptr),
         kResultFalse},
        {"getUnitByBus(bad type)", p->getUnitByBus(99, kInput, 0, 0, unit), kResultFalse},
        {"getUnitByBus(bad bus)", p->getUnitByBus(kAudio, kInput, -1, -1, unit), kResultFalse},
        {"setUnitProgramData(null)", p->setUnitProgramData(kPresetsProgramListID, -1, nullptr),
         kResultFalse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.call;
    // The calls that picked units 99 and -2 were refused, so the presets unit picked before them
    // stays selected.
    EXPECT_EQ(p->getSelectedUnit(), kPresetsUnitID);
    // Both getUnitByBus calls were refused, so the out unit keeps its preset value.
    EXPECT_EQ(unit, 1234);
}

TEST_F(ControllerOperations, MidiMappingChecksBusChannelAndController)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    fx.controlTable[kLevel0]->midiControlEnabled = true;
    // Enabled but holding -1, which no valid controller number can match.
    fx.controlTable[kLevel0]->midiController = -1; // a record no controller number reaches
    struct Case
    {
        int32 bus;
        int16 channel;
        CtrlNumber controller;
        tresult result;
    };
    // Valid channels are 0..15; controllers below 0, at or above kCountCtrlNumber, or equal to
    // kCtrlProgramChange are refused, and so is any bus other than 0.
    const Case cases[] = {
        {0, 0, kCtrlVolume, kResultOk},
        {0, 15, kPitchBend, kResultOk},
        {0, -1, kCtrlVolume, kResultFalse},
        {0, 16, kCtrlVolume, kResultFalse},
        {0, std::numeric_limits<int16>::max(), kCtrlVolume, kResultFalse},
        {0, 0, -1, kResultFalse},
        {0, 0, kCountCtrlNumber, kResultFalse},
        {0, 0, kCtrlProgramChange, kResultFalse},
        {0, 0, std::numeric_limits<int16>::min(), kResultFalse},
        {-1, 0, kCtrlVolume, kResultFalse},
        {std::numeric_limits<int32>::max(), 0, kCtrlVolume, kResultFalse},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "bus " << c.bus << " channel " << c.channel << " cc " << c.controller);
        ParamID id = 0x12345;
        EXPECT_EQ(p->getMidiControllerAssignment(c.bus, c.channel, c.controller, id), c.result);
        if (c.result != kResultOk)
        {
            // On a refusal the ID may be left as it was or cleared, but it never names a
            // parameter.
            EXPECT_TRUE(id == 0x12345 || id == 0) << id;
        }
    }
}

// A fault inside the effect reaches the host as kInternalError, a failed allocation as
// kOutOfMemory (or no answer), never as an exception through the module boundary.
TEST_F(ControllerOperations, ExceptionsStopAtTheHostEntries)
{
    struct Row
    {
        bool badAlloc;
        tresult answer;
    };
    // A general fault must come back as kInternalError and a failed allocation as kOutOfMemory.
    for (const Row& row : {Row{false, kInternalError}, Row{true, kOutOfMemory}})
    {
        SCOPED_TRACE(row.badAlloc ? "std::bad_alloc" : "a fault");
        TestEffectOptions options;
        options.throwsFromHooks = true;
        options.hooksThrowBadAlloc = row.badAlloc;
        // The effect is created inside initialize from these options, and they are reset
        // afterwards so later processors get the default effect.
        nextTestEffectOptions() = options;
        // Built outside make, so this test ends and releases the processor itself instead of
        // leaving that to TearDown.
        auto* p = new Processor();
        const tresult initialized = p->initialize(host);
        nextTestEffectOptions() = TestEffectOptions();
        ASSERT_EQ(initialized, kResultOk);
        ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
        struct Case
        {
            const char* call;
            tresult result;
        };
        // Each entry calls the processor once while the array is built, which makes the four
        // exceptions that caughtExceptionCount must report.
        const Case cases[] = {
            {"setupProcessing", p->setupProcessing(setup)},
            {"setActive", p->setActive(true)},
            {"setParamNormalized", p->setParamNormalized(kLevel0, 0.5)},
            {"receiveText", p->receiveText("VSTGUITimerPing")},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.result, row.answer) << c.call;
        EXPECT_EQ(p->caughtExceptionCount(), 4u);
        p->setActive(false);
        p->terminate();
        EXPECT_EQ(p->release(), 0u);
    }
}

} // namespace

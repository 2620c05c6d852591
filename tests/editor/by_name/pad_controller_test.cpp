// Pad sub-controllers by name, the library's pad controller and the framework's own.
#include "by_name_fixture.h"

#include "editor/pad_controller_qx.h"
#include "editor/toolkit/xy_pad.h"
#include "editor/vst3/pad_controller.h"
#include "wrapper/parameter_ids.h"

#include <memory>

using namespace VSTGUI;
using Steinberg::Vst::ParamID;

namespace
{

// A parent controller that records the events that reach it.
class SpyParentController : public IController
{
public:
    // The log is held by reference, so it must outlive the spy. The fixture's base class is
    // constructed before the parent member, so the log already exists when it is bound here.
    explicit SpyParentController(std::vector<std::string>& log) : log(log) {}
    // Entries carry the control's tag, which lets the tests tell forwarded events apart from the
    // controller's own "perform" and "effect" lines.
    void valueChanged(CControl* control) override
    {
        log.push_back("parent value " + std::to_string(control->getTag()));
    }
    void controlBeginEdit(CControl* control) override
    {
        log.push_back("parent begin " + std::to_string(control->getTag()));
    }
    void controlEndEdit(CControl* control) override
    {
        log.push_back("parent end " + std::to_string(control->getTag()));
    }

private:
    std::vector<std::string>& log;
};

class PadControllers : public ByNameFixture
{
protected:
    // Two plain controls (the meters' parameters are read-only).
    static constexpr ParamID kX = SpyEffect::kDelay;
    static constexpr ParamID kY = SpyEffect::kLevel;

    // The returned raw pointer is adopted by the unique_ptr. A name that matches nothing gives
    // null.
    std::unique_ptr<IController> subController(const char* name)
    {
        return std::unique_ptr<IController>(
            processor->createSubController(name, &description, nullptr));
    }

    static ParamID xOf(IController* controller)
    {
        // Casting to a reference throws std::bad_cast for a controller of another type, which
        // fails the test rather than dereferencing null.
        return dynamic_cast<PadController&>(*controller).getXParameter()->getInfo().id;
    }
    static ParamID yOf(IController* controller)
    {
        return dynamic_cast<PadController&>(*controller).getYParameter()->getInfo().id;
    }

    // Adopts a new pad (the controller's own reference aside, the test holds one).
    SharedPointer<CXYPad> adoptPad(PadController& controller)
    {
        auto pad = makeOwned<CXYPad>(CRect(0, 0, 100, 100));
        // verifyView makes the controller the pad's listener, as the test at 127 checks.
        controller.verifyView(pad, UIAttributes(), &description);
        return pad;
    }

    SpyParentController parent{log};
};

struct IDCase
{
    const char* name;
    ParamID x;
    ParamID y;
};

// The expectations show that the axis IDs follow "_X" and "_Y". Text may come before, after or
// between them. Missing digits give 0, as in "Joystick_X_Y", and "Joystick_X 4_Y-0" gives 4 and 0.
TEST_F(PadControllers, NamesCarryTheTwoParameterIDs)
{
    const IDCase cases[] = {
        {"Joystick_X3_Y7", 3, 7},    {"MyJoystick_X3_Y7", 3, 7}, {"_X3_Y7abc Joystick_", 3, 7},
        {"Joystick_X3_Y7abc", 3, 7}, {"TrackPad_X1_Y2", 1, 2},   {"Joystick_X_Y", 0, 0},
        {"Joystick_X 4_Y-0", 4, 0},
    };
    for (const IDCase& c : cases)
    {
        auto controller = subController(c.name);
        ASSERT_NE(controller, nullptr) << c.name;
        EXPECT_NE(dynamic_cast<CPadControllerQX*>(controller.get()), nullptr) << c.name;
        EXPECT_EQ(xOf(controller.get()), c.x) << c.name;
        EXPECT_EQ(yOf(controller.get()), c.y) << c.name;
    }
}

// The names rejected here include Y before X, a single axis, lowercase "joystick", a "Pad" prefix,
// a trailing blank, Y900, and X-1 (even though Y-0 is accepted). A null name gives null without
// crashing.
TEST_F(PadControllers, NamesThatAnswerNoController)
{
    for (const char* name :
         {"Joystick_Y7_X3", "Joystick_X3", "Joystick_Y3", "joystick_X3_Y7", "Pad_X3_Y7", "",
          "VectorJoystick ", "vectorjoystick", "Joystick_X3_Y900", "Joystick_X-1_Y2"})
        EXPECT_EQ(subController(name), nullptr) << name;
    EXPECT_EQ(processor->createSubController(nullptr, &description, nullptr), nullptr);
}

// VectorJoystick gives a plain PadController, not the QX type, bound to the wrapper's fixed
// joystick IDs.
TEST_F(PadControllers, VectorJoystickIsThePlainControllerOnTheJoystickParameters)
{
    auto controller = subController("VectorJoystick");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(dynamic_cast<CPadControllerQX*>(controller.get()), nullptr);
    EXPECT_EQ(xOf(controller.get()), Steinberg::Vst::Vrel2VST3::kParamJoystickX);
    EXPECT_EQ(yOf(controller.get()), Steinberg::Vst::Vrel2VST3::kParamJoystickY);
}

TEST_F(PadControllers, WithoutEffectNoController)
{
    TestProcessor* bare = makeWithoutEffect();
    EXPECT_EQ(bare->createSubController("VectorJoystick", &description, nullptr), nullptr);
    EXPECT_EQ(bare->createSubController("Joystick_X3_Y7", &description, nullptr), nullptr);
}

// The value 0.50002 packs x = 0.5 into its first three decimals and y = 0.2 into the next digits
// (0.00002 × 10000). The QX controller calls performEdit before the effect hears of each axis.
TEST_F(PadControllers, FrameworkControllerTellsTheHostFirstAndUnpacksItself)
{
    CPadControllerQX controller(&parent, processor, processor->getParameterObject(kX),
                                processor->getParameterObject(kY));
    auto pad = adoptPad(controller);
    EXPECT_EQ(pad->getListener(), &controller);

    log.clear();
    pad->setValue(0.50002f);
    controller.valueChanged(pad);
    EXPECT_EQ(log, (std::vector<std::string>{"perform 2 0.5", "effect 13 2 0.5", "perform 6 0.2",
                                             "effect 13 6 0.2"}));
    // A tolerance is needed because y arrives through float packing.
    EXPECT_NEAR(processor->getParamNormalized(kY), 0.2, 1e-7);

    log.clear();
    pad->setValue(0.f);
    controller.valueChanged(pad);
    EXPECT_EQ(log, (std::vector<std::string>{"perform 2 0", "effect 13 2 0", "perform 6 0",
                                             "effect 13 6 0"}));
}

// The library controller orders things the other way: the effect is set first, then the host is
// told.
TEST_F(PadControllers, LibraryControllerSetsFirstThenTellsTheHost)
{
    PadController controller(&parent, processor, processor->getParameterObject(kX),
                             processor->getParameterObject(kY));
    auto pad = adoptPad(controller);
    log.clear();
    pad->setValue(CXYPad::calculateValue(0.25f, 0.75f));
    controller.valueChanged(pad);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "effect 13 2 0.25");
    EXPECT_EQ(log[1], "perform 2 0.25");
    EXPECT_EQ(log[2], "effect 13 6 0.75");
    EXPECT_EQ(log[3], "perform 6 0.75");
}

// One drag becomes one group edit: both begins, then both ends, inside startGroup and finishGroup.
// The parent sees none of it.
TEST_F(PadControllers, DragIsOneGroupEdit)
{
    PadController controller(&parent, processor, processor->getParameterObject(kX),
                             processor->getParameterObject(kY));
    auto pad = adoptPad(controller);
    log.clear();
    controller.controlBeginEdit(pad);
    controller.controlEndEdit(pad);
    EXPECT_EQ(log, (std::vector<std::string>{"startGroup", "begin 2", "begin 6", "end 2", "end 6",
                                             "finishGroup"}));
}

TEST_F(PadControllers, ParameterChangesMoveThePad)
{
    PadController controller(&parent, processor, processor->getParameterObject(kX),
                             processor->getParameterObject(kY));
    auto pad = adoptPad(controller);
    processor->setParamNormalized(kX, 0.25);
    processor->setParamNormalized(kY, 0.75);
    // Packing x = 0.25 and y = 0.75 gives 0.25 + 0.75 / 10000 = 0.250075, which is the same
    // packing calculateValue uses.
    EXPECT_FLOAT_EQ(pad->getValue(), 0.250075f);
}

// Only the latest pad is handled. The earlier pad loses its listener, and its events go to the
// parent unchanged.
TEST_F(PadControllers, AdoptsTheLastPadAndPassesOtherControlsOn)
{
    PadController controller(&parent, processor, processor->getParameterObject(kX),
                             processor->getParameterObject(kY));
    auto first = adoptPad(controller);
    auto second = adoptPad(controller);
    EXPECT_EQ(controller.getPadControl(), second.get());
    EXPECT_EQ(first->getListener(), nullptr);

    log.clear();
    first->setTag(42);
    controller.valueChanged(first);
    controller.controlBeginEdit(first);
    controller.controlEndEdit(first);
    EXPECT_EQ(log,
              (std::vector<std::string>{"parent value 42", "parent begin 42", "parent end 42"}));
}

// The inner block ends the controller's life while the test still holds the pad. So the pad's
// listener and the parameter dependents must both be cleared by the destructor.
TEST_F(PadControllers, DestroyedControllerLeavesNeitherParametersNorPadPointingAtIt)
{
    SharedPointer<CXYPad> pad;
    {
        CPadControllerQX controller(&parent, processor, processor->getParameterObject(kX),
                                    processor->getParameterObject(kY));
        pad = adoptPad(controller);
    }
    EXPECT_EQ(pad->getListener(), nullptr);
    const float before = pad->getValue();
    processor->setParamNormalized(kX, 0.9); // no dependent left to call
    EXPECT_EQ(pad->getValue(), before);
}

} // namespace

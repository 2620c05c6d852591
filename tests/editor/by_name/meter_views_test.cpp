// Meters made by name: the analog needle and the LED bar, their geometry and their detectors.
#include "by_name_fixture.h"

#include "editor/views/vu_meter_qx.h"
#include "wrapper/meter_views_by_name.h"

using namespace VSTGUI;

namespace
{

class MeterViews : public ByNameFixture
{
protected:
    // Every attribute the meters require, with num-led overridable.
    UIAttributes meterAttributes(const char* tag, const char* numLed = "80")
    {
        return attributes({{"origin", "390,310"},
                           {"size", "122,65"},
                           {"bitmap", "medanalogvumeter"},
                           {"off-bitmap", "vuledoff"},
                           {"num-led", numLed},
                           {"control-tag", tag}});
    }

    // Null when the view is empty or is not a CVuMeterQX.
    CVuMeterQX* meterOf(const SharedPointer<CView>& view)
    {
        return dynamic_cast<CVuMeterQX*>(view.get());
    }
};

TEST_F(MeterViews, TheProductsAnalogMeter)
{
    // "_H65" gives frameHeight 65 and "_Z52" gives zeroFrame 52; frameCount comes from num-led,
    // 80.
    auto view = create("AnalogMeterView_H65_Z52", meterAttributes("Comp"));
    CVuMeterQX* meter = meterOf(view);
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->isAnalogMeter());
    EXPECT_FALSE(meter->isInverted());
    EXPECT_EQ(meter->getNbLed(), 80);
    EXPECT_EQ(meter->getStyle(), kVertical);
    EXPECT_EQ(meter->frameHeight, 65.0);
    EXPECT_EQ(meter->frameCount, 80.0);
    EXPECT_EQ(meter->zeroFrame, 52.0);
    // 390+122=512 and 310+65=375.
    EXPECT_EQ(meter->getViewSize(), CRect(390, 310, 512, 375));
    const CMeterEnvelopeDetector& detector = meter->getDetector();
    // These detector settings come from the spy effect's record behind "Comp"; the envelope starts
    // at zero.
    EXPECT_EQ(detector.sampleRate, 20.0f);
    EXPECT_EQ(detector.attackMs, 10.0f);
    EXPECT_EQ(detector.releaseMs, 200.0f);
    EXPECT_EQ(detector.detectMode, 2);
    EXPECT_TRUE(detector.analogTimeConstant);
    EXPECT_FALSE(detector.logScale);
    EXPECT_EQ(detector.envelope, 0.0f);
    ASSERT_NE(meter->getOnBitmap(), nullptr);
    EXPECT_EQ(meter->getOnBitmap()->getResourceDescription().name, "medanalogvumeter.png");
    EXPECT_EQ(meter->getOffBitmap()->getResourceDescription().name, "vuledoff.png");
    // The meter holds the only references to its bitmaps.
    EXPECT_EQ(meter->getOnBitmap()->getNbReference(), 1);
    EXPECT_EQ(meter->getOffBitmap()->getNbReference(), 1);
    EXPECT_TRUE(effect->received.empty());
}

struct GeometryCase
{
    const char* name;
    double height;
    double zero;
    bool inverted;
};

TEST_F(MeterViews, GeometryAndDirectionFromTheName)
{
    // Any prefix before "AnalogMeterView" is allowed, and an "Inverted" prefix inverts the meter.
    // H and Z may come in either order and H may be fractional; a missing one leaves 0.
    const GeometryCase cases[] = {
        {"InvertedAnalogMeterView_H78_Z40", 78.0, 40.0, true},
        {"MyAnalogMeterView_H65_Z52", 65.0, 52.0, false},
        {"AnalogMeterView", 0.0, 0.0, false},
        {"AnalogMeterView_H65.5_Z52", 65.5, 52.0, false},
        {"AnalogMeterView_Z12_H30", 30.0, 12.0, false},
        {"AnalogMeterView_H30", 30.0, 0.0, false},
        {"AnalogMeterView_Z9", 0.0, 9.0, false},
    };
    for (const GeometryCase& c : cases)
    {
        auto view = create(c.name, meterAttributes("Comp"));
        CVuMeterQX* meter = meterOf(view);
        ASSERT_NE(meter, nullptr) << c.name;
        EXPECT_EQ(meter->frameHeight, c.height) << c.name;
        EXPECT_EQ(meter->zeroFrame, c.zero) << c.name;
        EXPECT_EQ(meter->isInverted(), c.inverted) << c.name;
    }
}

TEST_F(MeterViews, FractionalLedCountCountsWholeLedsAndExactFrames)
{
    // The LED count is truncated to 80 while frameCount keeps 80.5.
    auto view = create("AnalogMeterView_H65_Z52", meterAttributes("Comp", "80.5"));
    CVuMeterQX* meter = meterOf(view);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->getNbLed(), 80);
    EXPECT_EQ(meter->frameCount, 80.5);
}

TEST_F(MeterViews, LedCountIsAtLeastOne)
{
    // Zero, negative and non-numeric counts are all clamped to 1.
    for (const char* numLed : {"0", "-3", "abc"})
    {
        auto view = create("MeterView", meterAttributes("Comp", numLed));
        CVuMeterQX* meter = meterOf(view);
        ASSERT_NE(meter, nullptr) << numLed;
        EXPECT_EQ(meter->getNbLed(), 1) << numLed;
    }
}

TEST_F(MeterViews, MissingRequiredAttributeDeclinesToTheEffect)
{
    // All five attributes are required for every meter name; if any one is missing, the name is
    // offered to the effect once instead.
    for (const char* missing : {"size", "origin", "bitmap", "off-bitmap", "num-led"})
    {
        for (const char* name : {"AnalogMeterView_H65_Z52", "MeterView", "InvertedMeterView"})
        {
            UIAttributes attrs = meterAttributes("Comp");
            attrs.removeAttribute(missing);
            effect->received.clear();
            EXPECT_FALSE(create(name, attrs)) << name << " without " << missing;
            ASSERT_EQ(effect->received.size(), 1u) << name << " without " << missing;
            EXPECT_EQ(effect->received[0].message.code, kGuiCreateCustomView);
            EXPECT_EQ(effect->received[0].customViewName, name);
        }
    }
}

// An empty bitmap name still builds the meter, with an unloaded bitmap named ".png".
TEST_F(MeterViews, EmptyBitmapNamesStillMakeTheMeter)
{
    UIAttributes attrs = meterAttributes("Comp");
    attrs.setAttribute("bitmap", "");
    auto view = create("MeterView", attrs);
    CVuMeterQX* meter = meterOf(view);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->getOnBitmap()->getResourceDescription().name, ".png");
    EXPECT_FALSE(meter->getOnBitmap()->isLoaded());
}

TEST_F(MeterViews, LedBarKindsAndTheirDetectors)
{
    // A plain LED bar is neither analog nor inverted, and it takes log scale and a 200 ms release
    // from the "INL" record.
    auto plain = create("MeterView", meterAttributes("INL", "10"));
    CVuMeterQX* meter = meterOf(plain);
    ASSERT_NE(meter, nullptr);
    EXPECT_FALSE(meter->isAnalogMeter());
    EXPECT_FALSE(meter->isInverted());
    EXPECT_EQ(meter->getNbLed(), 10);
    EXPECT_EQ(meter->frameHeight, 65.0); // untouched by the LED branch
    EXPECT_EQ(meter->frameCount, 80.0);
    EXPECT_EQ(meter->zeroFrame, 52.0);
    EXPECT_TRUE(meter->getDetector().logScale);
    EXPECT_EQ(meter->getDetector().releaseMs, 200.0f);

    auto inverted = create("InvertedMeterView", meterAttributes("Comp", "10"));
    ASSERT_NE(meterOf(inverted), nullptr);
    EXPECT_TRUE(meterOf(inverted)->isInverted());
}

TEST_F(MeterViews, OnlyTheLedBarTakesARecordWithoutMeterVariable)
{
    // The analog meter ignores the "Level" record, so its detector keeps its initial sample rate
    // and attack.
    auto analog = create("AnalogMeterView_H65_Z52", meterAttributes("Level"));
    ASSERT_NE(meterOf(analog), nullptr);
    EXPECT_EQ(meterOf(analog)->getDetector().sampleRate, 44100.0f); // initial state
    EXPECT_EQ(meterOf(analog)->getDetector().attackMs, 0.0f);

    // The LED bar accepts the same record and takes all four settings from it.
    auto led = create("MeterView", meterAttributes("Level"));
    ASSERT_NE(meterOf(led), nullptr);
    const CMeterEnvelopeDetector& detector = meterOf(led)->getDetector();
    EXPECT_EQ(detector.sampleRate, 20.0f);
    EXPECT_EQ(detector.attackMs, 33.0f);
    EXPECT_EQ(detector.releaseMs, 44.0f);
    EXPECT_EQ(detector.detectMode, 1);
}

TEST_F(MeterViews, TheLastMatchingRecordDecides)
{
    // Two records match "Twin"; the attack of 7 shows the later one wins.
    auto view = create("AnalogMeterView_H65_Z52", meterAttributes("Twin"));
    ASSERT_NE(meterOf(view), nullptr);
    EXPECT_EQ(meterOf(view)->getDetector().attackMs, 7.0f);
}

TEST_F(MeterViews, NoOrUnknownControlTagKeepsTheInitialDetector)
{
    // An unknown tag, a different case ("comp") or an empty tag leaves the initial zero attack; so
    // does a missing control-tag below.
    for (const char* tag : {"Nobody", "comp", ""})
    {
        auto view = create("AnalogMeterView_H65_Z52", meterAttributes(tag));
        ASSERT_NE(meterOf(view), nullptr) << tag;
        EXPECT_EQ(meterOf(view)->getDetector().attackMs, 0.0f) << tag;
    }
    UIAttributes attrs = meterAttributes("Comp");
    attrs.removeAttribute("control-tag");
    auto view = create("MeterView", attrs);
    ASSERT_NE(meterOf(view), nullptr);
    EXPECT_EQ(meterOf(view)->getDetector().attackMs, 0.0f);
}

} // namespace

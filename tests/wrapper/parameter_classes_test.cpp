/*
 * Unit tests that pin down how the wrapper's parameter classes and helpers turn values into text,
 * follow their tapers and round list entries. Each test builds a parameter directly. It then
 * converts between normalized, plain and text forms through the Parameter interface and compares
 * the results with exact or toleranced figures. The volt/octave tests share one table of ranges
 * and check that toNormalized returns fixed grid points, so repeated host conversions settle after
 * a single pass. The list tests compare the effect's rounding with the SDK's floor rule, and no
 * state passes between tests.
 */
#include "wrapper/enum_string.h"
#include "wrapper/fast_math.h"
#include "wrapper/log_parameter.h"
#include "wrapper/peak_parameter.h"
#include "wrapper/rounded_list_parameter.h"
#include "wrapper/volt_octave_parameter.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/ustring.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Vrel2VST3;

namespace
{

// Reads up to the first zero char16 unit, so the buffer must be zero-terminated.
std::u16string toU16(const String128 s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s));
}

std::u16string text(const Parameter& p, double normalized)
{
    // Zeroed so the text ends in a terminator wherever toString stops writing.
    String128 s{};
    p.toString(normalized, s);
    return toU16(s);
}

} // namespace

// 0.5 gives 20 * log10(0.5) = -6.021 and 0.00011 still gives a finite -79.172. 0.0001, which would
// be -80, and 0 both show minus infinity.
TEST(PeakParameter, ShowsDecibelsWithThreeDecimals)
{
    PeakParameter p(ParameterInfo::kIsReadOnly, 7, u"Level");
    struct Row
    {
        double v;
        std::u16string text;
    };
    const Row rows[] = {
        {0.5, u"-6.021"},     {1.0, u"0.000"},   {0.00011, u"-79.172"},
        {0.0001, u"-\u221E"}, {0.0, u"-\u221E"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(text(p, row.v), row.text) << row.v;
}

TEST(PeakParameter, IsAReadOnlyMeterThatCannotBeTypedIn)
{
    PeakParameter p(ParameterInfo::kIsReadOnly, 7, u"Level");
    const ParameterInfo& info = p.getInfo();
    EXPECT_EQ(info.id, 7u);
    EXPECT_EQ(toU16(info.title), u"Level");
    EXPECT_EQ(info.flags, ParameterInfo::kIsReadOnly);
    EXPECT_EQ(info.stepCount, 0);
    // The info default is 0.5, but the current normalized value starts at 1.0, so the two differ
    // for this meter.
    EXPECT_EQ(info.defaultNormalizedValue, 0.5);
    EXPECT_EQ(p.getNormalized(), 1.0);
    ParamValue v = 0.25;
    // Typed text is refused and the passed value is left as it was.
    EXPECT_FALSE(p.fromString(u"-6", v));
    EXPECT_EQ(v, 0.25);
}

TEST(LogParameter, TaperFiguresAndRoundTrip)
{
    LogParameter p(u"Freq", 3, u"Hz", 20.0, 20000.0, 20.0);
    // On 20..20000 the minimum maps to 10^-2.4 ≈ 0.00398 rather than to 0. toPlain still gives 20
    // both at 0 and at that bottom.
    const double bottom = p.toNormalized(20.0);
    EXPECT_NEAR(bottom, std::pow(10.0, -2.4), 1e-7);
    EXPECT_NEAR(p.toPlain(bottom), 20.0, 0.001);
    EXPECT_EQ(p.toPlain(1.0), 20000.0);
    EXPECT_EQ(p.toPlain(0.0), 20.0);
    // The info default is held as a float, hence the comparison with float(bottom).
    EXPECT_EQ(p.getInfo().defaultNormalizedValue, static_cast<float>(bottom));
    for (double plain : {25.0, 200.0, 1000.0, 5000.0, 19999.0})
        EXPECT_NEAR(p.toPlain(p.toNormalized(plain)), plain, 0.002)
            << plain; // float steps of ~1e-3 Hz
}

TEST(LogParameter, PlainValueNeverLeavesTheRange)
{
    LogParameter p(u"Freq", 3, u"Hz", 20.0, 20000.0, 1000.0);
    // 0.00398 sits just at the taper's bottom, and 1e-9 and 0.001 lie below it, where toPlain must
    // still not go under 20.
    for (double n : {0.0, 1e-9, 0.001, 0.00398, 0.5, 1.0})
    {
        const double plain = p.toPlain(n);
        EXPECT_GE(plain, 20.0) << n;
        EXPECT_LE(plain, 20000.0) << n;
    }
}

TEST(LogParameter, EmptyRangeFallsBackToItsOneValue)
{
    // min == max: every normalized value maps to the one value 5 and its normalized form is 0, so
    // the zero-width range never gives a non-finite result.
    LogParameter p(u"Fixed", 3, nullptr, 5.0, 5.0, 5.0);
    EXPECT_EQ(p.toNormalized(5.0), 0.0);
    EXPECT_EQ(p.toPlain(0.7), 5.0);
    EXPECT_EQ(p.getInfo().defaultNormalizedValue, 0.0);
}

TEST(TaperedParameters, TypedNumberSetsNormalizedValue)
{
    LogParameter log(u"Freq", 3, u"Hz", 20.0, 20000.0, 20.0);
    VoltOctaveParameter vo(u"Freq", 4, u"Hz", 20.0, 20000.0, 20.0);
    for (const Parameter* p :
         {static_cast<const Parameter*>(&log), static_cast<const Parameter*>(&vo)})
    {
        ParamValue n = -1.0;
        // Both tapered types parse a plain number and store exactly its toNormalized, while
        // non-numeric text returns false and leaves the value alone.
        EXPECT_TRUE(p->fromString(u"1000", n));
        EXPECT_EQ(n, p->toNormalized(1000.0));
        ParamValue unchanged = 0.25;
        EXPECT_FALSE(p->fromString(u"loud", unchanged));
        EXPECT_EQ(unchanged, 0.25);
    }
}

TEST(TaperedParameters, TextUsesThePrecision)
{
    LogParameter p(u"Freq", 3, u"Hz", 20.0, 20000.0, 20.0);
    // The precision sets how many decimals the text has, for example 20000.0 at 1 and 20000 at 0.
    p.setPrecision(1);
    EXPECT_EQ(text(p, 1.0), u"20000.0");
    p.setPrecision(0);
    EXPECT_EQ(text(p, 1.0), u"20000");
}

TEST(VoltOctaveParameter, TaperFigures)
{
    VoltOctaveParameter wide(u"Freq", 5, u"Hz", 20.0, 20000.0, 20.0);
    // The midpoint of 20..20000 is the geometric mean 20 * sqrt(1000) ≈ 632.46, and the 0.5 Hz
    // tolerance covers the fast approximations.
    EXPECT_NEAR(wide.toPlain(0.5), 20.0 * std::sqrt(1000.0), 0.5);
    EXPECT_NEAR(wide.toNormalized(632.4), 0.5, 1e-3);

    VoltOctaveParameter narrow(u"Rate", 6, nullptr, 0.25, 4.0, 1.0);
    // The exact geometric midpoint of 0.25..4 is 1, but the approximations give 1.000015.
    EXPECT_FLOAT_EQ(static_cast<float>(narrow.toPlain(0.5)), 1.000015f);
    // The grid point whose plain value is nearest to 1, not the approximations' inverse.
    EXPECT_EQ(narrow.toNormalized(1.0), 8388528.0 / (1 << 24));
    // The grid point 8388528 / 2^24 ≈ 0.499995 maps back to within 1e-7 of 1.
    EXPECT_NEAR(narrow.toPlain(narrow.toNormalized(1.0)), 1.0, 1e-7);
    // Both the info default and the starting value are the grid point of the default plain value,
    // not a raw approximation of it.
    EXPECT_EQ(narrow.getInfo().defaultNormalizedValue, narrow.toNormalized(1.0));
    EXPECT_EQ(narrow.getInfo().defaultNormalizedValue, narrow.getNormalized());
}

namespace
{

// Ranges of the volt/octave controls a product has, a falling one and a narrow one.
const std::pair<double, double> kTaperRanges[] = {
    {0.25, 4.0}, {0.005, 1.0}, {0.05, 1.0}, {1.0, 1000.0}, {0.02, 25.0}, {0.5, 2.0}, {0.002, 1.0},
    {0.01, 2.0}, {0.02, 5.0},  {0.02, 2.0}, {0.25, 2.0},   {4.0, 0.25},  {1.0, 1.1},
};

} // namespace

// toNormalized gives the first grid point of the plain value nearest to the one asked for, so
// a host's conversions hold still from their first pass on, whichever side they start from.
TEST(VoltOctaveParameter, NormalizedValuesAreFixedPointsOfTheRoundTrip)
{
    // One grid step in normalized terms.
    constexpr double kStep = 1.0 / VoltOctaveParameter::kGridSteps;
    for (const auto& [min, max] : kTaperRanges)
    {
        const VoltOctaveParameter p(u"X", 1, nullptr, min, max, min);
        // For a falling range such as 4..0.25, low and high are swapped so the sampling below
        // still runs upward.
        const double low = std::min(min, max), high = std::max(min, max);
        // Besides the endpoints, this includes one ulp above the low end and values outside the
        // range (0, -1 and 2 * high), whose target is clamped to the range.
        std::vector<double> plains = {low, high, std::nextafter(low, high), 0.0, -1.0, 2 * high};
        // Adds 39 points spaced geometrically between low and high.
        for (int i = 1; i < 40; ++i)
            plains.push_back(low * std::pow(high / low, i / 40.0));
        for (const double plain : plains)
        {
            SCOPED_TRACE(testing::Message() << min << ".." << max << " at " << plain);
            const double n = p.toNormalized(plain);
            ASSERT_GE(n, 0.0);
            ASSERT_LE(n, 1.0);
            // The normalized value must be exactly representable as a float, so a host that stores
            // floats does not move it.
            EXPECT_EQ(static_cast<double>(static_cast<float>(n)), n);
            EXPECT_EQ(p.toNormalized(p.toPlain(n)), n);
            // No grid point near it comes nearer, nor as near from below it.
            const double target = std::clamp(plain, low, high);
            const double distance = std::fabs(p.toPlain(n) - target);
            // Scans 3000 steps each side. Equal distances below are rejected and equal ones above
            // are allowed, so on a tie the lowest grid point wins.
            for (int k = -3000; k <= 3000; ++k)
            {
                const double other = n + k * kStep;
                if (k == 0 || other < 0.0 || other > 1.0)
                    continue;
                const double otherDistance = std::fabs(p.toPlain(other) - target);
                if (k < 0)
                    ASSERT_GT(otherDistance, distance) << k;
                else
                    ASSERT_GE(otherDistance, distance) << k;
            }
        }
        // Any of the 65 sent values must reach a fixed point after one round trip.
        for (double sent = 0.0; sent <= 1.0; sent += 1.0 / 64)
        {
            const double first = p.toNormalized(p.toPlain(sent));
            EXPECT_EQ(p.toNormalized(p.toPlain(first)), first) << min << ".." << max << " " << sent;
        }
        // min maps to 0 even when it is the larger end, and NaN maps to 0.
        EXPECT_EQ(p.toNormalized(min), 0.0);
        EXPECT_EQ(p.toNormalized(std::nan("")), 0.0);
    }
}

// toNormalized looks for the nearest value only so far from where toPlain crosses it: beyond
// that width toPlain must be in order. Checked at every grid point, against a third of it.
TEST(VoltOctaveParameter, TheTaperIsInOrderBeyondItsRoundingWidth)
{
    constexpr int32 kSteps = VoltOctaveParameter::kGridSteps;
    for (const auto& [min, max] : kTaperRanges)
    {
        SCOPED_TRACE(testing::Message() << min << ".." << max);
        const VoltOctaveParameter p(u"X", 1, nullptr, min, max, min);
        // For example 0.25..4 spans 4 octaves. The sign is dropped so falling ranges get the same
        // width.
        const double octaves = std::fabs(fastlog2(static_cast<float>(max / min)));
        // The number of grid points that covers a third of kDisorderOctaves over this range's
        // octave span.
        const auto width = static_cast<size_t>(
            std::ceil(VoltOctaveParameter::kDisorderOctaves / 3 * kSteps / octaves));
        // The sign flips falling ranges so that order always means rising.
        const double sign = max > min ? 1.0 : -1.0;
        std::vector<double> recent(width); // the last `width` values, by grid point modulo width
        double highestBefore = -HUGE_VAL;  // of the values at least `width` points back
        size_t outOfOrder = 0;
        for (int32 k = 0; k <= kSteps; ++k)
        {
            const double value = sign * p.toPlain(static_cast<double>(k) / kSteps);
            // A ring buffer. Before a slot is overwritten it holds the value from `width` points
            // earlier, which is folded into highestBefore once k >= width.
            double& slot = recent[static_cast<size_t>(k) % width];
            if (static_cast<size_t>(k) >= width)
                highestBefore = std::max(highestBefore, slot);
            // A value counts as out of order only if it falls below something at least `width`
            // points back; nearer reversals are tolerated.
            outOfOrder += value < highestBefore;
            slot = value;
        }
        EXPECT_EQ(outOfOrder, 0u);
    }
}

TEST(VoltOctaveParameter, RoundTripWithinApproximationError)
{
    VoltOctaveParameter p(u"Freq", 5, u"Hz", 20.0, 20000.0, 20.0);
    // At steps of 1/8 the round trip can drift by up to 2e-4, while the fixed-point test above
    // needs grid values.
    for (double n = 0.0; n <= 1.0; n += 0.125)
        EXPECT_NEAR(p.toNormalized(p.toPlain(n)), n, 2e-4) << n;
}

TEST(VoltOctaveParameter, RangesWithoutATaperAreLinear)
{
    struct Row
    {
        double min, max;
    };
    // Per isTaperable, a range starting at zero, one crossing zero, or one with equal ends has no
    // taper.
    for (const Row row : {Row{0.0, 10.0}, Row{-5.0, 5.0}, Row{3.0, 3.0}})
    {
        VoltOctaveParameter p(u"X", 1, nullptr, row.min, row.max, row.min);
        EXPECT_FALSE(VoltOctaveParameter::isTaperable(row.min, row.max));
        EXPECT_EQ(p.toPlain(0.5), row.min + (row.max - row.min) * 0.5) << row.min;
        const double n = p.toNormalized((row.min + row.max) * 0.5);
        EXPECT_TRUE(std::isfinite(n));
        // For 3..3 only finiteness is required, as any normalized value maps to 3.
        if (row.max != row.min)
        {
            EXPECT_DOUBLE_EQ(n, 0.5);
        }
        EXPECT_TRUE(std::isfinite(p.getInfo().defaultNormalizedValue));
    }
}

namespace
{

// Items "I0", "I1", ... "I16".
std::u16string itemName(int k)
{
    // Builds "I" plus an optional "1" and the last digit, which works for 0..19.
    return u"I" + std::u16string(k >= 10 ? u"1" : u"") + char16_t(u'0' + k % 10);
}

// A list of `items` items for a control of the range 0..maxValue.
struct List
{
    // The list spans 0..maxValue with id 5, and its items are appended in order, so item k is
    // named itemName(k).
    List(int items, float maxValue)
        : p(u"Cab", 5, ParameterInfo::kCanAutomate | ParameterInfo::kIsList, 0.0f, maxValue)
    {
        for (int k = 0; k < items; ++k)
        {
            String128 item{};
            const std::u16string name = itemName(k);
            // Copies without a terminator; the zeroed buffer and the short names keep it
            // terminated.
            std::copy(name.begin(), name.end(), item);
            p.appendString(item);
        }
    }
    RoundedListParameter p;
};

} // namespace

// The entry the effect writes for v: (max - min) * float(v) + min + 0.5f, floored, in the range;
// where the SDK's floor(v * (N + 1)) differs, it is noted.
TEST(RoundedListParameter, NamesTheEntryTheEffectWrites)
{
    struct Row
    {
        int items;
        float maxValue;
        double v;
        int entry;
    };
    // The ulp is taken in float and then widened to double, so v is a float one step under
    // 0.03125.
    const double belowHalf = std::nextafter(0.03125f, 0.0f); // 0.5 / 16 less one ulp
    const double twoBelowHalf = std::nextafter(std::nextafter(0.03125f, 0.0f), 0.0f);
    // Examples with 17 items: at 0.1, 16 * 0.1 + 0.5 = 2.1 floors to 2, where the SDK's floor(0.1
    // * 17) gives 1; at 0.96, 15.86 floors to 15, where the SDK gives 16.
    const Row rows[] = {
        {17, 16, 0.0, 0},
        {17, 16, 0.1, 2},          // SDK 1
        {17, 16, 0.03125, 1},      // SDK 0
        {17, 16, belowHalf, 1},    // 16 v + 0.5f = 1 - 2^-25 rounds to 1.0f; SDK 0
        {17, 16, twoBelowHalf, 0}, // 16 v + 0.5f = 1 - 2^-24, a float
        {17, 16, 0.96, 15},        // SDK 16
        {17, 16, 15.0 / 16, 15},
        {17, 16, 1.0, 16},
        {2, 1, 0.49999999, 1}, // the float cast gives 0.5; SDK 0
        {2, 1, 0.4999999, 0},  // a float below 0.5
        {3, 2, 0.25, 1},       // SDK 0
        {3, 2, 0.7, 1},        // SDK 2
        {3, 2, 0.8, 2},
        {3, 2, -0.5, 0}, // outside 0..1: clamped
        {3, 2, 1.5, 2},
        {3, 5, 1.0, 2}, // a range past the items: the last item
        {1, 0, 0.7, 0}, // one item
    };
    for (const Row& row : rows)
    {
        const List list(row.items, row.maxValue);
        // The plain entry and the displayed item name must agree.
        EXPECT_EQ(list.p.toPlain(row.v), row.entry) << row.items << " items, " << row.v;
        EXPECT_EQ(text(list.p, row.v), itemName(row.entry)) << row.items << " items, " << row.v;
    }
}

// Steps, flags and typed items stay the SDK list's; each step k / N and the float k * (1 / N)
// a VST 2.4 host sends lands on item k.
TEST(RoundedListParameter, KeepsTheListsStepsAndTheirValues)
{
    for (int steps : {1, 2, 5, 16})
    {
        // N steps means N + 1 items on the range 0..N.
        const List list(steps + 1, static_cast<float>(steps));
        const RoundedListParameter& p = list.p;
        const ParameterInfo& info = p.getInfo();
        EXPECT_EQ(info.stepCount, steps);
        EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
        EXPECT_EQ(info.id, 5u);
        EXPECT_EQ(info.unitId, kRootUnitId);
        EXPECT_EQ(toU16(info.units), u"");
        EXPECT_EQ(info.defaultNormalizedValue, 0.0);
        for (int k = 0; k <= steps; ++k)
        {
            const double exact = static_cast<double>(k) / steps;
            // The host builds each step as a float multiply, which can differ from k / N in its
            // last bits; it must still land on item k.
            const float host = static_cast<float>(k) * (1.0f / static_cast<float>(steps));
            EXPECT_EQ(p.toNormalized(k), exact);
            EXPECT_EQ(p.toPlain(exact), k) << steps << " steps";
            EXPECT_EQ(p.toPlain(host), k) << steps << " steps";
            String128 item{};
            const std::u16string name = itemName(k);
            std::copy(name.begin(), name.end(), item);
            ParamValue typed = -1.0;
            // Typing an item's name gives exactly its step k / N.
            EXPECT_TRUE(p.fromString(item, typed));
            EXPECT_EQ(typed, exact);
        }
    }
}

TEST(FastMath, MatchesTheTaperApproximations)
{
    // Close to the exact functions over the range the tapers use.
    for (float x : {0.01f, 0.3f, 1.0f, 2.0f, 10.0f, 1000.0f})
        EXPECT_NEAR(fastlog2(x), std::log2(x), 2e-4f) << x;
    // 9.9658 is about log2(1000), the octave span of 20..20000.
    for (float p : {-10.0f, -1.5f, 0.0f, 0.5f, 3.0f, 9.9658f})
        EXPECT_NEAR(fastpow2(p) / std::exp2(p), 1.0f, 1e-4f) << p;
    // Out-of-range arguments stay defined.
    EXPECT_EQ(fastpow2(-1000.0f), fastpow2(-126.0f));
    EXPECT_TRUE(std::isinf(fastpow2(1e30f)) || fastpow2(1e30f) > 1e38f);
}

TEST(EnumString, SplitsItemsAsListed)
{
    struct Row
    {
        const char* text;
        int item;
        std::optional<std::string> expected;
    };
    // The rows show that items split on commas with spaces kept, an empty or null text has one
    // empty item, and a trailing comma adds an empty last item. A negative or too-large index
    // gives nullopt. SWITCH_ is dropped only when every item begins with it.
    const Row rows[] = {
        {"Stereo, Mono", 0, "Stereo"},
        {"Stereo, Mono", 1, " Mono"},
        {"Stereo, Mono", 2, std::nullopt},
        {"", 0, ""},
        {"", 1, std::nullopt},
        {"A,B,", 2, ""},
        {"A,B,", 3, std::nullopt},
        {"SWITCH_ON,SWITCH_OFF", 0, "ON"},
        {"SWITCH_ON,SWITCH_OFF", 1, "OFF"},
        {"SWITCH_ONE,XSWITCH_OFF", 0, "SWITCH_ONE"},
        {"SWITCH_ONE,XSWITCH_OFF", 1, "XSWITCH_OFF"},
        {nullptr, 0, ""},
        {"A", -1, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(getEnumString(row.text, row.item), row.expected)
            << (row.text ? row.text : "(null)") << " item " << row.item;
}

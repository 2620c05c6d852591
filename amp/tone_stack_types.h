// The tone stack's circuit types: each type's analog transfer function from the pot settings,
// with the impulse scale and biquad gain its filters apply.
#pragma once

namespace tone_stack_types
{

// Number of circuit types of the full tone stack (0 .. 29) and of the economy one (0 .. 21).
static constexpr int kTypeCount = 30;
static constexpr int kEconomyTypeCount = 22;

// The design variables every circuit reads.
struct Controls
{
    double t, m, b; // treble, mids and bass pots, clamped to [kPotMin, kPotMax]
    double Ta, Ba;  // t and b through the audio taper
    double K;       // slope shift, kept in [kSlopeShiftMin, kSlopeShiftMax]
    double Ks;      // slope shift as the bass network with a slope resistor reads it
};

static constexpr double kPotMin = 0.01;
static constexpr double kPotMax = 0.999;

// The "SlopeShift" control's range. Outside it some networks lose stability (type 2 below 0.01
// and at 100) or vanish (the treble networks at 0), so the designs stay inside it.
static constexpr double kSlopeShiftMin = 0.25;
static constexpr double kSlopeShiftMax = 4.0;

// NaN takes the lower bound.
double clampPot(double pot);
double clampSlopeShift(double slopeShift);
// 0.2 p up to the pot's middle, 1.6 p - 0.7 above it.
double audioTaper(double p);
Controls makeControls(double treble, double mids, double bass, double slopeShift);

// H(s) in p0 .. p9. Third-order form: (p0 s^3 + p1 s^2 + p2 s + p3) / (p4 s^3 + p5 s^2 + p6 s +
// p7), p8 = p9 = 0. Fourth-order form: (p0 s^4 + .. + p4) / (p5 s^4 + .. + p9).
struct Circuit
{
    double p[10];
};

enum class Order
{
    Third,
    Fourth
};

// How a filter runs a type.
enum class Path
{
    Convolution,
    Biquad,          // second order in the third-order form (p0 = p4 = 0)
    FirstOrderBiquad // p0 = p1 = p4 = p5 = 0: takes the first-order bilinear map
};

struct TypeInfo
{
    Circuit (*circuit)(const Controls&);
    Order order;
    Path path;
    double scale;      // buildImpulse scale
    double outputGain; // biquad output gain (1 for convolution types, which have none)
};

// The row of a full tone-stack type, or null outside 0 .. kTypeCount-1.
const TypeInfo* findType(int type);
// The row of an economy tone-stack type, or null outside 0 .. kEconomyTypeCount-1.
const TypeInfo* findEconomyType(int type);

} // namespace tone_stack_types

/*
 * Turns the tone controls into the analog transfer-function coefficients of each tone-stack type.
 * makeControls clamps the pots and the slope shift and derives their tapered and bent forms. Each
 * typeN function builds a Circuit from that set, either from component values through a shared
 * network formula or from polynomials in the controls written out slot by slot. The kTypes table
 * pairs each code with its circuit function, order, path and two gain values. findType and
 * findEconomyType look rows up, the economy codes through an index shift, so callers build the
 * controls first and then call the circuit of the row they found.
 */
#include "amp/tone_stack_types.h"

#include <algorithm>

namespace tone_stack_types
{

// 0.0 becomes kPotMin and 1.0 becomes kPotMax. Keeping positions off the ends keeps terms such as
// b * (1 - b) and (1 - m) * Rm in the networks below above zero.
double clampPot(double pot)
{
    if (!(pot >= kPotMin)) // NaN too
        return kPotMin;
    return std::min(pot, kPotMax);
}

// Works like clampPot: a value below kSlopeShiftMin, or NaN, gives the minimum, and a value above
// kSlopeShiftMax gives the maximum.
double clampSlopeShift(double slopeShift)
{
    if (!(slopeShift >= kSlopeShiftMin))
        return kSlopeShiftMin;
    return std::min(slopeShift, kSlopeShiftMax);
}

double audioTaper(double p)
{
    return p <= 0.5 ? 0.2 * p : 1.6 * p - 0.7;
}

// Gathers every control form a type function might read: the linear pots t, m and b, the tapered
// Ta and Ba, the slope shift K and its bent form Ks. Each type picks its own subset, so the same
// knob enters one network linearly and another tapered.
Controls makeControls(double treble, double mids, double bass, double slopeShift)
{
    Controls v{};
    v.t = clampPot(treble);
    v.m = clampPot(mids);
    v.b = clampPot(bass);
    v.Ta = audioTaper(v.t);
    v.Ba = audioTaper(v.b);
    v.K = clampSlopeShift(slopeShift);
    // Both segments give about 1 at K = 1. K = 0.25 gives 0.75 and K = 4 gives about 1.5. Of the
    // type functions here, only type27 reads Ks.
    v.Ks = v.K <= 1.0 ? 0.333333 * v.K + 0.6667 : 0.16667 * v.K + 0.833333;
    return v;
}

namespace
{

double sq(double x)
{
    return x * x;
}

// A second-order H(s) = (num2 s^2 + num1 s + num0) / (den2 s^2 + den1 s + den0) in the
// third-order form.
Circuit secondOrder(double num2, double num1, double num0, double den2, double den1, double den0)
{
    // Slots 0 and 4, the s^3 terms, stay 0, and slots 8 and 9 stay 0 as well. The biquad paths
    // read only slots 1 .. 3 and 5 .. 7, which is where this form puts the circuit.
    return Circuit{{0.0, num2, num1, num0, 0.0, den2, den1, den0, 0.0, 0.0}};
}

// ---------------------------------------------------------------------------------------------
// Networks given by their components (ohms, farads).

// The three-knob treble/mid/bass network; R4 is scaled by the slope shift.
struct ThreeKnobParts
{
    double C1, C2, C3, R1, R2, R3, R4;
};

// Builds numerator B3 s^3 + B2 s^2 + B1 s and denominator A3 s^3 + A2 s^2 + A1 s + 1 for wiper
// positions t, m and l. The numerator has no constant term, so the network passes no DC. With C1 =
// 0, every term holding t and both cubic terms vanish, which leaves a second-order circuit.
Circuit threeKnob(const ThreeKnobParts& n, double t, double m, double l, double K)
{
    const double C1 = n.C1, C2 = n.C2, C3 = n.C3, R1 = n.R1, R2 = n.R2, R3 = n.R3;
    // K scales only R4 here; K = 1 keeps the listed value, for example 33e3 for type 0 and 56e3
    // for types 5 and 6.
    const double R4 = n.R4 * K;
    const double B1 = t * C1 * R1 + m * C3 * R3 + l * (C1 + C2) * R2 + (C1 + C2) * R3;
    const double B2 = t * (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4) -
                      sq(m) * (C1 * C3 * sq(R3) + C2 * C3 * sq(R3)) +
                      m * (C1 * C3 * R1 * R3 + C1 * C3 * sq(R3) + C2 * C3 * sq(R3)) +
                      l * (C1 * C2 * R1 * R2 + C1 * C2 * R2 * R4 + C1 * C3 * R2 * R4) +
                      l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3) +
                      (C1 * C2 * R1 * R3 + C1 * C2 * R3 * R4 + C1 * C3 * R3 * R4);
    const double B3 = l * m * (C1 * C2 * C3 * R1 * R2 * R3 + C1 * C2 * C3 * R2 * R3 * R4) -
                      sq(m) * (C1 * C2 * C3 * R1 * sq(R3) + C1 * C2 * C3 * sq(R3) * R4) +
                      m * (C1 * C2 * C3 * R1 * sq(R3) + C1 * C2 * C3 * sq(R3) * R4) +
                      t * C1 * C2 * C3 * R1 * R3 * R4 - t * m * C1 * C2 * C3 * R1 * R3 * R4 +
                      t * l * C1 * C2 * C3 * R1 * R2 * R4;
    const double A1 =
        (C1 * R1 + C1 * R3 + C2 * R3 + C2 * R4 + C3 * R4) + m * C3 * R3 + l * (C1 * R2 + C2 * R2);
    const double A2 =
        m * (C1 * C3 * R1 * R3 - C2 * C3 * R3 * R4 + C1 * C3 * sq(R3) + C2 * C3 * sq(R3)) +
        l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3) -
        sq(m) * (C1 * C3 * sq(R3) + C2 * C3 * sq(R3)) +
        l * (C1 * C2 * R2 * R4 + C1 * C2 * R1 * R2 + C1 * C3 * R2 * R4 + C2 * C3 * R2 * R4) +
        (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4 + C1 * C2 * R3 * R4 + C1 * C2 * R1 * R3 +
         C1 * C3 * R3 * R4 + C2 * C3 * R3 * R4);
    const double A3 = l * m * (C1 * C2 * C3 * R1 * R2 * R3 + C1 * C2 * C3 * R2 * R3 * R4) -
                      sq(m) * (C1 * C2 * C3 * R1 * sq(R3) + C1 * C2 * C3 * sq(R3) * R4) +
                      m * (C1 * C2 * C3 * sq(R3) * R4 + C1 * C2 * C3 * R1 * sq(R3) -
                           C1 * C2 * C3 * R1 * R3 * R4) +
                      l * C1 * C2 * C3 * R1 * R2 * R4 + C1 * C2 * C3 * R1 * R3 * R4;
    // Carried negated; the response is the same.
    return Circuit{{-B3, -B2, -B1, 0.0, -A3, -A2, -A1, -1.0, 0.0, 0.0}};
}

// C1 = 0 leaves R1 without effect.
constexpr ThreeKnobParts kThreeKnob0{470e-12, 22e-9, 22e-9, 220e3, 1e6, 22e3, 33e3};
constexpr ThreeKnobParts kThreeKnob5{270e-12, 20e-9, 20e-9, 250e3, 1e6, 25e3, 56e3};
constexpr ThreeKnobParts kThreeKnob6{220e-12, 22e-9, 22e-9, 250e3, 1e6, 22e3, 56e3};
// Types 16 and economy 21 set C1 and R1 to 0. This removes the treble pot and the s^3 terms, so
// their rows can take the biquad path.
constexpr ThreeKnobParts kThreeKnob16{0.0, 22e-9, 22e-9, 0.0, 1e6, 22e3, 33e3};
constexpr ThreeKnobParts kThreeKnobEconomy21{0.0, 20e-9, 20e-9, 0.0, 1e6, 25e3, 56e3};

// Mid network: mids pot Rm at position m; Rs is scaled by the slope shift.
struct MidParts
{
    double Rm, R1, R0, C1, C2, Rs;
};

// The DC gain is num0 / den0. For kMid10 at m = 0.5 and K = 1 that is (50e3 + 22e3) / (39e3 +
// 100e3 + 22e3 + 1e3) = 72 / 162, about 0.44. Raising m lowers num0 and raises num2, so the DC
// gain falls while the high-frequency limit num2 / den2 grows.
Circuit midNetwork(const MidParts& n, double m, double K)
{
    const double Rm = n.Rm, R1 = n.R1, R0 = n.R0, C1 = n.C1, C2 = n.C2;
    const double Rs = n.Rs * K;
    const double num2 = m * C1 * C2 * Rs * R1 * Rm;
    const double num1 = C2 * R1 * (Rs + Rm);
    const double num0 = (1 - m) * Rm + R1;
    const double den2 = C1 * C2 * (Rs * (R1 * Rm + R0 * Rm + R0 * R1) + R0 * R1 * Rm);
    const double den1 =
        Rs * (C1 * Rm + (C1 + C2) * R1 + C2 * R0) + (C2 * R1 + (C1 + C2) * R0) * Rm + C1 * R0 * R1;
    const double den0 = Rs + Rm + R1 + R0;
    return secondOrder(num2, num1, num0, den2, den1, den0);
}

constexpr MidParts kMid10{100e3, 22e3, 1e3, 10e-9, 4e-9, 39e3};
// Types 11 to 13 share the pot and resistors and differ only in C1 and C2.
constexpr MidParts kMid11{1e6, 470e3, 1e3, 1e-9, 1e-9, 470e3};
constexpr MidParts kMid12{1e6, 470e3, 1e3, 3.3e-9, 1e-9, 470e3};
constexpr MidParts kMid13{1e6, 470e3, 1e3, 1e-9, 2.2e-9, 470e3};

// The mid network of type 11 with a further resistor R3.
Circuit midNetworkWithResistor(double m, double K)
{
    // Uses the parts of kMid11, with both capacitors at C = 1e-9, plus R3. num0 and den0 equal
    // those of midNetwork, so R3 leaves the DC gain unchanged and reshapes only the s and s^2
    // terms.
    const double Rm = 1e6, R1 = 470e3, R0 = 1e3, C = 1e-9, R3 = 100e3;
    const double Rs = 470e3 * K;
    const double num2 =
        sq(C) * (m * Rs * R1 * Rm + R3 * (R1 + (1 - m) * R3) * Rm + (Rs + R3) * R3 * R1);
    const double num1 = C * R1 * (Rs + Rm) + 2 * C * R3 * ((1 - m) * Rm + R1);
    const double num0 = (1 - m) * Rm + R1;
    const double den2 =
        sq(C) * ((Rs * (R1 + R3 + R0) + R1 * (R3 + R0) + R3 * (R3 + 2 * R0)) * Rm +
                 (Rs * (2 * R3 + R0) + R3 * (R3 + R0)) * R1 + (Rs * (R3 + R0) + R0 * R3) * R3);
    const double den1 = C * ((Rs + R1 + 2 * R3 + 2 * R0) * Rm + (2 * Rs + 2 * R3 + R0) * R1 +
                             2 * (Rs + R0) * R3 + Rs * R0);
    const double den0 = Rs + Rm + R1 + R0;
    return secondOrder(num2, num1, num0, den2, den1, den0);
}

// Treble pot Rp at position t with a capacitor C, a resistor R1 and the slope resistor Rs in
// series: first order.
struct TrebleParts
{
    // Only trebleShunt reads R2; trebleSeries ignores it.
    double Rp, C, R1, R2, Rs;
};

// The numerator has no constant term, which makes this a first-order high-pass. With R1 = 0, as in
// kTreble15, the pole sits at s = -1 / (C Rp) whatever K is: 1 / (470e-12 * 220e3) ≈ 9671 rad/s,
// about 1.54 kHz. The high-frequency gain num1 / den1 is then t * Rs / Rp = 0.15 * t * K.
Circuit trebleSeries(const TrebleParts& n, double t, double K)
{
    const double Rp = n.Rp, C = n.C, R1 = n.R1;
    const double Rs = n.Rs * K;
    const double num1 = t * C * sq(Rs);
    const double den1 = C * ((Rs + R1) * Rp + Rs * R1);
    const double den0 = Rs + R1;
    return secondOrder(0.0, num1, 0.0, 0.0, den1, den0);
}

// The same with a shunt resistor R2: first order.
Circuit trebleShunt(const TrebleParts& n, double t, double K)
{
    // This gives a shelf rather than a high-pass. The DC gain is R1 / (Rs + R1 + R2), which for
    // kTreble19 at K = 1 is 10e3 / 166e3 ≈ 0.06. t moves only the s term of the numerator, so it
    // shapes only the upper part of the response.
    const double Rp = n.Rp, C = n.C, R1 = n.R1, R2 = n.R2;
    const double Rs = n.Rs * K;
    const double num1 = C * ((t * Rs + R1) * Rp + Rs * R1);
    const double num0 = R1;
    const double den1 = C * ((Rs + R1 + R2) * Rp + Rs * (R1 + R2));
    const double den0 = Rs + R1 + R2;
    return secondOrder(0.0, num1, num0, 0.0, den1, den0);
}

constexpr TrebleParts kTreble15{220e3, 470e-12, 0.0, 0.0, 33e3};
constexpr TrebleParts kTreble17{250e3, 250e-12, 38e3, 0.0, 100e3};
constexpr TrebleParts kTreble19{1e6, 47e-12, 10e3, 56e3, 100e3};
constexpr TrebleParts kTreble24{250e3, 560e-12, 10e3, 48e3, 100e3};
// R1 = 0 again, so as with type 15 the pole, 1 / (270e-12 * 250e3) ≈ 14815 rad/s, does not move
// with K.
constexpr TrebleParts kTrebleEconomy20{250e3, 270e-12, 0.0, 0.0, 56e3};

// Bass pot Rb and mids pot Rm.
Circuit bassAndMid(double b, double m, double K)
{
    // The parts are fixed here, and only Rs follows K. num0 = 0 and den0 = 1 block DC. At high
    // frequency the gain tends to m Rm / (R1 + Rs + m Rm), which at m = 0.5 and K = 1 is 5e3 /
    // 143e3 ≈ 0.035, and b drops out of that limit.
    const double Rb = 250e3, Rm = 10e3, C1 = 100e-9, C2 = 47e-9, R1 = 38e3;
    const double Rs = 100e3 * K;
    const double num2 = b * m * C1 * C2 * Rb * Rm;
    const double num1 = b * C1 * Rb + m * (C1 + C2) * Rm;
    const double den2 = b * C1 * C2 * Rb * (R1 + Rs) + num2;
    const double den1 = (C1 + C2) * (R1 + Rs) + num1;
    return secondOrder(num2, num1, 0.0, den2, den1, 1.0);
}

// Bass pot Rp fed through R2, bottom to ground through R1, C1 across the upper part and C2
// across the lower part, output at the wiper.
Circuit bassNetwork(double b, double R2, double C1, double C2)
{
    // u = b (1 - b) peaks at mid travel and stays above 0 for clamped pots, so the s^2 terms
    // remain. The DC gain is (R1 + b Rp) / (Rp + R1 + R2); for type 22 (R2 = 100e3) at b = 0.5
    // that is 568e3 / 1168e3 ≈ 0.49. Numerator and denominator are negated together, which leaves
    // the response unchanged.
    const double Rp = 1e6, R1 = 68e3;
    const double u = b * (1 - b);
    const double w = (1 - b) * C1 + b * C2;
    const double N2 = u * sq(Rp) * R1 * C1 * C2;
    const double N1 = u * sq(Rp) * C1 + w * Rp * R1;
    const double N0 = R1 + b * Rp;
    const double D2 = u * sq(Rp) * C1 * C2 * (R1 + R2);
    const double D1 = u * sq(Rp) * (C1 + C2) + w * Rp * (R1 + R2);
    const double D0 = Rp + R1 + R2;
    return secondOrder(-N2, -N1, -N0, -D2, -D1, -D0);
}

// Treble and bass pots, each Rp.
Circuit bassAndTreble(double t, double b)
{
    // The bass enters as v = 1 - b and the treble through u = t (1 - t); the slope shift is not
    // taken. The DC gain is R1 / (v Rp + R1 + R2): at b = 0.5 that is 68e3 / 668e3 ≈ 0.10, and at
    // b = 0.999 it is 68e3 / 169e3 ≈ 0.40.
    const double Rp = 1e6, R1 = 68e3, R2 = 100e3, C1 = 1e-9, C2 = 680e-12;
    const double u = t * (1 - t);
    const double v = 1 - b;
    const double N2 = v * C1 * C2 * sq(Rp) * (t * R2 * (2 * R1 + R2) + u * R1 * Rp);
    const double N1 = t * C1 * Rp * R2 * (v * Rp + R1 + R2) + u * C1 * R1 * sq(Rp) +
                      (v * (C2 + t * C1) * Rp + t * C1 * R2) * R1 * Rp;
    const double N0 = R1 * Rp;
    const double D2 = v * C1 * C2 * sq(Rp) * (R2 * (2 * R1 + R2) + u * (R1 + R2) * Rp);
    const double D1 = u * C1 * sq(Rp) * (v * Rp + R1 + R2) + v * sq(Rp) * (C1 + C2) * (R1 + R2) +
                      Rp * R2 * ((C1 + C2) * R2 + C1 * R1);
    const double D0 = (v * Rp + R1 + R2) * Rp;
    return secondOrder(-N2, -N1, -N0, -D2, -D1, -D0);
}

// ---------------------------------------------------------------------------------------------
// One function per type.

Circuit type0(const Controls& v)
{
    // The three-knob types take linear treble and mids but the tapered bass Ba as their l input.
    return threeKnob(kThreeKnob0, v.t, v.m, v.Ba, v.K);
}
Circuit type5(const Controls& v)
{
    return threeKnob(kThreeKnob5, v.t, v.m, v.Ba, v.K);
}
Circuit type6(const Controls& v)
{
    return threeKnob(kThreeKnob6, v.t, v.m, v.Ba, v.K);
}
Circuit type10(const Controls& v)
{
    return midNetwork(kMid10, v.m, v.K);
}
Circuit type11(const Controls& v)
{
    return midNetwork(kMid11, v.m, v.K);
}
Circuit type12(const Controls& v)
{
    return midNetwork(kMid12, v.m, v.K);
}
Circuit type13(const Controls& v)
{
    return midNetwork(kMid13, v.m, v.K);
}
Circuit type14(const Controls& v)
{
    return midNetworkWithResistor(v.m, v.K);
}
Circuit type15(const Controls& v)
{
    // Types 15, 17 and 19 differ only in parts and in series or shunt form.
    return trebleSeries(kTreble15, v.t, v.K);
}
// Ignores the treble pot: C1 = 0.
Circuit type16(const Controls& v)
{
    return threeKnob(kThreeKnob16, v.t, v.m, v.Ba, v.K);
}
Circuit type17(const Controls& v)
{
    return trebleSeries(kTreble17, v.t, v.K);
}
Circuit type18(const Controls& v)
{
    return bassAndMid(v.b, v.m, v.K);
}
Circuit type19(const Controls& v)
{
    return trebleShunt(kTreble19, v.t, v.K);
}
Circuit type21(const Controls& v)
{
    return bassAndTreble(v.t, v.b);
}
Circuit type22(const Controls& v)
{
    // A bass-only network; treble, mids and slope shift have no effect.
    return bassNetwork(v.b, 100e3, 680e-12, 10e-9);
}
Circuit type24(const Controls& v)
{
    return trebleShunt(kTreble24, v.t, v.K);
}
Circuit type27(const Controls& v)
{
    // R2 follows the slope shift through Ks: 25e3 + 100e3 * Ks runs from 100e3 at K = 0.25 to
    // about 175e3 at K = 4.
    return bassNetwork(v.b, 25e3 + 100e3 * v.Ks, 1e-9, 4.7e-9);
}
Circuit economyType20(const Controls& v)
{
    return trebleSeries(kTrebleEconomy20, v.t, v.K);
}
Circuit economyType21(const Controls& v)
{
    return threeKnob(kThreeKnobEconomy21, v.t, v.m, v.Ba, v.K);
}

// ---------------------------------------------------------------------------------------------
// Types given as polynomials in the controls, coefficient by coefficient (0 where not set).

Circuit type1(const Controls& v)
{
    // The treble, mids, bass and slope shift are read linearly, and no control appears squared in
    // any slot. p[3] stays 0, so DC is blocked, and p[7] = 1 fixes the denominator's constant
    // term.
    const double t = v.t;
    const double m = v.m;
    const double b = v.b;
    const double K = v.K;
    Circuit c{};
    c.p[0] = 2.9375e-10 * K * b * m + 7.34375e-09 * K * b * t + 7.34375e-10 * b * m;
    c.p[1] = 9.1875e-07 * K * b + 3.675e-08 * K * m + 9.1875e-07 * K * t + 1.1779375e-05 * b * m +
             1.5625e-06 * b + 9.1875e-08 * m;
    c.p[2] = 0.0250625 * b + 0.0014725 * m + 6.25e-05 * t;
    c.p[4] = 2.9375e-10 * K * b * m + 8.46e-09 * K * b + 7.34375e-10 * b * m + 2.790625e-09 * b;
    c.p[5] = 0.00011841875 * K * b + 3.675e-08 * K * m + 1.1779375e-05 * b * m + 1.0584e-06 * K +
             4.6324125e-05 * b + 9.1875e-08 * m + 3.49125e-07;
    c.p[6] = 0.0147 * K + 0.0250625 * b + 0.0014725 * m + 0.005658;
    c.p[7] = 1;
    return c;
}

// A fourth-order type: all ten slots are set, the mids pot is ignored, and t and b enter up to
// their squares.
Circuit type2(const Controls& v)
{
    const double t = v.t;
    const double b = v.b;
    const double K = v.K;
    Circuit c{};
    c.p[0] = 3.162863872e-07 * K * sq(b) * t - 4.80077552e-07 * sq(b) * sq(t) -
             3.162863872e-07 * K * b * t + 4.80077552e-07 * b * sq(t) +
             4.490137112e-07 * sq(b) * t - 4.490137112e-07 * b * t;
    c.p[1] = 0.003169178667 * K * sq(b) * t - 0.00150212 * sq(b) * sq(t) -
             0.003567010731 * K * b * t + 6.7294976e-05 * K * sq(b) + 0.00210597224 * b * sq(t) +
             0.002485331181 * sq(b) * t - 6.7294976e-05 * K * b - 6.7294976e-05 * K * t -
             0.00305011063 * b * t + 9.553483217e-05 * sq(b) + 0.00010214416 * sq(t) -
             9.553483217e-05 * b - 9.553483217e-05 * t;
    c.p[2] = 0.6742933333 * K * sq(b) + 2.209 * b * sq(t) + 5.0854 * sq(b) * t -
             0.7589384533 * K * b - 0.6880298667 * K * t - 8.5214008 * b * t +
             0.5505266684 * sq(b) + 0.150212 * sq(t) - 0.01431808 * K - 0.6706925086 * b -
             0.3390329351 * t - 0.02032656004;
    c.p[3] = -4230 * b * t + 1150 * sq(b) - 146.3893333 * K - 1908.4 * b - 287.64 * t - 76.75866703;
    c.p[4] = -1000000 * b - 68000;
    c.p[5] = -1.186073952e-06 * sq(b) * sq(t) + 3.162863872e-07 * K * sq(b) +
             1.186073952e-06 * b * sq(t) + 1.186073952e-06 * sq(b) * t - 3.162863872e-07 * K * b -
             1.186073952e-06 * b * t - 3.106384081e-08 * sq(b) + 3.106384081e-08 * b;
    c.p[6] = -0.01188442 * sq(b) * sq(t) + 0.003909423403 * K * sq(b) + 0.01337629024 * b * sq(t) +
             0.01415562544 * sq(b) * t - 0.004307255467 * K * b - 0.01564749568 * b * t +
             0.0002435672951 * sq(b) + 0.00025235616 * sq(t) - 6.7294976e-05 * K -
             0.0002044945041 * b - 0.00025235616 * t + 6.609327832e-06;
    c.p[7] = 22.7574 * sq(b) * t - 25.6141728 * b * t + 35.09302 * sq(b) + 2.580112 * sq(t) -
             39.11406552 * b - 3.0633472 * t - 3.41356488;
    c.p[8] = 10550 * sq(b) - 1610.282667 * K - 11390.8 * b - 4940.64 * t - 647.3453374;
    c.p[9] = -1168000;
    return c;
}

// Reads the tapered Ta and Ba rather than the linear pots. p[3] = 0 blocks DC. p[7] = 1e6 Ba -
// 1010000 stays negative over the range of Ba, from -1008000 at 0.002 to -111600 at 0.8984.
Circuit type3(const Controls& v)
{
    const double Ta = v.Ta;
    const double Ba = v.Ba;
    const double K = v.K;
    Circuit c{};
    c.p[0] = 0.0022748 * K * sq(Ba) * Ta - 0.002297548 * K * Ba * Ta + 2.2748e-05 * K * sq(Ba) +
             0.00022748 * sq(Ba) - 2.2748e-05 * K * Ba - 0.00022748 * Ba;
    c.p[1] = 0.2068 * K * Ba * Ta + 0.2068 * K * sq(Ba) + 5.88434 * sq(Ba) - 0.208868 * K * Ba -
             0.208868 * K * Ta - 5.88434 * Ba - 0.01034;
    c.p[2] = 47 * Ba * Ta + 22047 * sq(Ba) - 22047.47 * Ba - 47.47 * Ta - 220;
    c.p[4] = 0.0024249368 * K * sq(Ba) + 0.001501368 * sq(Ba) - 0.002448958688 * K * Ba -
             0.00151410688 * Ba;
    c.p[5] = 48.6068 * K * sq(Ba) + 33.046244 * sq(Ba) - 48.8744872 * K * Ba - 33.20205504 * Ba -
             0.220564608 * K - 0.12730608;
    c.p[6] = 22047 * sq(Ba) + 4400 * K * Ba - 19533.838 * Ba - 4444 * K - 2758.76832;
    c.p[7] = 1000000 * Ba - 1010000;
    return c;
}

// A fourth-order type in linear t and b only; mids and slope shift are ignored, and p[0] and p[5]
// stay 0.
Circuit type4(const Controls& v)
{
    const double t = v.t;
    const double b = v.b;
    Circuit c{};
    c.p[1] =
        217.328 * sq(b) * sq(t) - 217.328 * b * sq(t) - 292.7536 * sq(b) * t + 292.7536 * b * t;
    c.p[2] = 680000 * sq(b) * sq(t) - 953360 * b * sq(t) - 1605600 * sq(b) * t + 1973832 * b * t -
             217328 * sq(b) - 46240 * sq(t) + 217328 * b + 62288 * t;
    c.p[3] = -1000000000 * b * sq(t) - 1000000000 * sq(b) * t + 2032000000 * b * t -
             680000000 * sq(b) - 68000000 * sq(t) + 953360000 * b + 259600000 * t + 46240000;
    c.p[4] = 1e+12 * b + 6.8e+10;
    c.p[6] = 536.928 * sq(b) * sq(t) - 536.928 * b * sq(t) - 536.928 * sq(b) * t + 536.928 * b * t -
             75.4256 * sq(b) + 75.4256 * b;
    c.p[7] = 5380000 * sq(b) * sq(t) - 6055360 * b * sq(t) - 5380000 * sq(b) * t + 6055360 * b * t -
             1462528 * sq(b) - 114240 * sq(t) + 1557400 * b + 114240 * t + 16048;
    c.p[8] = -6380000000 * sq(b) - 1168000000 * sq(t) + 7087360000 * b + 1168000000 * t + 305840000;
    c.p[9] = 1.168e+12;
    return c;
}

// The DC gain p[3] / p[7] = 5.6e11 Ba / (2.632e11 K + 5.74e11); at Ba = 0.1 (bass at half travel)
// and K = 1 that is 5.6e10 / 8.372e11 ≈ 0.067.
Circuit type7(const Controls& v)
{
    const double Ta = v.Ta;
    const double Ba = v.Ba;
    const double K = v.K;
    Circuit c{};
    c.p[1] = -1261480 * sq(Ba) * Ta + 592895.6 * K * Ba * Ta + 1261480 * Ba * Ta +
             106915.6 * K * Ta + 227480 * Ta;
    c.p[2] = -447480000 * Ba * Ta - 1440000000 * sq(Ba) + 676800000 * K * Ba + 103400000 * K * Ta +
             1660000000 * Ba + 103400000 * K + 220000000 * Ta + 220000000;
    c.p[3] = 5.6e+11 * Ba;
    c.p[5] = -1378980 * sq(Ba) + 648120.6 * K * Ba + 1410517 * Ba + 116392.21 * K + 253330;
    c.p[6] =
        -6140000000 * sq(Ba) + 2885800000 * K * Ba + 6243500000 * Ba + 592444400 * K + 1291683000;
    c.p[7] = 2.632e+11 * K + 5.74e+11;
    return c;
}

// p[3] has Ba as a common factor, so the DC gain scales with the tapered bass, while Ta and K
// enter it only through p[7].
Circuit type8(const Controls& v)
{
    const double Ta = v.Ta;
    const double Ba = v.Ba;
    const double K = v.K;
    Circuit c{};
    c.p[1] = -3.1537e+16 * sq(Ba) * Ta + 7.411195e+15 * K * Ba * Ta + 3.1537e+16 * Ba * Ta +
             6.682225e+14 * K * Ta + 2.8435e+15 * Ta;
    c.p[2] = 2.42e+19 * sq(Ba) * sq(Ta) - 5.687e+18 * K * Ba * sq(Ta) - 3.63e+19 * Ba * sq(Ta) -
             1.584e+20 * sq(Ba) * Ta + 3.7224e+19 * K * Ba * Ta + 1.649065e+20 * Ba * Ta -
             3.6e+19 * sq(Ba) + 8.46e+18 * K * Ba + 3.48975e+18 * K * Ta + 3.875e+19 * Ba +
             6.4625e+17 * K + 1.485e+19 * Ta + 2.75e+18;
    c.p[3] = 1.21e+22 * Ba * sq(Ta) + 3.08e+22 * Ba * Ta + 7e+21 * Ba;
    c.p[5] = 1.6367186e+17 * sq(Ba) * sq(Ta) - 3.84628871e+16 * K * Ba * sq(Ta) -
             1.65406395e+17 * Ba * sq(Ta) - 1.7944036e+17 * sq(Ba) * Ta +
             4.21684846e+16 * K * Ba * Ta - 3.454710325e+15 * K * sq(Ta) +
             1.81174895e+17 * Ba * Ta - 4.07819e+16 * sq(Ba) + 9.5837465e+15 * K * Ba +
             3.788821575e+15 * K * Ta - 1.48572875e+16 * sq(Ta) + 4.11761125e+16 * Ba +
             8.610958125e+14 * K + 1.62790375e+16 * Ta + 3.69978125e+15;
    c.p[6] = -1.07448e+20 * sq(Ba) * sq(Ta) + 2.525028e+19 * K * Ba * sq(Ta) +
             1.0856725e+20 * Ba * sq(Ta) - 8.1048e+20 * sq(Ba) * Ta + 1.904628e+20 * K * Ba * Ta +
             1.871023e+17 * K * sq(Ta) + 8.161725e+20 * Ba * Ta - 1.842e+20 * sq(Ba) +
             4.3287e+19 * K * Ba + 1.95144752e+19 * K * Ta + 8.013225e+17 * sq(Ta) +
             1.8549375e+20 * Ba + 4.435108e+18 * K + 8.38973025e+19 * Ta + 1.906756875e+19;
    c.p[7] = 3.4122e+21 * K * sq(Ta) + 8.6856e+21 * K * Ta + 1.467125e+22 * sq(Ta) + 1.974e+21 * K +
             3.7345e+22 * Ta + 8.4875e+21;
    return c;
}

// Mixes a linear treble t with the tapered bass Ba. p[3] is convex in Ba and negative at both ends
// of the range 0.002 .. 0.8984, so it stays negative throughout.
Circuit type9(const Controls& v)
{
    const double t = v.t;
    const double Ba = v.Ba;
    const double K = v.K;
    Circuit c{};
    c.p[1] = 107352.982 * K * t * sq(Ba) + 5025.0332 * K * sq(Ba) - 102327.9488 * K * t * Ba +
             10735.2982 * sq(Ba) - 5025.0332 * K * Ba - 10735.2982 * Ba;
    c.p[2] = 22841060 * K * sq(Ba) + 22841060 * K * t * Ba + 97394810 * sq(Ba) - 20702748 * K * Ba -
             21771904 * K * t - 92826598 * Ba - 1069156 * K - 2284106;
    c.p[3] = 2.209e+11 * sq(Ba) - 2.0022e+11 * Ba - 1.034e+10;
    c.p[5] = 121057.618 * K * sq(Ba) + 29278.086 * sq(Ba) - 115626.3055 * K * Ba - 28410.12572 * Ba;
    c.p[6] = 508821060 * K * sq(Ba) + 181336810 * sq(Ba) - 459246964 * K * Ba - 168894124 * Ba -
             24601341.6 * K - 6044707.6;
    c.p[7] = 2.209e+11 * sq(Ba) + 1.034e+11 * K * Ba - 1.8236e+11 * Ba - 9.856e+10 * K - 2.7364e+10;
    return c;
}

// p[3] = 0 blocks DC. p[1] = 2904000 Ba (Ba - 1) vanishes only at Ba = 0 or 1, neither of which
// clamping lets through. K enters only p[5] and p[6].
Circuit type20(const Controls& v)
{
    const double t = v.t;
    const double Ba = v.Ba;
    const double K = v.K;
    Circuit c{};
    c.p[1] = 2904000 * sq(Ba) - 2904000 * Ba;
    c.p[2] = 1.32e+10 * sq(Ba) - 1.3068e+10 * Ba - 264000000;
    c.p[5] = 48400000 * K * t * sq(Ba) + 29524000 * K * sq(Ba) - 48884000 * K * t * Ba +
             31944000 * t * sq(Ba) + 19437440 * sq(Ba) - 29814400 * K * Ba - 32215040 * t * Ba -
             19600064 * Ba;
    c.p[6] = 4400000000 * K * sq(Ba) + 4400000000 * K * t * Ba + 2.2e+10 * t * sq(Ba) +
             1.5884e+10 * sq(Ba) - 1760000000 * K * Ba - 4444000000 * K * t - 1.9316e+10 * t * Ba -
             1.42736e+10 * Ba - 2710400000 * K - 2928640000 * t - 1781824000;
    c.p[7] = 1e+12 * sq(Ba) + 1e+12 * t * Ba - 4e+11 * Ba - 1.01e+12 * t - 6.16e+11;
    return c;
}

// A convolution type with both s^3 slots set. p[3] = 0 blocks DC, and p[7] = 250000 Ba - 260000
// stays negative since Ba ≤ 0.8984.
Circuit type23(const Controls& v)
{
    const double Ta = v.Ta;
    const double Ba = v.Ba;
    const double K = v.K;
    Circuit c{};
    c.p[0] = 0.001925 * K * sq(Ba) * Ta - 0.002002 * K * Ba * Ta + 7.7e-05 * K * sq(Ba) +
             0.0001925 * sq(Ba) - 7.7e-05 * K * Ba - 0.0001925 * Ba;
    c.p[1] = 0.427 * K * Ba * Ta + 0.427 * K * sq(Ba) + 2.2577 * sq(Ba) - 0.44408 * K * Ba -
             0.44408 * K * Ta - 2.285 * Ba - 0.0077;
    c.p[2] = 35 * Ba * Ta + 6285 * sq(Ba) - 6481.4 * Ba - 36.4 * Ta - 55;
    c.p[4] = 0.0023716 * K * sq(Ba) + 0.0011165 * sq(Ba) - 0.002463384 * K * Ba - 0.00115346 * Ba;
    c.p[5] = 14.177 * K * sq(Ba) + 8.89466 * sq(Ba) - 14.235096 * K * Ba - 8.9824784 * Ba -
             0.52934336 * K - 0.2208584;
    c.p[6] = 6285 * sq(Ba) + 3050 * K * Ba - 4975.68 * Ba - 3172 * K - 1620.9488;
    c.p[7] = 250000 * Ba - 260000;
    return c;
}

// The same shape as type 20 with other values: p[0], p[3] and p[4] stay 0, and K enters only p[5]
// and p[6].
Circuit type25(const Controls& v)
{
    const double t = v.t;
    const double Ba = v.Ba;
    const double K = v.K;
    Circuit c{};
    c.p[1] = 206250 * sq(Ba) - 206250 * Ba;
    c.p[2] = 937500000 * sq(Ba) - 929250000 * Ba - 45750000;
    c.p[5] = 3437500 * K * t * sq(Ba) + 2200000 * K * sq(Ba) - 3575000 * K * t * Ba +
             2268750 * t * sq(Ba) + 1438250 * sq(Ba) - 2282500 * K * Ba - 2345750 * t * Ba -
             1484450 * Ba;
    c.p[6] = 762500000 * K * sq(Ba) + 762500000 * K * t * Ba + 1562500000 * t * sq(Ba) +
             1378250000 * sq(Ba) - 305000000 * K * Ba - 793000000 * K * t - 1121750000 * t * Ba -
             1113800000 * Ba - 506300000 * K - 520330000 * t - 329278000;
    c.p[7] = 6.25e+10 * sq(Ba) + 6.25e+10 * t * Ba - 2.5e+10 * Ba - 6.5e+10 * t - 4.15e+10;
    return c;
}

// Every term of p[1] has t as a factor, so the s^2 numerator shrinks toward 0 as the treble nears
// its minimum. p[7] depends on K alone.
Circuit type26(const Controls& v)
{
    const double t = v.t;
    const double b = v.b;
    const double K = v.K;
    Circuit c{};
    c.p[1] = -0.2209 * K * b * t + 2.209 * b * sq(t) + 2.209 * sq(b) * t - 0.0150212 * K * t -
             4.267788 * b * t + 0.150212 * sq(t) - 0.300424 * t;
    c.p[2] = -47 * K * b - 4230 * b * t + 470 * sq(b) - 3.196 * K - 908.04 * b - 287.64 * t - 63.92;
    c.p[3] = -1000000 * b - 68000;
    c.p[5] = 0.2209 * K * sq(t) - 0.2264225 * K * b - 0.2264225 * K * t + 0.11045 * b * t +
             2.264225 * sq(b) + 2.414437 * sq(t) - 0.01539673 * K - 2.1654827 * b - 2.4659067 * t -
             0.1577226;
    c.p[6] =
        -517 * K * b - 423 * K * t + 5170 * sq(b) - 83.331 * K - 4924.19 * b - 4623.39 * t - 885.01;
    c.p[7] = -100000 * K - 1093000;
    return c;
}

// A fourth-order type in linear t and b only. p[0] factors as b (b - 1) t (2.2e-9 t - 4.84e-9),
// which is nonzero for every clamped pot setting.
Circuit type28(const Controls& v)
{
    const double t = v.t;
    const double b = v.b;
    Circuit c{};
    c.p[0] =
        2.2e-09 * sq(b) * sq(t) - 2.2e-09 * b * sq(t) - 4.84e-09 * sq(b) * t + 4.84e-09 * b * t;
    c.p[1] = 0.00022 * sq(b) * sq(t) - 0.00022 * b * sq(t) - 0.0003092 * sq(b) * t +
             0.0003092 * b * t - 2.2e-06 * sq(b) - 2.2e-06 * sq(t) + 2.2e-06 * b + 4.84e-06 * t;
    c.p[2] = -0.22 * b * sq(t) - 2.32 * sq(b) * t + 2.5598 * b * t - 0.141 * sq(b) -
             0.0022 * sq(t) + 0.141 * b + 0.05004 * t + 0.0022;
    c.p[3] = 2100 * b * t - 1100 * sq(b) + 1209 * b + 21 * t + 23.2;
    c.p[4] = 1000000 * b + 10000;
    c.p[5] = 2.42e-08 * sq(b) * sq(t) - 2.42e-08 * b * sq(t) - 2.42e-08 * sq(b) * t +
             2.42e-08 * b * t - 2.64e-09 * sq(b) + 2.64e-09 * b;
    c.p[6] = 0.00044 * sq(b) * sq(t) - 0.00044 * b * sq(t) - 0.000671 * sq(b) * t +
             0.000671 * b * t - 0.0001068 * sq(b) - 2.42e-05 * sq(t) + 0.0001068 * b +
             2.42e-05 * t + 2.64e-06;
    c.p[7] = -4.2 * sq(b) * t + 4.2 * b * t - 1.243 * sq(b) - 0.2442 * sq(t) + 1.2628 * b +
             0.4752 * t + 0.06544;
    c.p[8] = -4300 * sq(b) + 4507 * b + 2331 * t + 501.6;
    c.p[9] = 1110000;
    return c;
}

// Shares p[4] and p[9] with type 28, and many other terms as well. The differences lie mainly in
// the terms free of t, such as 1396.26 against 501.6 in p[8].
Circuit type29(const Controls& v)
{
    const double t = v.t;
    const double b = v.b;
    Circuit c{};
    c.p[0] = 2.2e-09 * sq(b) * sq(t) - 2.2e-09 * b * sq(t) - 1.144e-08 * sq(b) * t +
             1.144e-08 * b * t - 3.234e-10 * sq(b) + 3.234e-10 * b;
    c.p[1] = 0.00022 * sq(b) * sq(t) - 0.00022 * b * sq(t) - 0.0005138 * sq(b) * t +
             0.0005138 * b * t - 3.984e-05 * sq(b) - 2.2e-06 * sq(t) + 3.984e-05 * b +
             1.144e-05 * t + 3.234e-07;
    c.p[2] = -0.22 * b * sq(t) - 2.32 * sq(b) * t + 2.6632 * b * t - 0.464 * sq(b) -
             0.0022 * sq(t) + 0.49634 * b + 0.10724 * t + 0.0078234;
    c.p[3] = 2100 * b * t - 1100 * sq(b) + 1486 * b + 21 * t + 51.5;
    c.p[4] = 1000000 * b + 10000;
    c.p[5] = 2.42e-08 * sq(b) * sq(t) - 2.42e-08 * b * sq(t) - 3.5574e-08 * sq(b) * t +
             3.5574e-08 * b * t - 1.562022e-08 * sq(b) + 1.562022e-08 * b;
    c.p[6] = 0.00044 * sq(b) * sq(t) - 0.00044 * b * sq(t) - 0.0008778 * sq(b) * t +
             0.0008778 * b * t - 0.000440958 * sq(b) - 2.42e-05 * sq(t) + 0.000440958 * b +
             3.5574e-05 * t + 1.562022e-05;
    c.p[7] = -4.2 * sq(b) * t + 4.2 * b * t - 2.9584 * sq(b) - 0.2442 * sq(t) + 2.987506 * b +
             0.589974 * t + 0.28517622;
    c.p[8] = -4300 * sq(b) + 4507 * b + 2331 * t + 1396.26;
    c.p[9] = 1110000;
    return c;
}

// These aliases fill kTypes. There, every row whose circuit leaves p[0] and p[4] at 0 takes a
// biquad path, and every row with a cubic or fourth-order term takes convolution. The first-order
// rows 15, 17, 19 and 24 have no s^2 terms at all.
constexpr Order k3 = Order::Third;
constexpr Order k4 = Order::Fourth;
constexpr Path kConv = Path::Convolution;
constexpr Path kBiquad = Path::Biquad;
constexpr Path kFirst = Path::FirstOrderBiquad;

// Row = type code.
constexpr TypeInfo kTypes[kTypeCount] = {
    {type0, k3, kConv, 1.0, 1.0},      {type1, k3, kConv, 2.65, 1.0},
    {type2, k4, kConv, 1.5, 1.0},      {type3, k3, kConv, 2.5, 1.0},
    {type4, k4, kConv, 0.9, 1.0},      {type5, k3, kConv, 1.0, 1.0},
    {type6, k3, kConv, 1.0, 1.0},      {type7, k3, kBiquad, 2.0, 1.944},
    {type8, k3, kBiquad, 3.0, 2.898},  {type9, k3, kBiquad, 1.75, 1.702},
    {type10, k3, kBiquad, 1.4, 1.345}, {type11, k3, kBiquad, 1.0, 0.972},
    {type12, k3, kBiquad, 1.2, 1.167}, {type13, k3, kBiquad, 0.8, 0.778},
    {type14, k3, kBiquad, 1.0, 0.973}, {type15, k3, kFirst, 1.0, 1.0},
    {type16, k3, kBiquad, 1.0, 1.0},   {type17, k3, kFirst, 1.0, 1.0},
    {type18, k3, kBiquad, 1.0, 1.0},   {type19, k3, kFirst, 1.0, 1.0},
    {type20, k3, kBiquad, 1.0, 1.0},   {type21, k3, kBiquad, 1.0, 1.0},
    {type22, k3, kBiquad, 1.0, 1.0},   {type23, k3, kConv, 2.5, 1.0},
    {type24, k3, kFirst, 1.0, 1.0},    {type25, k3, kBiquad, 1.0, 1.0},
    {type26, k3, kBiquad, 1.0, 1.0},   {type27, k3, kBiquad, 1.0, 1.0},
    {type28, k4, kConv, 3.0, 1.0},     {type29, k4, kConv, 3.0, 1.0},
};

// The economy stack's own two networks (its types 20 and 21).
constexpr TypeInfo kEconomyTreble{economyType20, k3, kFirst, 1.0, 1.0};
// Economy types 20 and 21 exist only here. The three-knob one has C1 = 0, which makes it second
// order and lets it run on the biquad.
constexpr TypeInfo kEconomyThreeKnob{economyType21, k3, kBiquad, 1.0, 1.0};

} // namespace

// The row index is the type code. A code outside 0 .. kTypeCount - 1 gives nullptr, which
// CToneStack::design answers by silencing the biquad.
const TypeInfo* findType(int type)
{
    if (type < 0 || type >= kTypeCount)
        return nullptr;
    return &kTypes[type];
}

// Economy codes 0 .. 15 become full types 7 .. 22 and 16 .. 19 become 24 .. 27, skipping full type
// 23, a convolution type. For example, economy default 2 is full type 9 and economy 16 is full
// type 24.
const TypeInfo* findEconomyType(int type)
{
    if (type < 0 || type >= kEconomyTypeCount)
        return nullptr;
    if (type <= 15)
        return &kTypes[type + 7]; // full types 7 .. 22
    if (type <= 19)
        return &kTypes[type + 8]; // full types 24 .. 27
    // After the range check, 20 picks the treble network and any other remaining code picks the
    // three-knob one.
    return type == 20 ? &kEconomyTreble : &kEconomyThreeKnob;
}

} // namespace tone_stack_types

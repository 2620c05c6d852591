/*
 * Clamps the bright filter's controls, classifies its types, and returns each type's analog
 * prototype as six s-polynomial coefficients. The full filter's prototypes are built from
 * component values and the economy filter's from expanded numbers. Type 6 and unknown types yield
 * an all-zero prototype from either function.
 */
#include "amp/bright_filter_circuits.h"

namespace bright_filter_circuits
{

double clampPot(double gainPot)
{
    // A NaN fails the comparison and lands on 0.01; for example, 1.5 returns 0.999.
    if (!(gainPot >= kPotMin)) // NaN too
        return kPotMin;
    return gainPot > kPotMax ? kPotMax : gainPot;
}

double clampBrightness(double brightness)
{
    if (!(brightness >= kBrightnessMin))
        return kBrightnessMin;
    return brightness > kBrightnessMax ? kBrightnessMax : brightness;
}

bool isFirstOrder(int type)
{
    return type == 1 || type == 3 || type == 5;
}

bool hasNetwork(int type)
{
    return type >= 0 && type < kTypeCount && type != kPotOnlyType;
}

namespace
{

constexpr double R1 = 1e6; // the Gain pot
constexpr double R2 = 100e3;
constexpr double R3 = 1.8e3;

AnalogPrototype negated(const AnalogPrototype& p)
{
    // Flipping all six signs leaves the ratio, and so the response, unchanged, and gives d0 = -1
    // as in the economy forms.
    return {-p.n2, -p.n1, -p.n0, -p.d2, -p.d1, -p.d0};
}

// "Bright": Cb across the upper part of the pot, R2 below it, coupling capacitor C1.
AnalogPrototype brightNetwork(double C1, double Cb, double c)
{
    AnalogPrototype p{};
    // With n0 = 0 this is a high-pass; at high frequency the ratio tends to c*R1/(c*R1+R2), for
    // example 0.833 at c = 0.5.
    p.n2 = c * (1 - c) * R1 * R1 * C1 * Cb;
    p.n1 = c * R1 * C1;
    p.n0 = 0.0;
    p.d2 = (1 - c) * R1 * C1 * Cb * (c * R1 + R2);
    p.d1 = C1 * (R1 + R2) + (1 - c) * R1 * Cb;
    p.d0 = 1.0;
    return negated(p);
}

// "Normal": the pot with R3, coupling capacitor C1; first order.
AnalogPrototype normalNetwork(double C1, double c)
{
    // Zero at DC, rising to (c*R1+R3)/(R1+R3) at high frequency, for example about 0.501 at c =
    // 0.5.
    return {0.0, C1 * (c * R1 + R3), 0.0, 0.0, C1 * (R1 + R3), 1.0};
}

// A three-resistor network with a bright capacitor Cb = brightness * 1 nF.
AnalogPrototype network7(double brightness, double c)
{
    const double Cb = brightness * 1e-9, C2 = 2.2e-9, R4 = 560e3, R5 = 1e3;
    const double Ra = 82e3, Rb = 150e3, Rc = 100e3;
    // n0 is non-zero, so unlike the networks above this one passes DC.
    const double S = (1 - c) * Ra * Rc + Rb * Rc + Ra * Rb;
    AnalogPrototype p{};
    p.n2 = 0.0;
    p.n1 = c * Ra * Rc * C2 * R4;
    p.n0 = c * Ra * Rc;
    p.d2 = S * Cb * C2 * R4 * R5;
    p.d1 = S * Cb * (R4 + R5) + C2 * R4 * (Ra * Rb + Rb * Rc + Ra * Rc + R5 * (Ra + Rc));
    p.d0 = (R4 + R5) * (Ra + Rc) + Ra * Rb + Rb * Rc + Ra * Rc;
    return negated(p);
}

// A 250 kOhm pot Rp with a bright capacitor Cb = brightness * 1 nF.
AnalogPrototype network8(double brightness, double c)
{
    const double Cb = brightness * 1e-9, C2 = 2.2e-9, R4 = 560e3, R5 = 1e3, Rp = 250e3;
    AnalogPrototype p{};
    p.n2 = c * (1 - c) * Rp * Rp * C2 * R4 * Cb;
    p.n1 = c * Rp * (C2 * R4 + (1 - c) * Rp * Cb);
    // DC gain is c*Rp/(Rp+R4+R5), for example 125e3/811e3, about 0.154, at c = 0.5.
    p.n0 = c * Rp;
    p.d2 = (1 - c) * Rp * Cb * C2 * R4 * (c * Rp + R5);
    p.d1 = (1 - c) * Rp * Cb * (c * Rp + R4 + R5) + C2 * R4 * (Rp + R5);
    p.d0 = Rp + R4 + R5;
    return negated(p);
}

} // namespace

AnalogPrototype circuit(int type, double brightness, double c)
{
    // Type 4 pairs a 200 pF coupling capacitor with a 100 pF bright capacitor, while types 0 and 2
    // use 220 pF times the brightness.
    switch (type)
    {
        case 0:
            return brightNetwork(4.7e-9, brightness * 220e-12, c);
        case 1:
            return normalNetwork(4.7e-9, c);
        case 2:
            return brightNetwork(2.2e-9, brightness * 220e-12, c);
        case 3:
            return normalNetwork(2.2e-9, c);
        case 4:
            return brightNetwork(200e-12, brightness * 100e-12, c);
        case 5:
            return normalNetwork(1e-9, c);
        case 7:
            return network7(brightness, c);
        case 8:
            return network8(brightness, c);
        default:
            return {};
    }
}

AnalogPrototype economyCircuit(int type, double brightness, double P)
{
    // Cases 0 to 3 and 5 are their circuit() networks multiplied out with P for c. For example,
    // type 1's d1 = 4.7e-9*(1e6+1.8e3) = 0.00470846, and type 0's d1 = -(4.7e-9*1.1e6 +
    // (1-P)*1e6*220e-12*X). Case 4 takes C1 = 220 pF instead.
    const double X = brightness;
    switch (type)
    {
        case 0:
            return {1.034e-06 * (P * P - P) * X,
                    -0.0047 * P,
                    0.0,
                    (1.034e-06 * P * P - 9.306e-07 * P - 1.034e-07) * X,
                    0.00022 * (P - 1) * X - 0.00517,
                    -1.0};
        case 1:
            return {0.0, 0.0047 * P + 8.46e-06, 0.0, 0.0, 0.00470846, 1.0};
        case 2:
            return {4.84e-07 * (P * P - P) * X,
                    -0.0022 * P,
                    0.0,
                    (4.84e-07 * P * P - 4.356e-07 * P - 4.84e-08) * X,
                    0.00022 * (P - 1) * X - 0.00242,
                    -1.0};
        case 3:
            return {0.0, 0.0022 * P + 3.96e-06, 0.0, 0.0, 0.00220396, 1.0};
        case 4: // 220 pF coupling capacitor
            return {2.2e-08 * (P * P - P) * X,
                    -0.00022 * P,
                    0.0,
                    (2.2e-08 * P * P - 1.98e-08 * P - 2.2e-09) * X,
                    0.0001 * (P - 1) * X - 0.000242,
                    -1.0};
        case 5:
            return {0.0, 0.001 * P + 1.8e-06, 0.0, 0.0, 0.0010018, 1.0};
        case 7:
        case 8:
            // Types 7 and 8 share the full filter's networks unchanged.
            return circuit(type, brightness, P);
        default:
            return {};
    }
}

} // namespace bright_filter_circuits

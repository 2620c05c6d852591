/*
 * Builds the distortion pedal's tone-stage biquad from component values per circuit type. design
 * clamps the tone pot, turns the cap flag into a capacitor multiplier of 1 or 2, picks the output
 * gain and hands prototypeOf's analog coefficients to applyBilinear at the given rate. Types below
 * 12 share one network formula fed from kSlopeNetworks; the others each have their own. A type
 * outside the range silences the filter.
 */
#include "dsp/dist_tone_filter.h"

#include <algorithm>

namespace
{

constexpr double kRs = 1000.0; // series resistor of the networks, ohms

// 0.2 u up to the middle of the travel, 1.6 u - 0.7 above.
double audioTaper(double u)
{
    // The pieces meet at u = 0.5, both giving 0.1; u = 1 gives 0.9.
    return u <= 0.5 ? 0.2 * u : 1.6 * u - 0.7;
}

struct SlopeNetwork
{
    double rkBase, r1, rp; // ohms; Rk = slope * rkBase
    double c1, c2;         // farads, before the cap flag
};

// Types 0..11.
constexpr SlopeNetwork kSlopeNetworks[12] = {
    {20e3, 22e3, 100e3, 3.9e-9, 10e-9}, // 0
    {22e3, 22e3, 100e3, 4e-9, 10e-9},   // 1
    {27e3, 27e3, 100e3, 4e-9, 10e-9},   // 2
    {33e3, 33e3, 100e3, 4e-9, 12e-9},   // 3
    {33e3, 33e3, 100e3, 4e-9, 10e-9},   // 4
    {33e3, 33e3, 100e3, 4e-9, 6.8e-9},  // 5
    {39e3, 22e3, 100e3, 4e-9, 10e-9},   // 6
    {39e3, 22e3, 150e3, 4e-9, 10e-9},   // 7
    {39e3, 39e3, 100e3, 4e-9, 10e-9},   // 8
    {470e3, 470e3, 1e6, 1e-9, 1e-9},    // 9
    {470e3, 470e3, 1e6, 1e-9, 3.3e-9},  // 10
    {470e3, 470e3, 1e6, 2.2e-9, 1e-9},  // 11
};

// m scales both capacitors, p and q = 1 - p split the pot, k multiplies rkBase. Type 0 with k = 1,
// p = 0.01: n0 = 0.99 x 100000 + 22000 = 121000, d0 = 20000 + 22000 + 100000 + 1000 = 143000.
AnalogPrototype slopeNetwork(const SlopeNetwork& n, double m, double p, double k)
{
    const double q = 1.0 - p;
    const double rk = k * n.rkBase, r1 = n.r1, rp = n.rp;
    const double c1 = n.c1 * m, c2 = n.c2 * m;
    AnalogPrototype h;
    h.n2 = p * c1 * c2 * rk * r1 * rp;
    h.n1 = c1 * r1 * (rk + rp);
    h.n0 = q * rp + r1;
    h.d2 = c1 * c2 * (rp * ((rk + kRs) * r1 + kRs * rk) + kRs * rk * r1);
    h.d1 = rp * (c2 * rk + (c1 + c2) * kRs + c1 * r1) + r1 * ((c1 + c2) * rk + c2 * kRs) +
           c1 * kRs * rk;
    h.d0 = rk + r1 + rp + kRs;
    return h;
}

// Fixed parts with both capacitors equal to c; k multiplies rk from 470 kOhm.
AnalogPrototype type12(double m, double p, double k)
{
    const double q = 1.0 - p;
    const double c = 1e-9 * m, rk = k * 470e3, ra = 470e3, rp = 1e6, rb = 100e3, rs = kRs;
    AnalogPrototype h;
    h.n2 = c * c * (rp * (ra * (p * rk + rb) + q * rb * rb) + ra * rb * (rb + rk));
    h.n1 = c * (rp * (2 * q * rb + ra) + ra * (2 * rb + rk));
    h.n0 = q * rp + ra;
    h.d2 = c * c *
           (rp * (ra * (rb + rk + rs) + rb * (rb + rs) + rb * (rk + rs) + rs * rk) +
            ra * (rb * (rk + rs) + rb * (rb + rk) + rs * rk) + rb * (rb * (rk + rs) + rs * rk));
    h.d1 = c * (rp * (2 * rb + ra + rk + 2 * rs) + ra * (2 * rk + 2 * rb + rs) +
                2 * rb * (rs + rk) + rs * rk);
    h.d0 = rk + ra + rp + rs;
    return h;
}

// The cap flag reaches only the first-order terms through c; n0 and d0 do not depend on the pot.
AnalogPrototype type13(double m, double p)
{
    const double q = 1.0 - p;
    const double c = 0.82e-9 * m;
    const double kk = 6.724e-19; // (0.82 nF)^2, not scaled by the cap flag
    return {kk * 1e18 * p * (2 - p),
            2 * c * 1e12,
            1e6,
            kk * (1.002e18 + 2.001e18 * p * q),
            4.003e12 * c,
            2001000.0};
}

// Both second-order terms are 0; the pot enters n0 alone, so p = 0.5 gives n0 = 600000 against d0
// = 1201000.
AnalogPrototype type14(double m, double p)
{
    const double c = 10e-9 * m;
    return {0.0, c * 1e11, p * 1e6 + 1e5, 0.0, 2.01e11 * c, 1201000.0};
}

// n0 and d0 are both negative; at p = 0.5, n0 = -568000 against d0 = -1169000.
AnalogPrototype type15(double m, double p)
{
    const double c1 = 0.68e-9 * m, c2 = 4.7e-9 * m;
    AnalogPrototype h;
    h.n2 = c1 * c2 * 1e12 * 68000 * p * (p - 1);
    h.n1 = c1 * 1e12 * p * (p - 1) + c1 * 1e6 * 68000 * (p - 1) - c2 * 1e6 * 68000 * p;
    h.n0 = -1e6 * p - 68000;
    h.d2 = c1 * c2 * 1e12 * 169000 * p * (p - 1);
    h.d1 = (c1 + c2) * 1e12 * p * (p - 1) + (c1 - c2) * 1e6 * 169000 * p - c1 * 1e6 * 169000;
    h.d0 = -1169000.0;
    return h;
}

// Over the clamped pot range 0.01 to 0.999, t runs from 0.002 to 1.6 x 0.999 - 0.7 = 0.8984.
AnalogPrototype type16(double m, double p)
{
    const double c1 = 10e-9 * m, c2 = 1e-9 * m, r = 100e3, rp = 1e6;
    const double t = audioTaper(p);
    AnalogPrototype h;
    h.n2 = c1 * c2 * (r * r + 2 * r * rp * t);
    h.n1 = c1 * rp * t + 2 * c2 * r;
    h.n0 = 1.0;
    h.d2 = c1 * c2 * (r * r + 2 * r * kRs + 2 * r * rp * t);
    h.d1 = c1 * (r + rp * t + kRs) + 2 * c2 * r;
    h.d0 = 1.0;
    return h;
}

// Types 17, 22 and 25.
AnalogPrototype bridgedTee(double c, double ra, double rb, double p)
{
    return {c * c * ra * rb,         c * (p * ra + 2 * rb),       1.0,
            c * c * ra * (rb + kRs), c * (ra + 2 * rb + 2 * kRs), 1.0};
}

// The slope control acts as a second pot here.
AnalogPrototype type18(double m, double p, double k)
{
    const double o = audioTaper((k - 0.25) / 3.75);
    const double c = 3.3e-9 * m, c0 = 3.3e-9;
    const double kk = 3.3e-9 * 3.3e-9;
    const double l0 = ((o - 1) * c0 + (o - 1) * c) * 1e5 - 2 * c * 1e4 - (c + c0) * 1e5;
    const double mm = (((o - 1) * 2 * c * c0 + (o - 1) * kk) * 1e5 - (2 * c * c0 + kk) * 1e5 -
                       (2 * o * c * c0 + (o + 1) * kk) * 1e6) *
                      1e4;
    const double z = (p - 1) * o + o * o - p;
    AnalogPrototype h;
    h.n1 = l0 - (o * c0 + (o + p) * c) * 1e6;
    h.d1 = l0 - ((o + 1) * c + o * c0) * 1e6 - 2 * c * 1e3;
    h.n2 = ((z * c + (o * o - o) * c) * c0 + z * kk) * 1e11 + mm -
           (((o + p) * c + o * c) * c0 + (o + p) * kk) * 1e11 - o * p * kk * 1e12;
    h.d2 = ((((o * o - 1) * c + (o * o - o) * c) * c0 + (o * o - 1) * kk) * 1e6 +
            (1000 * o - 1000) * 2 * c * c0 + (1000 * o - 1000) * kk) *
               1e5 +
           mm -
           ((((o + 1) * c + o * c) * c0 + (o + 1) * kk) * 1e6 + 2000 * c * c0 + 1000 * kk) * 1e5 -
           o * kk * 1e12 - (2000 * o * c * c0 + (1000 * o + 1000) * kk) * 1e6;
    h.n0 = -1.0;
    h.d0 = -1.0;
    return h;
}

// Neither pot nor slope reaches this type, only the cap flag.
AnalogPrototype type19(double m)
{
    const double c = 100e-9 * m;
    return {0.0, c * c * 1e5, 0.0, 0.0, c * c * 251000, 2 * c};
}

// n1 is proportional to p; the denominator does not depend on it.
AnalogPrototype type20(double m, double p)
{
    const double c1 = 0.1e-9 * m, c2 = 2.2e-9 * m;
    return {0.0, c1 * c2 * 1e6 * p, c1, 0.0, c1 * c2 * (1e6 + 1e3), c1 + c2};
}

// Types 21 and 24.
AnalogPrototype type21(double m, double p)
{
    const double c = 1e-9 * m;
    AnalogPrototype h;
    h.n2 = c * c * 1e16 * p * (p - 1);
    h.n1 = c * 1e12 * p * (p - 1) + c * 1e10 * (p - 1) - c * 1e10 * p;
    h.n0 = -1e6 * p - 1e4;
    h.d2 = c * c * 1e12 * 111000 * p * (p - 1);
    h.d1 = 2 * c * 1e12 * p * (p - 1) - c * 1e6 * 111000;
    h.d0 = -1111000.0;
    return h;
}

AnalogPrototype type23(double m, double p)
{
    const double c1 = 0.1e-9 * m, c2 = 2.2e-9 * m;
    AnalogPrototype h;
    h.n2 = c1 * c2 * 1e6 * (1e10 * p * (p - 1) - 5.7e9 * p);
    h.n1 = c1 * 1e4 * ((p - 1) * 1e6 - 570000) - c2 * 1e10 * p;
    h.n0 = -1e4;
    h.d2 = c1 * c2 * 1e6 * (1.11e11 * p * (p - 1) - 5.226e10 * p) - c1 * c2 * 1e4 * 1.4857e11;
    h.d1 = c1 * 1.11e11 * (p - 1) - c1 * 5.327e10 - c2 * 1.11e11 * p - c2 * 1.01e9;
    h.d0 = -111000.0;
    return h;
}

// Types below 12 index kSlopeNetworks directly, so a negative type must not reach here; design
// returns before that. The default takes every type not listed.
AnalogPrototype prototypeOf(int type, double m, double p, double k)
{
    if (type < 12)
        return slopeNetwork(kSlopeNetworks[type], m, p, k);
    switch (type)
    {
        case 12:
            return type12(m, p, k);
        case 13:
            return type13(m, p);
        case 14:
            return type14(m, p);
        case 15:
            return type15(m, p);
        case 16:
            return type16(m, p);
        case 17:
            return bridgedTee(1e-9 * m, 1e6, 100e3, p);
        case 18:
            return type18(m, p, k);
        case 19:
            return type19(m);
        case 20:
            return type20(m, p);
        case 22:
            return bridgedTee(22e-9 * m, 100e3, 10e3, p);
        case 23:
            return type23(m, p);
        case 25:
            return bridgedTee(10e-9 * m, 100e3, 10e3, p);
        default:
            return type21(m, p); // 21 and 24
    }
}

} // namespace

// Type 0 without the cap flag and with slope 1, at the given pot.
CDistToneFilter::CDistToneFilter(double tonePot, int sampleRate, int channel)
    : CCircuitBiquad(channel, kOutputGain)
{
    design(0, 0, tonePot, 1.0, sampleRate);
}

void CDistToneFilter::init(int type, int capFlag, double tonePot, double slopeShift, int sampleRate)
{
    design(type, capFlag, tonePot, slopeShift, sampleRate);
}

void CDistToneFilter::design(int type, int capFlag, double tonePot, double slopeShift,
                             int sampleRate)
{
    // Recorded before the range check, so an out-of-range type is kept too.
    type_ = type;
    if (type < 0 || type >= kTypeCount)
    {
        silence(); // keeps the output gain
        return;
    }
    // q = 1 - p never falls below 0.001; tonePot 1.5 becomes 0.999.
    const double p = std::min(0.999, std::max(0.01, tonePot));
    const double m = capFlag == 1 ? 2.0 : 1.0;
    // Reassigned only for in-range types: 20, 21, 23 and 24 take kQuietOutputGain, all others
    // kOutputGain.
    outputGain_ =
        (type == 20 || type == 21 || type == 23 || type == 24) ? kQuietOutputGain : kOutputGain;
    applyBilinear(prototypeOf(type, m, p, slopeShift), sampleRate);
}

void CDistToneFilter::setDefaults()
{
    clearAll(kOutputGain);
}

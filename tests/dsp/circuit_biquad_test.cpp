// Properties shared by every circuit-modelled biquad: the pedal's gain and tone filters and the
// three stage filters.
#include "dsp/circuit_biquad.h"
#include "dsp/dist_gain_filter.h"
#include "dsp/dist_tone_filter.h"
#include "dsp/stage_filter_a.h"
#include "dsp/stage_filter_b.h"
#include "dsp/stage_filter_c.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <complex>
#include <sstream>
#include <string>
#include <vector>

#include "filter_test_signals.h"

namespace
{

using Complex = std::complex<double>;
constexpr double kPi = 3.141592653589793;

// ---------------------------------------------------------------------------------------------
// The analog prototypes, written out a second time from the circuit descriptions (component
// values in ohms and farads) so that a slip in either copy shows up as a response mismatch.

struct Proto
{
    // Coefficients of H(s) = (n2 s² + n1 s + n0) / (d2 s² + d1 s + d0). A first-order prototype
    // leaves n2 and d2 at 0, and a zero n0 puts a zero at DC.
    double n2 = 0, n1 = 0, n0 = 0, d2 = 0, d1 = 0, d0 = 0;
};

// Pots are held to [0.01, 0.999], so the grid's -0.5 and 1.5 give the same prototypes as 0.01 and
// 0.999. The filters must clamp the same way for the responses to match.
double clampPot(double p)
{
    return std::min(0.999, std::max(0.01, p));
}
// A piecewise-linear taper, continuous at 0.5: 0 maps to 0, 0.5 to 0.1 and 1 to 0.9.
double taper(double u)
{
    return u <= 0.5 ? 0.2 * u : 1.6 * u - 0.7;
}

Proto gainProto(int type, int capA, int capB, double pot)
{
    const double p = clampPot(pot);
    // P and Q are the two sides of a 100 k pot split at p. n1 and n0 stay 0, so the response is 0
    // at DC and tends to n2/d2 at Nyquist.
    const double P = 1e5 * p, Q = 1e5 * (1 - p), R4 = 1e5;
    double R1 = 0, R5 = 0;
    switch (type)
    {
        case 0:
        case 9:
            R1 = 1e3;
            R5 = 110e3;
            break;
        case 1:
        case 3:
        case 8:
            R1 = 820;
            R5 = 108.2e3;
            break;
        case 2:
        case 6:
        case 10:
            R1 = 1e3;
            R5 = 108.2e3;
            break;
        case 4:
            R1 = 820;
            R5 = 107.5e3;
            break;
        case 5:
            R1 = 560;
            R5 = 108.2e3;
            break;
        case 7:
            R1 = 820;
            R5 = 110e3;
            break;
    }
    // capA doubles the capacitors and capB divides them by 10, so with both set C is 20 nF. Type 4
    // starts Ca from 150 nF instead.
    const double scale = (capA ? 2.0 : 1.0) * (capB ? 0.1 : 1.0);
    const double C = 100e-9 * scale;
    const double Ca = type == 4 ? 150e-9 * scale : C;
    Proto h;
    h.n2 = Ca * C * R4 * (P + R1);
    h.d2 = Ca * C * (Q * (P + R1) + (R4 + R1) * R5);
    h.d1 = Ca * (P + R1 + R5) + C * (R4 + R1);
    h.d0 = 1;
    return h;
}

Proto toneProto(int type, int cap, double pot, double k)
{
    // cap 1 doubles every capacitor, and Rs is a fixed 1 k source resistance. Types up to 11 share
    // one network whose parts differ per type; types 12 to 25 each have their own expressions,
    // with type 23 under default.
    const double p = clampPot(pot), q = 1 - p, m = cap == 1 ? 2.0 : 1.0, Rs = 1e3;
    Proto h;
    if (type <= 11)
    {
        double rk, R1, Rp, C1, C2;
        switch (type)
        {
            case 0:
                rk = 20e3;
                R1 = 22e3;
                Rp = 100e3;
                C1 = 3.9e-9;
                C2 = 10e-9;
                break;
            case 1:
                rk = 22e3;
                R1 = 22e3;
                Rp = 100e3;
                C1 = 4e-9;
                C2 = 10e-9;
                break;
            case 2:
                rk = 27e3;
                R1 = 27e3;
                Rp = 100e3;
                C1 = 4e-9;
                C2 = 10e-9;
                break;
            case 3:
                rk = 33e3;
                R1 = 33e3;
                Rp = 100e3;
                C1 = 4e-9;
                C2 = 12e-9;
                break;
            case 4:
                rk = 33e3;
                R1 = 33e3;
                Rp = 100e3;
                C1 = 4e-9;
                C2 = 10e-9;
                break;
            case 5:
                rk = 33e3;
                R1 = 33e3;
                Rp = 100e3;
                C1 = 4e-9;
                C2 = 6.8e-9;
                break;
            case 6:
                rk = 39e3;
                R1 = 22e3;
                Rp = 100e3;
                C1 = 4e-9;
                C2 = 10e-9;
                break;
            case 7:
                rk = 39e3;
                R1 = 22e3;
                Rp = 150e3;
                C1 = 4e-9;
                C2 = 10e-9;
                break;
            case 8:
                rk = 39e3;
                R1 = 39e3;
                Rp = 100e3;
                C1 = 4e-9;
                C2 = 10e-9;
                break;
            case 9:
                rk = 470e3;
                R1 = 470e3;
                Rp = 1e6;
                C1 = 1e-9;
                C2 = 1e-9;
                break;
            case 10:
                rk = 470e3;
                R1 = 470e3;
                Rp = 1e6;
                C1 = 1e-9;
                C2 = 3.3e-9;
                break;
            default:
                rk = 470e3;
                R1 = 470e3;
                Rp = 1e6;
                C1 = 2.2e-9;
                C2 = 1e-9;
                break;
        }
        // The slope scales only this resistor: over the grid's 0.25 to 4, type 0's Rk runs from 5
        // k to 80 k.
        const double Rk = k * rk;
        C1 *= m;
        C2 *= m;
        h.n2 = p * C1 * C2 * Rk * R1 * Rp;
        h.n1 = C1 * R1 * (Rk + Rp);
        h.n0 = q * Rp + R1;
        h.d2 = C1 * C2 * (Rp * ((Rk + Rs) * R1 + Rs * Rk) + Rs * Rk * R1);
        h.d1 = Rp * (C2 * Rk + (C1 + C2) * Rs + C1 * R1) + R1 * ((C1 + C2) * Rk + C2 * Rs) +
               C1 * Rs * Rk;
        // At DC the gain is n0/d0. Type 0 at pot 0.5 and slope 1 gives (50 k + 22 k) / (20 k + 22
        // k + 100 k + 1 k), about 0.50.
        h.d0 = Rk + R1 + Rp + Rs;
        return h;
    }
    switch (type)
    {
        case 12:
        {
            const double C = 1e-9 * m, Rk = k * 470e3, Ra = 470e3, Rp = 1e6, Rb = 100e3;
            h.n2 = C * C * (Rp * (Ra * (p * Rk + Rb) + q * Rb * Rb) + Ra * Rb * (Rb + Rk));
            h.n1 = C * (Rp * (2 * q * Rb + Ra) + Ra * (2 * Rb + Rk));
            h.n0 = q * Rp + Ra;
            h.d2 = C * C *
                   (Rp * (Ra * (Rb + Rk + Rs) + Rb * (Rb + Rs) + Rb * (Rk + Rs) + Rs * Rk) +
                    Ra * (Rb * (Rk + Rs) + Rb * (Rb + Rk) + Rs * Rk) +
                    Rb * (Rb * (Rk + Rs) + Rs * Rk));
            h.d1 = C * (Rp * (2 * Rb + Ra + Rk + 2 * Rs) + Ra * (2 * Rk + 2 * Rb + Rs) +
                        2 * Rb * (Rs + Rk) + Rs * Rk);
            h.d0 = Rk + Ra + Rp + Rs;
            return h;
        }
        case 13:
        {
            const double C = 0.82e-9 * m, K = 6.724e-19;
            h.n2 = K * 1e18 * p * (2 - p);
            h.n1 = 2 * C * 1e12;
            h.n0 = 1e6;
            h.d2 = K * (1.002e18 + 2.001e18 * p * q);
            h.d1 = 4.003e12 * C;
            h.d0 = 2001000;
            return h;
        }
        case 14:
        {
            // n2 and d2 stay 0, so this type is first order.
            const double C = 10e-9 * m;
            h.n1 = C * 1e11;
            h.n0 = p * 1e6 + 1e5;
            h.d1 = 2.01e11 * C;
            h.d0 = 1201000;
            return h;
        }
        case 15:
        {
            const double C1 = 0.68e-9 * m, C2 = 4.7e-9 * m;
            h.n2 = C1 * C2 * 1e12 * 68000 * p * (p - 1);
            h.n1 = C1 * 1e12 * p * (p - 1) + C1 * 1e6 * 68000 * (p - 1) - C2 * 1e6 * 68000 * p;
            h.n0 = -1e6 * p - 68000;
            h.d2 = C1 * C2 * 1e12 * 169000 * p * (p - 1);
            h.d1 =
                (C1 + C2) * 1e12 * p * (p - 1) + (C1 - C2) * 1e6 * 169000 * p - C1 * 1e6 * 169000;
            h.d0 = -1169000;
            return h;
        }
        case 16:
        {
            const double C1 = 10e-9 * m, C2 = 1e-9 * m, R = 100e3, Rp = 1e6, t = taper(p);
            h.n2 = C1 * C2 * (R * R + 2 * R * Rp * t);
            h.n1 = C1 * Rp * t + 2 * C2 * R;
            h.n0 = 1;
            h.d2 = C1 * C2 * (R * R + 2 * R * Rs + 2 * R * Rp * t);
            h.d1 = C1 * (R + Rp * t + Rs) + 2 * C2 * R;
            h.d0 = 1;
            return h;
        }
        case 17:
        case 22:
        case 25:
        {
            // Type 17 pairs 1 nF with 1 M and 100 k, while types 22 and 25 use 22 nF and 10 nF
            // with 100 k and 10 k. All three have gain 1 at DC and Rb/(Rb + Rs) at Nyquist, e.g.
            // 10 k/11 k for type 25.
            const double C = (type == 17 ? 1e-9 : type == 22 ? 22e-9 : 10e-9) * m;
            const double Ra = type == 17 ? 1e6 : 100e3, Rb = type == 17 ? 100e3 : 10e3;
            h.n2 = C * C * Ra * Rb;
            h.n1 = C * (p * Ra + 2 * Rb);
            h.n0 = 1;
            h.d2 = C * C * Ra * (Rb + Rs);
            h.d1 = C * (Ra + 2 * Rb + 2 * Rs);
            h.d0 = 1;
            return h;
        }
        case 18:
        {
            // The slope, 0.25 to 4, is mapped onto 0 to 1 before the taper: k = 1 gives u = 0.2
            // and o = 0.04, and k = 4 gives o = 0.9.
            const double o = taper((k - 0.25) / 3.75);
            const double C = 3.3e-9 * m, C0 = 3.3e-9, K = 3.3e-9 * 3.3e-9;
            const double L0 = ((o - 1) * C0 + (o - 1) * C) * 1e5 - 2 * C * 1e4 - (C + C0) * 1e5;
            const double M = (((o - 1) * 2 * C * C0 + (o - 1) * K) * 1e5 - (2 * C * C0 + K) * 1e5 -
                              (2 * o * C * C0 + (o + 1) * K) * 1e6) *
                             1e4;
            const double z = (p - 1) * o + o * o - p;
            h.n1 = L0 - (o * C0 + (o + p) * C) * 1e6;
            h.d1 = L0 - ((o + 1) * C + o * C0) * 1e6 - 2 * C * 1e3;
            h.n2 = ((z * C + (o * o - o) * C) * C0 + z * K) * 1e11 + M -
                   (((o + p) * C + o * C) * C0 + (o + p) * K) * 1e11 - o * p * K * 1e12;
            h.d2 = ((((o * o - 1) * C + (o * o - o) * C) * C0 + (o * o - 1) * K) * 1e6 +
                    (1000 * o - 1000) * 2 * C * C0 + (1000 * o - 1000) * K) *
                       1e5 +
                   M -
                   ((((o + 1) * C + o * C) * C0 + (o + 1) * K) * 1e6 + 2000 * C * C0 + 1000 * K) *
                       1e5 -
                   o * K * 1e12 - (2000 * o * C * C0 + (1000 * o + 1000) * K) * 1e6;
            // Equal constant terms give this type a DC gain of exactly 1.
            h.n0 = -1;
            h.d0 = -1;
            return h;
        }
        // Only n1, d1 and d0 are set: a first-order high-pass, 0 at DC and n1/d1 = 100/251 at
        // Nyquist.
        case 19:
        {
            const double C = 100e-9 * m;
            h.n1 = C * C * 1e5;
            h.d1 = C * C * 251000;
            h.d0 = 2 * C;
            return h;
        }
        case 20:
        {
            // First order, with a DC gain of C1/(C1 + C2) = 0.1/2.3, about 0.043, whatever the
            // pot.
            const double C1 = 0.1e-9 * m, C2 = 2.2e-9 * m;
            h.n1 = C1 * C2 * 1e6 * p;
            h.n0 = C1;
            h.d1 = C1 * C2 * (1e6 + 1e3);
            h.d0 = C1 + C2;
            return h;
        }
        case 21:
        case 24:
        {
            const double C = 1e-9 * m;
            h.n2 = C * C * 1e16 * p * (p - 1);
            h.n1 = C * 1e12 * p * (p - 1) + C * 1e10 * (p - 1) - C * 1e10 * p;
            h.n0 = -1e6 * p - 1e4;
            h.d2 = C * C * 1e12 * 111000 * p * (p - 1);
            h.d1 = 2 * C * 1e12 * p * (p - 1) - C * 1e6 * 111000;
            h.d0 = -1111000;
            return h;
        }
        default:
        { // 23
            const double C1 = 0.1e-9 * m, C2 = 2.2e-9 * m;
            h.n2 = C1 * C2 * 1e6 * (1e10 * p * (p - 1) - 5.7e9 * p);
            h.n1 = C1 * 1e4 * ((p - 1) * 1e6 - 570000) - C2 * 1e10 * p;
            h.n0 = -1e4;
            h.d2 =
                C1 * C2 * 1e6 * (1.11e11 * p * (p - 1) - 5.226e10 * p) - C1 * C2 * 1e4 * 1.4857e11;
            h.d1 = C1 * 1.11e11 * (p - 1) - C1 * 5.327e10 - C2 * 1.11e11 * p - C2 * 1.01e9;
            h.d0 = -111000;
            return h;
        }
    }
}

Proto stageAProto(int type, int cap)
{
    // Types the switch does not name keep these values. Type 17 alone has rN 0 and n0 1, a
    // low-pass set by 220 nF and 1 k. The rest are high-passes whose Nyquist gain is rN/rD, e.g.
    // 100/110 for type 0.
    double C = 100e-9, rN = 100e3, rD = 108.2e3; // 4, 5, 6, 8, 10, 12, 15, 16
    switch (type)
    {
        case 0:
        case 13:
        case 14:
            rD = 110e3;
            break;
        case 1:
        case 7:
            C = 47e-9;
            rD = 107.5e3;
            break;
        case 2:
        case 11:
            C = 1e-6;
            rD = 110e3;
            break;
        case 3:
            C = 120e-9;
            break;
        case 9:
            C = 1e-6;
            break;
        case 17:
            C = 220e-9;
            rN = 0;
            rD = 1e3;
            break;
    }
    C *= cap == 1 ? 2 : 1;
    Proto h;
    h.n1 = C * rN;
    h.n0 = type == 17 ? 1 : 0;
    h.d1 = C * rD;
    h.d0 = 1;
    return h;
}

Proto stageBProto(int type, int cap, double pot)
{
    // n2 is p times d2, and n1 and n0 stay 0, so the response is 0 at DC and tends to the clamped
    // pot p at Nyquist.
    double Ca = 100e-9, Cb = 100e-9, Rf = 100e3;
    switch (type)
    {
        case 1:
            Ca = Cb = 470e-9;
            break;
        case 2:
            Ca = Cb = 680e-9;
            break;
        case 3:
            Ca = Cb = 1e-6;
            break;
        case 9:
        case 12:
        case 15:
            Ca = 1e-6;
            break;
        case 11:
            Ca = 10e-6;
            break;
        case 16:
            Ca = 1e-6;
            Rf = 150e3;
            break;
    }
    Ca *= cap == 1 ? 2 : 1;
    Cb *= cap == 1 ? 2 : 1;
    const double R = 100e3, p = clampPot(pot);
    Proto h;
    h.n2 = Ca * Cb * R * Rf * p;
    h.d2 = Ca * Cb * R * Rf;
    h.d1 = (Ca + Cb) * R + Ca * Rf;
    h.d0 = 1;
    return h;
}

Proto stageCProto(int type, int cap)
{
    // As in stage A's high-passes, n0 stays 0, and the Nyquist gain is rN/rD: 100/133 by default
    // and exactly 1 for type 17.
    double C = 100e-9, rN = 100e3, rD = 133e3; // 4, 5, 7, 8
    switch (type)
    {
        case 0:
        case 10:
            rD = 139e3;
            break;
        case 1:
            C = 470e-9;
            break;
        case 2:
            C = 1e-6;
            rD = 136e3;
            break;
        case 3:
            C = 120e-9;
            break;
        case 6:
            rN = 82e3;
            rD = 115e3;
            break;
        case 9:
        case 15:
        case 16:
            C = 1e-6;
            rD = 139e3;
            break;
        case 11:
            C = 10e-6;
            break;
        case 12:
            C = 10e-6;
            rN = 41e3;
            rD = 80e3;
            break;
        case 13:
            C = 1e-6;
            rN = 47e3;
            rD = 86e3;
            break;
        case 14:
            C = 10e-6;
            rN = 47e3;
            rD = 86e3;
            break;
        case 17:
            C = 47e-9;
            rN = 4.7e3;
            rD = 4.7e3;
            break;
    }
    C *= cap == 1 ? 2 : 1;
    Proto h;
    h.n1 = C * rN;
    h.d1 = C * rD;
    h.d0 = 1;
    return h;
}

// ---------------------------------------------------------------------------------------------
// Every design over a grid of types, pots, slopes, capacitor flags and sample rates.

struct Grid
{
    std::vector<int> rates;
    std::vector<double> pots;
    // Slopes reach only the tone filters, and flags are the capacitor switches. Stages A and C
    // take neither pot nor slope.
    std::vector<double> slopes;
    std::vector<int> flags;
};

// Pots -0.5 and 1.5 lie outside the range, to exercise the clamp at both ends.
const Grid kFullGrid{{44100, 48000, 88200, 96000},
                     {-0.5, 0.01, 0.1, 0.25, 0.5, 0.75, 0.9, 0.999, 1.5},
                     {0.25, 0.5, 1.0, 2.0, 4.0},
                     {0, 1}};

// visit(label, filter, prototype, sampleRate) for every design of the grid.
template <class Visit>
void forEachDesign(const Grid& g, Visit&& visit)
{
    auto label = [](const char* cls, int type, int fs, double pot, double k, int flagA, int flagB)
    {
        std::ostringstream s;
        s << cls << " type " << type << " fs " << fs << " pot " << pot << " slope " << k
          << " flags " << flagA << "," << flagB;
        return s.str();
    };
    for (int fs : g.rates)
    {
        // The gain filter takes two capacitor flags, so it runs over every pair a, b; the other
        // classes take one.
        for (int type = 0; type < CDistGainFilter::kTypeCount; ++type)
            for (int a : g.flags)
                for (int b : g.flags)
                    for (double pot : g.pots)
                    {
                        CDistGainFilter f(0.0, fs, 0);
                        f.design(type, a, b, pot, fs);
                        visit(label("gain", type, fs, pot, 1, a, b), f, gainProto(type, a, b, pot),
                              fs);
                    }
        for (int type = 0; type < CDistToneFilter::kTypeCount; ++type)
            for (int a : g.flags)
                for (double k : g.slopes)
                    for (double pot : g.pots)
                    {
                        CDistToneFilter f(0.5, fs, 0);
                        f.design(type, a, pot, k, fs);
                        visit(label("tone", type, fs, pot, k, a, 0), f, toneProto(type, a, pot, k),
                              fs);
                    }
        for (int type = 0; type < CStageFilterA::kTypeCount; ++type)
            for (int a : g.flags)
            {
                // Stages A and C have no pot, so there is one design per type and flag, labelled
                // with pot 0 and slope 1.
                CStageFilterA f(fs, 0);
                f.design(type, a, fs);
                visit(label("stage A", type, fs, 0, 1, a, 0), f, stageAProto(type, a), fs);
            }
        for (int type = 0; type < CStageFilterB::kTypeCount; ++type)
            for (int a : g.flags)
                for (double pot : g.pots)
                {
                    CStageFilterB f(0.0, fs, 0);
                    f.design(type, a, pot, fs);
                    visit(label("stage B", type, fs, pot, 1, a, 0), f, stageBProto(type, a, pot),
                          fs);
                }
        for (int type = 0; type < CStageFilterC::kTypeCount; ++type)
            for (int a : g.flags)
            {
                CStageFilterC f(fs, 0);
                f.design(type, a, fs);
                visit(label("stage C", type, fs, 0, 1, a, 0), f, stageCProto(type, a), fs);
            }
    }
}

// Analog response at frequency f seen through the bilinear map: s = j 2 fs tan(pi f / fs).
// f = fs/2 maps to s = infinity, where H tends to the ratio of the leading coefficients.
Complex analogResponse(const Proto& h, double f, int fs)
{
    // Nyquist maps to s at infinity, where the ratio of the leading coefficients is the limit. A
    // first-order prototype falls back to n1/d1.
    if (f >= fs / 2.0)
        return h.d2 != 0 ? h.n2 / h.d2 : h.n1 / h.d1;
    // Prewarped frequency: at fs 48000 and f 12000, tan(π/4) = 1 gives s = j 96000.
    const Complex s(0.0, 2.0 * fs * std::tan(kPi * f / fs));
    return (h.n2 * s * s + h.n1 * s + h.n0) / (h.d2 * s * s + h.d1 * s + h.d0);
}

Complex digitalResponse(const BiquadCoefficients& c, double f, int fs)
{
    // Evaluates H(z) on the unit circle; digital DC is z = 1 and Nyquist is z = -1.
    const Complex zi = std::polar(1.0, -2.0 * kPi * f / fs); // z^-1
    return (c.b0 + c.b1 * zi + c.b2 * zi * zi) / (c.a0 + c.a1 * zi + c.a2 * zi * zi);
}

// With a2 = 0 there is a single pole at -a1/a0. Otherwise the complex square root handles both
// real poles and conjugate pairs.
double largestPoleRadius(const BiquadCoefficients& c)
{
    // Roots of a0 z^2 + a1 z + a2.
    if (c.a2 == 0.0)
        return std::fabs(c.a1 / c.a0);
    const Complex disc = std::sqrt(Complex(c.a1 * c.a1 - 4 * c.a0 * c.a2));
    return std::max(std::abs((-c.a1 + disc) / (2 * c.a0)), std::abs((-c.a1 - disc) / (2 * c.a0)));
}

std::vector<double> testFrequencies(int fs)
{
    // 0 and fs/2 test the DC and Nyquist ends, where analogResponse takes its closed-form branch
    // at fs/2. 0.45 fs sits near the top, where the bilinear warping is strongest.
    return {0.0, 20.0, 110.0, 440.0, 1000.0, 3000.0, 7000.0, 12000.0, 0.45 * fs, fs / 2.0};
}

TEST(CircuitBiquad, EveryDesignIsItsAnalogPrototypeThroughTheBilinearMap)
{
    int designs = 0;
    forEachDesign(
        kFullGrid,
        [&](const std::string& label, const auto& filter, const Proto& proto, int fs)
        {
            ++designs;
            const BiquadCoefficients c = filter.getCoefficients();
            const auto freqs = testFrequencies(fs);
            // Tolerances are relative to this peak, so a response near 0 at one frequency is
            // judged against the filter's overall size. A zero peak would make every tolerance 0,
            // hence the check below.
            double scale = 0.0; // the largest gain of the prototype over the test frequencies
            for (double f : freqs)
                scale = std::max(scale, std::abs(analogResponse(proto, f, fs)));
            ASSERT_GT(scale, 0.0) << label;
            for (double f : freqs)
            {
                const Complex expected = analogResponse(proto, f, fs);
                const Complex got = digitalResponse(c, f, fs);
                ASSERT_LE(std::abs(got - expected), 1e-9 * scale)
                    << label << " at " << f << " Hz: " << got << " vs " << expected;
            }
            // DC and Nyquist gains in their closed forms.
            ASSERT_NEAR((c.b0 + c.b1 + c.b2) / (c.a0 + c.a1 + c.a2), proto.n0 / proto.d0,
                        1e-9 * scale)
                << label;
            // At z = -1 the digital gain is (b0 - b1 + b2)/(a0 - a1 + a2), which must equal the
            // prototype's limit at s = infinity.
            ASSERT_NEAR((c.b0 - c.b1 + c.b2) / (c.a0 - c.a1 + c.a2),
                        proto.d2 != 0 ? proto.n2 / proto.d2 : proto.n1 / proto.d1, 1e-9 * scale)
                << label;
            // Every pole must lie strictly inside the unit circle, so each design is stable.
            ASSERT_LT(largestPoleRadius(c), 1.0) << label;
        });
    // Per rate: 11 gain types × 2 × 2 flags × 9 pots = 396, 26 tone types × 2 flags × 5 slopes × 9
    // pots = 2340, 36 for stage A, 17 × 2 × 9 = 306 for stage B and 36 for stage C. That is 3114
    // designs, or 12456 over the four rates, so changing any kTypeCount changes this total.
    EXPECT_EQ(designs, 4 * (11 * 2 * 2 * 9 + 26 * 2 * 5 * 9 + 18 * 2 + 17 * 2 * 9 + 18 * 2));
}

// process() runs the designed filter: the settled response to a cosine and a sine at 1 kHz is
// the prototype's, times the output gain.
TEST(CircuitBiquad, ProcessRealisesTheDesign)
{
    // Two rates with one pot, slope and flag setting: 2 × (11 + 26 + 18 + 17 + 18) = 180 designs.
    const Grid grid{{44100, 48000}, {0.3}, {1.0}, {0}};
    const double f = 1000.0, amplitude = 1000.0; // loud enough that the guard bands do not matter
    forEachDesign(
        grid,
        [&](const std::string& label, const auto& filter, const Proto& proto, int fs)
        {
            // The filter is linear with real coefficients, so the copy fed the cosine and the copy
            // fed the sine give the real and imaginary parts of its response to the complex
            // phasor.
            auto cosFilter = filter, sinFilter = filter;
            // The largest pole radius r sets how long the start-up transient lasts. For r = 0.99,
            // ln(1e-11)/ln(0.99) is about 2520 samples, plus 16.
            const double radius = largestPoleRadius(filter.getCoefficients());
            // Until the start-up transient has fallen below 1e-11, or for 200000 samples at most: the
            // 10 uF coupling stages would need millions, and are allowed what is left of theirs.
            const int settle =
                static_cast<int>(std::min(2e5, std::log(1e-11) / std::log(radius))) + 16;
            // Whatever the 200000 cap leaves of the transient, bounded by 4 r^settle, widens the
            // tolerance. For uncapped designs this stays below about 4e-11.
            const double transient = 4.0 * std::pow(radius, settle);
            const Complex rotation = std::polar(1.0, 2 * kPi * f / fs);
            Complex phasor(1.0, 0.0), y; // e^{j w n}, by recurrence: drift stays near 1e-11
            for (int n = 0; n <= settle; ++n)
            {
                y = Complex(cosFilter.process(amplitude * phasor.real()),
                            sinFilter.process(amplitude * phasor.imag()));
                // The phasor is not advanced after the last sample, so it stays e^{jω·settle}, the
                // input that produced y.
                if (n < settle)
                    phasor *= rotation;
            }
            // Dividing out the input phasor, its amplitude and getOutputGain leaves the complex
            // gain to compare with the prototype.
            const Complex measured = y / (phasor * amplitude * filter.getOutputGain());
            const Complex expected = analogResponse(proto, f, fs);
            double scale = 0.0;
            for (double fr : testFrequencies(fs))
                scale = std::max(scale, std::abs(analogResponse(proto, fr, fs)));
            EXPECT_LE(std::abs(measured - expected), (1e-8 + transient) * scale)
                << label << ": " << measured << " vs " << expected;
        });
}

// ---------------------------------------------------------------------------------------------
// Out-of-range types, silence and decaying tails, for each class.

// visit(name, filter, designBadType(filter, type), designGood(filter), badTypes)
template <class Visit>
void forEachClass(Visit&& visit)
{
    // Each class gets a starting filter, a designer for any type, one valid design, and types
    // outside its table: -1, the first type past its last one, and 1000.
    visit(
        "gain", CDistGainFilter(0.0, 44100, 0),
        [](auto& f, int type) { f.design(type, 0, 0, 0.5, 44100); },
        [](auto& f) { f.design(0, 0, 0, 0.5, 44100); }, std::vector<int>{-1, 11, 1000});
    visit(
        "tone", CDistToneFilter(0.5, 44100, 0),
        [](auto& f, int type) { f.design(type, 0, 0.5, 1.0, 44100); },
        [](auto& f) { f.design(4, 0, 0.5, 1.0, 44100); }, std::vector<int>{-1, 26, 1000});
    visit(
        "stage A", CStageFilterA(44100, 0), [](auto& f, int type) { f.design(type, 0, 44100); },
        [](auto& f) { f.design(0, 0, 44100); }, std::vector<int>{-1, 18, 1000});
    visit(
        "stage B", CStageFilterB(0.0, 44100, 0),
        [](auto& f, int type) { f.design(type, 0, 0.5, 44100); },
        [](auto& f) { f.design(0, 0, 0.5, 44100); }, std::vector<int>{-1, 17, 1000});
    visit(
        "stage C", CStageFilterC(44100, 0), [](auto& f, int type) { f.design(type, 0, 44100); },
        [](auto& f) { f.design(0, 0, 44100); }, std::vector<int>{-1, 18, 1000});
}

// A type outside the table, chosen while the filter holds state, silences it for good (no pole
// left on the unit circle) and clears the state, so a later valid design starts afresh.
TEST(CircuitBiquad, TypeOutsideTheTableIsSilentAndStaysSilent)
{
    const auto drive = filter_test::noise(3000, 1.0, 5);
    forEachClass(
        [&](const char* name, auto prototype, auto designType, auto designGood,
            const std::vector<int>& badTypes)
        {
            for (int bad : badTypes)
            {
                auto f = prototype;
                // 500 samples of noise come first, so the out-of-range design meets a filter that
                // holds state.
                for (int n = 0; n < 500; ++n)
                    f.process(drive[n]);
                designType(f, bad);
                // The requested type is kept even though no design exists for it.
                EXPECT_EQ(f.getType(), bad);
                EXPECT_EQ(f.getOutput(), 0.0);
                const BiquadCoefficients c = f.getCoefficients();
                // With all b at 0 and a0 at 1, H(z) = 0 and no pole is left.
                EXPECT_TRUE(c.b0 == 0 && c.b1 == 0 && c.b2 == 0 && c.a0 == 1 && c.a1 == 0 &&
                            c.a2 == 0)
                    << name << " type " << bad;

                // The state went with the design: a valid design now starts from rest.
                auto restarted = f, fresh = prototype;
                designGood(restarted);
                designGood(fresh);
                // Both copies must agree bit for bit for 200 samples, which holds only if the
                // out-of-range design cleared the earlier history.
                for (int n = 0; n < 200; ++n)
                    ASSERT_EQ(restarted.process(drive[n]), fresh.process(drive[n]))
                        << name << " type " << bad;

                for (double x : drive)
                    ASSERT_EQ(f.process(x), 0.0) << name << " type " << bad;
                designType(f, bad); // a second time, now with input history
                for (double x : drive)
                    ASSERT_EQ(f.process(x), 0.0) << name << " type " << bad;
            }
        });
}

// After loud input the tail decays to exactly 0 and never passes through subnormal numbers.
TEST(CircuitBiquad, DecayingTailHasNoSubnormals)
{
    const auto drive = filter_test::noise(4410, 1.0, 3);
    forEachClass(
        [&](const char* name, auto prototype, auto, auto designGood, const auto&)
        {
            auto f = prototype;
            designGood(f);
            for (double x : drive)
                f.process(x);
            // 100000 zeros follow loud noise. At no step may the output or getResult be subnormal,
            // and the tail must end at exactly 0.
            for (int n = 0; n < 100000; ++n)
            {
                const double y = f.process(0.0);
                ASSERT_FALSE(filter_test::isSubnormal(y)) << name << " sample " << n;
                ASSERT_FALSE(filter_test::isSubnormal(f.getResult())) << name << " sample " << n;
            }
            EXPECT_EQ(f.getOutput(), 0.0) << name;
        });
}

TEST(CircuitBiquad, NonFiniteInputEntersAsSilence)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::nan(""), inf, -inf})
    {
        forEachClass(
            [&](const char* name, auto prototype, auto, auto designGood, const auto&)
            {
                auto f = prototype;
                designGood(f);
                // The first bad sample yields 0. The eight finite inputs after it must give finite
                // outputs, showing the non-finite value did not stay in the state.
                EXPECT_EQ(f.process(bad), 0.0) << name << " " << bad;
                for (int n = 0; n < 8; ++n)
                    ASSERT_TRUE(std::isfinite(f.process(0.5))) << name << " " << bad;
            });
    }
}

// ---------------------------------------------------------------------------------------------
// Runs of frames against per-sample steps.

// Run lengths that cross every boundary a run could mishandle, 0 included; cycled.
constexpr int kRunLengths[] = {1, 2, 7, 64, 0, 255, 256, 300, 3, 1000};

// Bitwise comparison tells -0 from +0 and lets a NaN equal the same NaN, where == would do
// neither.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// One channel's drive: noise at levels that fall on both sides of every class's guard band, a
// long silence whose tail decays into the band, and samples past the input limit or not finite.
std::vector<double> runDrive(unsigned seed)
{
    std::vector<double> drive;
    // Six 700-sample blocks of falling level, then 30000 zeros and 2000 samples of full-scale
    // noise, for 36200 samples in all.
    for (double level : {1.0, 1e-8, 1e-11, 1e-16, 1e-19, 1e-22})
    {
        const auto part = filter_test::noise(700, level, seed++);
        drive.insert(drive.end(), part.begin(), part.end());
    }
    drive.insert(drive.end(), 30000, 0.0);
    const auto tail = filter_test::noise(2000, 1.0, seed);
    drive.insert(drive.end(), tail.begin(), tail.end());
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {1e31,         -1e35, std::numeric_limits<double>::max(),
                               std::nan(""), inf,   -inf,
                               1e30,         -1e30, 5e-324};
    // The specials go into the first loud block, at 300 + 37k plus an offset from the seed the
    // loop has advanced. Seed 11 ends at 17, offset 2; seed 29 ends at 35, offset 0.
    for (size_t k = 0; k < std::size(specials); ++k)
        drive[300 + 37 * k + seed % 5] = specials[k];
    // They are placed again within the final noise, from 900 before the end in steps of 53, so the
    // last lands 476 before the end.
    for (size_t k = 0; k < std::size(specials); ++k)
        drive[drive.size() - 900 + 53 * k] = specials[k];
    return drive;
}

// Feeds `frames` to run(first, count) in runs of the cycled lengths.
void inRuns(size_t frames, const std::function<void(size_t, int)>& run)
{
    // k counts runs, so a 0-length run still moves the cycle on, and the last run is cut to what
    // remains. With 10 frames the runs are 1, 2 and 7.
    for (size_t first = 0, k = 0; first < frames; ++k)
    {
        const int n = std::min<int>(kRunLengths[k % std::size(kRunLengths)],
                                    static_cast<int>(frames - first));
        run(first, n);
        first += static_cast<size_t>(n);
    }
}

// The twins hold the same state when they agree on the last step and on what follows.
template <class Filter>
void expectSameState(Filter& a, Filter& b, const std::string& what)
{
    EXPECT_TRUE(sameBits(a.getOutput(), b.getOutput())) << what;
    EXPECT_TRUE(sameBits(a.getResult(), b.getResult())) << what;
    // The filters expose no state directly, so it is compared through 64 more outputs.
    for (double x : filter_test::noise(64, 0.5, 99))
        ASSERT_TRUE(sameBits(a.process(x), b.process(x))) << what;
}

// Each class under designs that take every path of a step: first- and second-order, the quiet
// output gain, and silent types; the left and right channels designed differently.
template <class Filter>
void checkRunsAgainstSteps(const char* name, const Filter& prototype,
                           const std::vector<std::function<void(Filter&)>>& designs)
{
    const std::vector<double> left = runDrive(11), right = runDrive(29);
    for (size_t d = 0; d < designs.size(); ++d)
    {
        const std::string what = std::string(name) + " design " + std::to_string(d);
        Filter stepL = prototype, stepR = prototype, runL = prototype, runR = prototype;
        // Left takes design d and right the next design, wrapping round, so a stereo run must keep
        // each channel's coefficients apart.
        designs[d](stepL), designs[d](runL);
        designs[(d + 1) % designs.size()](stepR), designs[(d + 1) % designs.size()](runR);

        // Stereo: frames interleaved, left then right.
        std::vector<double> frames(2 * left.size());
        for (size_t i = 0; i < left.size(); ++i)
            frames[2 * i] = left[i], frames[2 * i + 1] = right[i];
        // processRun writes its outputs over the interleaved input, which is then checked sample
        // by sample against separate per-sample filters.
        inRuns(left.size(),
               [&](size_t first, int n) { Filter::processRun(runL, runR, &frames[2 * first], n); });
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_TRUE(sameBits(frames[2 * i], stepL.process(left[i]))) << what << " L " << i;
            ASSERT_TRUE(sameBits(frames[2 * i + 1], stepR.process(right[i]))) << what << " R " << i;
        }
        expectSameState(runL, stepL, what + " left");
        expectSameState(runR, stepR, what + " right");

        // One channel in place.
        Filter stepM = prototype, runM = prototype;
        designs[d](stepM), designs[d](runM);
        std::vector<double> samples = left;
        // The mono path overwrites `samples` in place, using the same cycled run lengths.
        inRuns(samples.size(), [&](size_t first, int n) { runM.processRun(&samples[first], n); });
        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE(sameBits(samples[i], stepM.process(left[i]))) << what << " mono " << i;
        expectSameState(runM, stepM, what + " mono");
    }
}

TEST(CircuitBiquad, RunsOfFramesMatchStepByStep)
{
    // Gain type 11, tone 26, stage A -1, stage B 17 and stage C 18 lie outside their tables and
    // take the silent path. Tone 20 and every stage A and C design are first order, while pots at
    // 0.01 and 0.999 and rates up to 96000 cover the extremes.
    checkRunsAgainstSteps<CDistGainFilter>("gain", CDistGainFilter(0.0, 44100, 0),
                                           {[](auto& f) { f.design(0, 0, 0, 0.5, 44100); },
                                            [](auto& f) { f.design(4, 1, 0, 0.999, 96000); },
                                            [](auto& f) { f.design(5, 0, 1, 0.01, 48000); },
                                            [](auto& f)
                                            {
                                                f.design(11, 0, 0, 0.5, 44100);
                                            }});
    checkRunsAgainstSteps<CDistToneFilter>("tone", CDistToneFilter(0.5, 44100, 0),
                                           {[](auto& f) { f.design(4, 0, 0.5, 1.0, 44100); },
                                            [](auto& f) { f.design(0, 1, 0.1, 1.0, 96000); },
                                            [](auto& f) { f.design(20, 0, 0.9, 0.5, 48000); },
                                            [](auto& f) { f.design(25, 0, 0.3, 2.0, 44100); },
                                            [](auto& f)
                                            {
                                                f.design(26, 0, 0.5, 1.0, 44100);
                                            }});
    checkRunsAgainstSteps<CStageFilterA>("stage A", CStageFilterA(44100, 0),
                                         {[](auto& f) { f.design(0, 0, 44100); },
                                          [](auto& f) { f.design(17, 1, 96000); },
                                          [](auto& f)
                                          {
                                              f.design(-1, 0, 44100);
                                          }});
    checkRunsAgainstSteps<CStageFilterB>("stage B", CStageFilterB(0.0, 44100, 0),
                                         {[](auto& f) { f.design(0, 0, 0.5, 44100); },
                                          [](auto& f) { f.design(16, 1, 0.01, 96000); },
                                          [](auto& f)
                                          {
                                              f.design(17, 0, 0.5, 44100);
                                          }});
    checkRunsAgainstSteps<CStageFilterC>("stage C", CStageFilterC(44100, 0),
                                         {[](auto& f) { f.design(0, 0, 44100); },
                                          [](auto& f) { f.design(12, 1, 96000); },
                                          [](auto& f)
                                          {
                                              f.design(18, 0, 44100);
                                          }});
}

} // namespace

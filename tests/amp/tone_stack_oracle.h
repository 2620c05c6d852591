// Second, independent transcription of the tone-stack and bright-filter networks, for the tests:
// each type's analog H(s) as numerator and denominator coefficients, highest power first. The
// polynomial types are read from their printed monomials at run time.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace oracle
{

using Complex = std::complex<double>;

// treble, mids and bass are pot positions that pot() clamps to [0.01, 0.999]. slope is clamped by
// vars() to [0.25, 4].
struct Knobs
{
    double treble, mids, bass, slope;
};

// num and den may differ in length. Each vector's last entry is the s^0 coefficient.
struct Rational
{
    std::vector<double> num, den; // highest power first
};

// Uses Horner's rule. For {1, 2, 3} at s = 2, r goes 1, then 1*2+2 = 4, then 4*2+3 = 11, which
// equals s^2 + 2s + 3. An empty vector gives 0.
inline Complex evalPoly(const std::vector<double>& c, Complex s)
{
    Complex r = 0.0;
    for (double x : c)
        r = r * s + x;
    return r;
}

// Complex division, so a denominator that is zero at s gives an infinite or NaN result rather than
// an exception.
inline Complex eval(const Rational& h, Complex s)
{
    return evalPoly(h.num, s) / evalPoly(h.den, s);
}

// The design variables, computed again.
struct Vars
{
    // t, m and b are the clamped pots. Ta and Ba are tapered treble and bass. K is the clamped
    // slope, and Ks is derived from K.
    double t, m, b, Ta, Ba, K, Ks;
};

inline double pot(double p)
{
    // NaN fails both comparisons and is returned unchanged, so a NaN knob stays NaN here.
    return p < 0.01 ? 0.01 : (p > 0.999 ? 0.999 : p);
}

inline Vars vars(const Knobs& k)
{
    auto taper = [](double p)
    {
        // The taper is piecewise linear and continuous at 0.5, where both pieces give 0.1. The
        // clamped ends map to 0.2 * 0.01 = 0.002 and 1.6 * 0.999 - 0.7 = 0.8984.
        return p > 0.5 ? 1.6 * p - 0.7 : 0.2 * p;
    };
    Vars v;
    v.t = pot(k.treble);
    v.m = pot(k.mids);
    v.b = pot(k.bass);
    v.Ta = taper(v.t);
    v.Ba = taper(v.b);
    // For a NaN slope, std::max(0.25, NaN) returns its first argument, so K becomes 0.25.
    v.K = std::min(4.0, std::max(0.25, k.slope));
    // Two lines meet near K = 1, where both give about 1.0. K = 4 gives about 1.5 and K = 0.25
    // gives about 0.75.
    v.Ks = v.K > 1 ? 0.833333 + 0.16667 * v.K : 0.6667 + 0.333333 * v.K;
    return v;
}

// ---------------------------------------------------------------------------------------------
// Monomial types: "c*x*y^2 + d*z - e" over the variables t, m, b, Ta, Ba, K.

inline double evalMonomials(const std::string& text, const Vars& v)
{
    // Only these six names can appear in a monomial. Ks is not listed, so a term using it would
    // throw.
    const std::map<std::string, double> values = {{"t", v.t},   {"m", v.m},   {"b", v.b},
                                                  {"Ta", v.Ta}, {"Ba", v.Ba}, {"K", v.K}};
    // Tokens split on whitespace, so signs must stand apart from terms. A term is a coefficient
    // followed by factors joined with '*'.
    std::istringstream in(text);
    std::string token;
    double sum = 0.0, sign = 1.0;
    while (in >> token)
    {
        // A sign applies only to the next term. sign is reset to +1 after each term.
        if (token == "+" || token == "-")
        {
            sign = token == "+" ? 1.0 : -1.0;
            continue;
        }
        std::istringstream factors(token);
        std::string factor;
        // The first factor must be a number because stod throws on a bare variable name. The text
        // "0" parses as a lone zero term.
        std::getline(factors, factor, '*');
        double term = std::stod(factor);
        while (std::getline(factors, factor, '*'))
        {
            // "b^2" gives power 2, and a factor with no caret has power 1. For example,
            // "2.209*b*t^2" at b = t = 0.5 is 2.209 * 0.5 * 0.25 = 0.276125.
            const auto caret = factor.find('^');
            const std::string name = factor.substr(0, caret);
            const auto it = values.find(name);
            if (it == values.end())
                throw std::runtime_error("unknown variable " + name);
            const int power = caret == std::string::npos ? 1 : std::stoi(factor.substr(caret + 1));
            term *= std::pow(it->second, power);
        }
        // A negative constant written with its own leading minus, as in "-1168000", is kept by
        // stod, and the default sign of +1 leaves it negative.
        sum += sign * term;
        sign = 1.0;
    }
    return sum;
}

struct MonomialType
{
    // The full tone-stack type number that toneStack matches against.
    int type;
    // fromP splits these in half. With 8 entries the numerator and denominator are cubics, and
    // with 10 they are quartics.
    std::vector<std::string> p; // p0 .. p7 or p0 .. p9
};

// clang-format off
inline const std::vector<MonomialType>& monomialTypes()
{
    // Holds the full types read from monomial text: 1, 2, 3, 4, 7, 8, 9, 20, 23, 25, 26, 28 and
    // 29. toneStack searches this list before its switch, so a type listed here is never built
    // from components.
    static const std::vector<MonomialType> rows = {
    {1,
     {
         "2.9375e-10*K*b*m + 7.34375e-09*K*b*t + 7.34375e-10*b*m",
         "9.1875e-07*K*b + 3.675e-08*K*m + 9.1875e-07*K*t + 1.1779375e-05*b*m + 1.5625e-06*b + 9.1875e-08*m",
         "0.0250625*b + 0.0014725*m + 6.25e-05*t",
         "0",
         "2.9375e-10*K*b*m + 8.46e-09*K*b + 7.34375e-10*b*m + 2.790625e-09*b",
         "0.00011841875*K*b + 3.675e-08*K*m + 1.1779375e-05*b*m + 1.0584e-06*K + 4.6324125e-05*b + 9.1875e-08*m + 3.49125e-07",
         "0.0147*K + 0.0250625*b + 0.0014725*m + 0.005658",
         "1",
     }},
    {2,
     {
         "3.162863872e-07*K*b^2*t - 4.80077552e-07*b^2*t^2 - 3.162863872e-07*K*b*t + 4.80077552e-07*b*t^2 + 4.490137112e-07*b^2*t - 4.490137112e-07*b*t",
         "0.003169178667*K*b^2*t - 0.00150212*b^2*t^2 - 0.003567010731*K*b*t + 6.7294976e-05*K*b^2 + 0.00210597224*b*t^2 + 0.002485331181*b^2*t - 6.7294976e-05*K*b - 6.7294976e-05*K*t - 0.00305011063*b*t + 9.553483217e-05*b^2 + 0.00010214416*t^2 - 9.553483217e-05*b - 9.553483217e-05*t",
         "0.6742933333*K*b^2 + 2.209*b*t^2 + 5.0854*b^2*t - 0.7589384533*K*b - 0.6880298667*K*t - 8.5214008*b*t + 0.5505266684*b^2 + 0.150212*t^2 - 0.01431808*K - 0.6706925086*b - 0.3390329351*t - 0.02032656004",
         "-4230*b*t + 1150*b^2 - 146.3893333*K - 1908.4*b - 287.64*t - 76.75866703",
         "-1000000*b - 68000",
         "-1.186073952e-06*b^2*t^2 + 3.162863872e-07*K*b^2 + 1.186073952e-06*b*t^2 + 1.186073952e-06*b^2*t - 3.162863872e-07*K*b - 1.186073952e-06*b*t - 3.106384081e-08*b^2 + 3.106384081e-08*b",
         "-0.01188442*b^2*t^2 + 0.003909423403*K*b^2 + 0.01337629024*b*t^2 + 0.01415562544*b^2*t - 0.004307255467*K*b - 0.01564749568*b*t + 0.0002435672951*b^2 + 0.00025235616*t^2 - 6.7294976e-05*K - 0.0002044945041*b - 0.00025235616*t + 6.609327832e-06",
         "22.7574*b^2*t - 25.6141728*b*t + 35.09302*b^2 + 2.580112*t^2 - 39.11406552*b - 3.0633472*t - 3.41356488",
         "10550*b^2 - 1610.282667*K - 11390.8*b - 4940.64*t - 647.3453374",
         "-1168000",
     }},
    {3,
     {
         "0.0022748*K*Ba^2*Ta - 0.002297548*K*Ba*Ta + 2.2748e-05*K*Ba^2 + 0.00022748*Ba^2 - 2.2748e-05*K*Ba - 0.00022748*Ba",
         "0.2068*K*Ba*Ta + 0.2068*K*Ba^2 + 5.88434*Ba^2 - 0.208868*K*Ba - 0.208868*K*Ta - 5.88434*Ba - 0.01034",
         "47*Ba*Ta + 22047*Ba^2 - 22047.47*Ba - 47.47*Ta - 220",
         "0",
         "0.0024249368*K*Ba^2 + 0.001501368*Ba^2 - 0.002448958688*K*Ba - 0.00151410688*Ba",
         "48.6068*K*Ba^2 + 33.046244*Ba^2 - 48.8744872*K*Ba - 33.20205504*Ba - 0.220564608*K - 0.12730608",
         "22047*Ba^2 + 4400*K*Ba - 19533.838*Ba - 4444*K - 2758.76832",
         "1000000*Ba - 1010000",
     }},
    {4,
     {
         "0",
         "217.328*b^2*t^2 - 217.328*b*t^2 - 292.7536*b^2*t + 292.7536*b*t",
         "680000*b^2*t^2 - 953360*b*t^2 - 1605600*b^2*t + 1973832*b*t - 217328*b^2 - 46240*t^2 + 217328*b + 62288*t",
         "-1000000000*b*t^2 - 1000000000*b^2*t + 2032000000*b*t - 680000000*b^2 - 68000000*t^2 + 953360000*b + 259600000*t + 46240000",
         "1e+12*b + 6.8e+10",
         "0",
         "536.928*b^2*t^2 - 536.928*b*t^2 - 536.928*b^2*t + 536.928*b*t - 75.4256*b^2 + 75.4256*b",
         "5380000*b^2*t^2 - 6055360*b*t^2 - 5380000*b^2*t + 6055360*b*t - 1462528*b^2 - 114240*t^2 + 1557400*b + 114240*t + 16048",
         "-6380000000*b^2 - 1168000000*t^2 + 7087360000*b + 1168000000*t + 305840000",
         "1.168e+12",
     }},
    {7,
     {
         "0",
         "-1261480*Ba^2*Ta + 592895.6*K*Ba*Ta + 1261480*Ba*Ta + 106915.6*K*Ta + 227480*Ta",
         "-447480000*Ba*Ta - 1440000000*Ba^2 + 676800000*K*Ba + 103400000*K*Ta + 1660000000*Ba + 103400000*K + 220000000*Ta + 220000000",
         "5.6e+11*Ba",
         "0",
         "-1378980*Ba^2 + 648120.6*K*Ba + 1410517*Ba + 116392.21*K + 253330",
         "-6140000000*Ba^2 + 2885800000*K*Ba + 6243500000*Ba + 592444400*K + 1291683000",
         "2.632e+11*K + 5.74e+11",
     }},
    {8,
     {
         "0",
         "-3.1537e+16*Ba^2*Ta + 7.411195e+15*K*Ba*Ta + 3.1537e+16*Ba*Ta + 6.682225e+14*K*Ta + 2.8435e+15*Ta",
         "2.42e+19*Ba^2*Ta^2 - 5.687e+18*K*Ba*Ta^2 - 3.63e+19*Ba*Ta^2 - 1.584e+20*Ba^2*Ta + 3.7224e+19*K*Ba*Ta + 1.649065e+20*Ba*Ta - 3.6e+19*Ba^2 + 8.46e+18*K*Ba + 3.48975e+18*K*Ta + 3.875e+19*Ba + 6.4625e+17*K + 1.485e+19*Ta + 2.75e+18",
         "1.21e+22*Ba*Ta^2 + 3.08e+22*Ba*Ta + 7e+21*Ba",
         "0",
         "1.6367186e+17*Ba^2*Ta^2 - 3.84628871e+16*K*Ba*Ta^2 - 1.65406395e+17*Ba*Ta^2 - 1.7944036e+17*Ba^2*Ta + 4.21684846e+16*K*Ba*Ta - 3.454710325e+15*K*Ta^2 + 1.81174895e+17*Ba*Ta - 4.07819e+16*Ba^2 + 9.5837465e+15*K*Ba + 3.788821575e+15*K*Ta - 1.48572875e+16*Ta^2 + 4.11761125e+16*Ba + 8.610958125e+14*K + 1.62790375e+16*Ta + 3.69978125e+15",
         "-1.07448e+20*Ba^2*Ta^2 + 2.525028e+19*K*Ba*Ta^2 + 1.0856725e+20*Ba*Ta^2 - 8.1048e+20*Ba^2*Ta + 1.904628e+20*K*Ba*Ta + 1.871023e+17*K*Ta^2 + 8.161725e+20*Ba*Ta - 1.842e+20*Ba^2 + 4.3287e+19*K*Ba + 1.95144752e+19*K*Ta + 8.013225e+17*Ta^2 + 1.8549375e+20*Ba + 4.435108e+18*K + 8.38973025e+19*Ta + 1.906756875e+19",
         "3.4122e+21*K*Ta^2 + 8.6856e+21*K*Ta + 1.467125e+22*Ta^2 + 1.974e+21*K + 3.7345e+22*Ta + 8.4875e+21",
     }},
    {9,
     {
         "0",
         "107352.982*K*t*Ba^2 + 5025.0332*K*Ba^2 - 102327.9488*K*t*Ba + 10735.2982*Ba^2 - 5025.0332*K*Ba - 10735.2982*Ba",
         "22841060*K*Ba^2 + 22841060*K*t*Ba + 97394810*Ba^2 - 20702748*K*Ba - 21771904*K*t - 92826598*Ba - 1069156*K - 2284106",
         "2.209e+11*Ba^2 - 2.0022e+11*Ba - 1.034e+10",
         "0",
         "121057.618*K*Ba^2 + 29278.086*Ba^2 - 115626.3055*K*Ba - 28410.12572*Ba",
         "508821060*K*Ba^2 + 181336810*Ba^2 - 459246964*K*Ba - 168894124*Ba - 24601341.6*K - 6044707.6",
         "2.209e+11*Ba^2 + 1.034e+11*K*Ba - 1.8236e+11*Ba - 9.856e+10*K - 2.7364e+10",
     }},
    {20,
     {
         "0",
         "2904000*Ba^2 - 2904000*Ba",
         "1.32e+10*Ba^2 - 1.3068e+10*Ba - 264000000",
         "0",
         "0",
         "48400000*K*t*Ba^2 + 29524000*K*Ba^2 - 48884000*K*t*Ba + 31944000*t*Ba^2 + 19437440*Ba^2 - 29814400*K*Ba - 32215040*t*Ba - 19600064*Ba",
         "4400000000*K*Ba^2 + 4400000000*K*t*Ba + 2.2e+10*t*Ba^2 + 1.5884e+10*Ba^2 - 1760000000*K*Ba - 4444000000*K*t - 1.9316e+10*t*Ba - 1.42736e+10*Ba - 2710400000*K - 2928640000*t - 1781824000",
         "1e+12*Ba^2 + 1e+12*t*Ba - 4e+11*Ba - 1.01e+12*t - 6.16e+11",
     }},
    {23,
     {
         "0.001925*K*Ba^2*Ta - 0.002002*K*Ba*Ta + 7.7e-05*K*Ba^2 + 0.0001925*Ba^2 - 7.7e-05*K*Ba - 0.0001925*Ba",
         "0.427*K*Ba*Ta + 0.427*K*Ba^2 + 2.2577*Ba^2 - 0.44408*K*Ba - 0.44408*K*Ta - 2.285*Ba - 0.0077",
         "35*Ba*Ta + 6285*Ba^2 - 6481.4*Ba - 36.4*Ta - 55",
         "0",
         "0.0023716*K*Ba^2 + 0.0011165*Ba^2 - 0.002463384*K*Ba - 0.00115346*Ba",
         "14.177*K*Ba^2 + 8.89466*Ba^2 - 14.235096*K*Ba - 8.9824784*Ba - 0.52934336*K - 0.2208584",
         "6285*Ba^2 + 3050*K*Ba - 4975.68*Ba - 3172*K - 1620.9488",
         "250000*Ba - 260000",
     }},
    {25,
     {
         "0",
         "206250*Ba^2 - 206250*Ba",
         "937500000*Ba^2 - 929250000*Ba - 45750000",
         "0",
         "0",
         "3437500*K*t*Ba^2 + 2200000*K*Ba^2 - 3575000*K*t*Ba + 2268750*t*Ba^2 + 1438250*Ba^2 - 2282500*K*Ba - 2345750*t*Ba - 1484450*Ba",
         "762500000*K*Ba^2 + 762500000*K*t*Ba + 1562500000*t*Ba^2 + 1378250000*Ba^2 - 305000000*K*Ba - 793000000*K*t - 1121750000*t*Ba - 1113800000*Ba - 506300000*K - 520330000*t - 329278000",
         "6.25e+10*Ba^2 + 6.25e+10*t*Ba - 2.5e+10*Ba - 6.5e+10*t - 4.15e+10",
     }},
    {26,
     {
         "0",
         "-0.2209*K*b*t + 2.209*b*t^2 + 2.209*b^2*t - 0.0150212*K*t - 4.267788*b*t + 0.150212*t^2 - 0.300424*t",
         "-47*K*b - 4230*b*t + 470*b^2 - 3.196*K - 908.04*b - 287.64*t - 63.92",
         "-1000000*b - 68000",
         "0",
         "0.2209*K*t^2 - 0.2264225*K*b - 0.2264225*K*t + 0.11045*b*t + 2.264225*b^2 + 2.414437*t^2 - 0.01539673*K - 2.1654827*b - 2.4659067*t - 0.1577226",
         "-517*K*b - 423*K*t + 5170*b^2 - 83.331*K - 4924.19*b - 4623.39*t - 885.01",
         "-100000*K - 1093000",
     }},
    {28,
     {
         "2.2e-09*b^2*t^2 - 2.2e-09*b*t^2 - 4.84e-09*b^2*t + 4.84e-09*b*t",
         "0.00022*b^2*t^2 - 0.00022*b*t^2 - 0.0003092*b^2*t + 0.0003092*b*t - 2.2e-06*b^2 - 2.2e-06*t^2 + 2.2e-06*b + 4.84e-06*t",
         "-0.22*b*t^2 - 2.32*b^2*t + 2.5598*b*t - 0.141*b^2 - 0.0022*t^2 + 0.141*b + 0.05004*t + 0.0022",
         "2100*b*t - 1100*b^2 + 1209*b + 21*t + 23.2",
         "1000000*b + 10000",
         "2.42e-08*b^2*t^2 - 2.42e-08*b*t^2 - 2.42e-08*b^2*t + 2.42e-08*b*t - 2.64e-09*b^2 + 2.64e-09*b",
         "0.00044*b^2*t^2 - 0.00044*b*t^2 - 0.000671*b^2*t + 0.000671*b*t - 0.0001068*b^2 - 2.42e-05*t^2 + 0.0001068*b + 2.42e-05*t + 2.64e-06",
         "-4.2*b^2*t + 4.2*b*t - 1.243*b^2 - 0.2442*t^2 + 1.2628*b + 0.4752*t + 0.06544",
         "-4300*b^2 + 4507*b + 2331*t + 501.6",
         "1110000",
     }},
    {29,
     {
         "2.2e-09*b^2*t^2 - 2.2e-09*b*t^2 - 1.144e-08*b^2*t + 1.144e-08*b*t - 3.234e-10*b^2 + 3.234e-10*b",
         "0.00022*b^2*t^2 - 0.00022*b*t^2 - 0.0005138*b^2*t + 0.0005138*b*t - 3.984e-05*b^2 - 2.2e-06*t^2 + 3.984e-05*b + 1.144e-05*t + 3.234e-07",
         "-0.22*b*t^2 - 2.32*b^2*t + 2.6632*b*t - 0.464*b^2 - 0.0022*t^2 + 0.49634*b + 0.10724*t + 0.0078234",
         "2100*b*t - 1100*b^2 + 1486*b + 21*t + 51.5",
         "1000000*b + 10000",
         "2.42e-08*b^2*t^2 - 2.42e-08*b*t^2 - 3.5574e-08*b^2*t + 3.5574e-08*b*t - 1.562022e-08*b^2 + 1.562022e-08*b",
         "0.00044*b^2*t^2 - 0.00044*b*t^2 - 0.0008778*b^2*t + 0.0008778*b*t - 0.000440958*b^2 - 2.42e-05*t^2 + 0.000440958*b + 3.5574e-05*t + 1.562022e-05",
         "-4.2*b^2*t + 4.2*b*t - 2.9584*b^2 - 0.2442*t^2 + 2.987506*b + 0.589974*t + 0.28517622",
         "-4300*b^2 + 4507*b + 2331*t + 1396.26",
         "1110000",
     }},
    };
    return rows;
}
// clang-format on

inline Rational fromP(const std::vector<double>& p)
{
    // The first half of p is the numerator and the rest is the denominator. An odd length would
    // give the denominator the extra entry.
    const size_t half = p.size() / 2;
    return {std::vector<double>(p.begin(), p.begin() + half),
            std::vector<double>(p.begin() + half, p.end())};
}

// ---------------------------------------------------------------------------------------------
// Networks from their components.

// The classic three-knob network: treble t, mid m, bass l; R4 already scaled.
inline Rational threeKnob(double C1, double C2, double C3, double R1, double R2, double R3,
                          double R4, double t, double m, double l)
{
    // b1, b2 and b3 are the s, s^2 and s^3 numerator coefficients. a1, a2 and a3 are the matching
    // denominator terms.
    const double b1 = t * C1 * R1 + m * C3 * R3 + l * (C1 * R2 + C2 * R2) + (C1 * R3 + C2 * R3);
    const double b2 = t * C1 * R1 * R4 * (C2 + C3) - m * m * R3 * R3 * C3 * (C1 + C2) +
                      m * C3 * R3 * (C1 * R1 + C1 * R3 + C2 * R3) +
                      l * R2 * (C1 * C2 * R1 + C1 * C2 * R4 + C1 * C3 * R4) +
                      l * m * C3 * R2 * R3 * (C1 + C2) + C1 * C2 * R1 * R3 + C1 * C2 * R3 * R4 +
                      C1 * C3 * R3 * R4;
    // c123 is the common factor of both s^3 coefficients. If any capacitor is zero, b3 and a3 both
    // vanish.
    const double c123 = C1 * C2 * C3;
    const double b3 =
        c123 * (l * m * R2 * R3 * (R1 + R4) - m * m * R3 * R3 * (R1 + R4) +
                m * R3 * R3 * (R1 + R4) + t * R1 * R3 * R4 * (1 - m) + t * l * R1 * R2 * R4);
    const double a1 =
        C1 * R1 + C1 * R3 + C2 * R3 + C2 * R4 + C3 * R4 + m * C3 * R3 + l * R2 * (C1 + C2);
    const double a2 = m * C3 * R3 * (C1 * R1 - C2 * R4 + C1 * R3 + C2 * R3) +
                      l * m * C3 * R2 * R3 * (C1 + C2) - m * m * C3 * R3 * R3 * (C1 + C2) +
                      l * R2 * (C1 * C2 * R4 + C1 * C2 * R1 + C1 * C3 * R4 + C2 * C3 * R4) +
                      C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4 + C1 * C2 * R3 * R4 +
                      C1 * C2 * R1 * R3 + C1 * C3 * R3 * R4 + C2 * C3 * R3 * R4;
    const double a3 =
        c123 * (l * m * R2 * R3 * (R1 + R4) - m * m * R3 * R3 * (R1 + R4) +
                m * (R3 * R3 * R4 + R1 * R3 * R3 - R1 * R3 * R4) + l * R1 * R2 * R4 + R1 * R3 * R4);
    // The zero s^0 numerator term blocks DC. The denominator's s^0 term is 1.
    return {{b3, b2, b1, 0.0}, {a3, a2, a1, 1.0}};
}

inline Rational midNet(double Rm, double R1, double R0, double C1, double C2, double Rs, double m)
{
    // At DC, s = 0, so the gain is ((1 - m) * Rm + R1) / (Rs + Rm + R1 + R0). For type 11 with m =
    // 0.5 and K = 1 this is 970k / 1941k ≈ 0.4997.
    return {{m * C1 * C2 * Rs * R1 * Rm, C2 * R1 * (Rs + Rm), (1 - m) * Rm + R1},
            {C1 * C2 * (Rs * R1 * Rm + Rs * R0 * Rm + Rs * R0 * R1 + R0 * R1 * Rm),
             Rs * C1 * Rm + Rs * (C1 + C2) * R1 + Rs * C2 * R0 + C2 * R1 * Rm +
                 (C1 + C2) * R0 * Rm + C1 * R0 * R1,
             Rs + Rm + R1 + R0}};
}

inline Rational midNetR3(double m, double K)
{
    // Only Rs depends on the knobs, scaling 470k by K. The two capacitors share the single value
    // C.
    const double Rm = 1e6, R1 = 470e3, R0 = 1e3, C = 1e-9, R3 = 100e3, Rs = 470e3 * K;
    // q is the part of the mid pot's resistance that the wiper leaves between it and the top end.
    const double q = (1 - m) * Rm;
    return {{C * C * (m * Rs * R1 * Rm + R3 * (R1 + (1 - m) * R3) * Rm + (Rs + R3) * R3 * R1),
             C * R1 * (Rs + Rm) + 2 * C * R3 * (q + R1), q + R1},
            {C * C *
                 ((Rs * (R1 + R3 + R0) + R1 * (R3 + R0) + R3 * (R3 + 2 * R0)) * Rm +
                  (Rs * (2 * R3 + R0) + R3 * (R3 + R0)) * R1 + (Rs * (R3 + R0) + R0 * R3) * R3),
             C * ((Rs + R1 + 2 * R3 + 2 * R0) * Rm + (2 * Rs + 2 * R3 + R0) * R1 +
                  2 * (Rs + R0) * R3 + Rs * R0),
             Rs + Rm + R1 + R0}};
}

inline Rational trebleSeries(double Rp, double C, double R1, double Rs, double t)
{
    // The numerator is t*C*Rs^2 times s with no constant term, so the response is zero at DC and
    // rises with frequency.
    return {{t * C * Rs * Rs, 0.0}, {C * (Rs * Rp + R1 * Rp + Rs * R1), Rs + R1}};
}

inline Rational trebleShunt(double Rp, double C, double R1, double R2, double Rs, double t)
{
    // At DC the gain is R1 / (Rs + R1 + R2). For type 19 with K = 1 this is 10k / 166k ≈ 0.0602.
    return {{C * (t * Rs * Rp + R1 * Rp + Rs * R1), R1},
            {C * ((Rs + R1 + R2) * Rp + Rs * (R1 + R2)), Rs + R1 + R2}};
}

inline Rational bassNet(double b, double R2, double C1, double C2)
{
    // u = b(1 - b) is zero at both ends of the pot. At those ends both s^2 terms and the u parts
    // of the s terms drop out.
    const double Rp = 1e6, R1 = 68e3, u = b * (1 - b), w = (1 - b) * C1 + b * C2;
    // DC gain is (R1 + b*Rp) / (Rp + R1 + R2). For type 22 with b = 0.5 this gives 568/1168, the
    // value the IIR test expects.
    return {{u * Rp * Rp * R1 * C1 * C2, u * Rp * Rp * C1 + w * Rp * R1, R1 + b * Rp},
            {u * Rp * Rp * C1 * C2 * (R1 + R2), u * Rp * Rp * (C1 + C2) + w * Rp * (R1 + R2),
             Rp + R1 + R2}};
}

inline Rational bassTreble(double t, double b)
{
    const double Rp = 1e6, R1 = 68e3, R2 = 100e3, C1 = 1e-9, C2 = 680e-12;
    // u vanishes at either treble end. v = 1 - b is the part of the bass pot that scales both s^2
    // terms and part of each s term.
    const double u = t * (1 - t), v = 1 - b;
    // DC gain reduces to R1 / (v*Rp + R1 + R2). For b = 0.5 this gives 68k / 668k = 68/668, the
    // figure the IIR test expects for economy type 14.
    return {{v * C1 * C2 * Rp * Rp * (t * R2 * (2 * R1 + R2) + u * R1 * Rp),
             t * C1 * Rp * R2 * (v * Rp + R1 + R2) + u * C1 * R1 * Rp * Rp +
                 (v * (C2 + t * C1) * Rp + t * C1 * R2) * R1 * Rp,
             R1 * Rp},
            {v * C1 * C2 * Rp * Rp * (R2 * (2 * R1 + R2) + u * (R1 + R2) * Rp),
             u * C1 * Rp * Rp * (v * Rp + R1 + R2) + v * Rp * Rp * (C1 + C2) * (R1 + R2) +
                 Rp * R2 * ((C1 + C2) * R2 + C1 * R1),
             (v * Rp + R1 + R2) * Rp}};
}

inline Rational bassMid(double b, double m, double K)
{
    // Rs scales with K. The other parts are fixed, and the slope enters only through R1 + Rs.
    const double Rb = 250e3, Rm = 10e3, C1 = 100e-9, C2 = 47e-9, R1 = 38e3, Rs = 100e3 * K;
    const double n2 = b * m * C1 * C2 * Rb * Rm, n1 = b * C1 * Rb + m * (C1 + C2) * Rm;
    // The numerator has no s^0 term, so the gain is zero at DC. At high frequency the gain tends
    // to n2 / (b*C1*C2*Rb*(R1 + Rs) + n2).
    return {{n2, n1, 0.0}, {b * C1 * C2 * Rb * (R1 + Rs) + n2, (C1 + C2) * (R1 + Rs) + n1, 1.0}};
}

inline Rational toneStack(int type, const Knobs& k)
{
    // All knob clamping and tapering happens once here. The monomial types and the component
    // networks then share the same Vars.
    const Vars v = vars(k);
    // A linear search that returns the first row with this type number.
    for (const MonomialType& row : monomialTypes())
    {
        if (row.type != type)
            continue;
        std::vector<double> p;
        for (const std::string& text : row.p)
            p.push_back(evalMonomials(text, v));
        return fromP(p);
    }
    switch (type)
    {
        case 0:
            // The bass argument of threeKnob receives the tapered Ba, not the raw pot b.
            return threeKnob(470e-12, 22e-9, 22e-9, 220e3, 1e6, 22e3, 33e3 * v.K, v.t, v.m, v.Ba);
        case 5:
            return threeKnob(270e-12, 20e-9, 20e-9, 250e3, 1e6, 25e3, 56e3 * v.K, v.t, v.m, v.Ba);
        case 6:
            return threeKnob(220e-12, 22e-9, 22e-9, 250e3, 1e6, 22e3, 56e3 * v.K, v.t, v.m, v.Ba);
        case 16:
            // C1 = 0 zeroes c123 and every term carrying t. This makes b3 and a3 zero, so treble
            // has no effect, as reads() states for type 16.
            return threeKnob(0.0, 22e-9, 22e-9, 123e3, 1e6, 22e3, 33e3 * v.K, v.t, v.m, v.Ba);
        case 10:
            return midNet(100e3, 22e3, 1e3, 10e-9, 4e-9, 39e3 * v.K, v.m);
        case 11:
            return midNet(1e6, 470e3, 1e3, 1e-9, 1e-9, 470e3 * v.K, v.m);
        case 12:
            return midNet(1e6, 470e3, 1e3, 3.3e-9, 1e-9, 470e3 * v.K, v.m);
        case 13:
            return midNet(1e6, 470e3, 1e3, 1e-9, 2.2e-9, 470e3 * v.K, v.m);
        case 14:
            return midNetR3(v.m, v.K);
        case 15:
            // With R1 = 0, the DC and high-frequency behaviour depend only on Rp, C and the
            // slope-scaled Rs.
            return trebleSeries(220e3, 470e-12, 0.0, 33e3 * v.K, v.t);
        case 17:
            return trebleSeries(250e3, 250e-12, 38e3, 100e3 * v.K, v.t);
        case 18:
            return bassMid(v.b, v.m, v.K);
        case 19:
            return trebleShunt(1e6, 47e-12, 10e3, 56e3, 100e3 * v.K, v.t);
        case 21:
            return bassTreble(v.t, v.b);
        case 22:
            // Full type 22 is the bass-only network whose DC gain the IIR test checks.
            return bassNet(v.b, 100e3, 680e-12, 10e-9);
        case 24:
            return trebleShunt(250e3, 560e-12, 10e3, 48e3, 100e3 * v.K, v.t);
        case 27:
            // The series resistor grows with Ks, from 25k + 75k at K = 0.25 to 25k + 150k at K =
            // 4.
            return bassNet(v.b, 25e3 + 100e3 * v.Ks, 1e-9, 4.7e-9);
    }
    // Reached only by a type number that is neither in the monomial table nor in the switch.
    throw std::runtime_error("no such tone-stack type");
}

inline Rational economyToneStack(int type, const Knobs& k)
{
    // Economy types at or below 15 shift up by 7 and 16..19 shift by 8, skipping full type 23.
    // This is the same mapping as the test's economyGain.
    if (type <= 15)
        return toneStack(type + 7, k);
    if (type <= 19)
        return toneStack(type + 8, k);
    const Vars v = vars(k);
    // Economy type 20 is built here as a first-order network with zero gain at DC. Its pass-band
    // gain is t*56k*K / 250k.
    if (type == 20)
        return {{v.t * 270e-12 * 56e3 * v.K * 56e3 * v.K, 0.0},
                {270e-12 * 56e3 * v.K * 250e3, 56e3 * v.K}};
    // Every economy type above 20 reaches this line. It uses threeKnob with both C1 and R1 zero,
    // which removes the treble terms.
    return threeKnob(0.0, 20e-9, 20e-9, 0.0, 1e6, 25e3, 56e3 * v.K, v.t, v.m, v.Ba);
}

// Scale and output gain per full type.
struct TypeRow
{
    // fourthOrder and biquad are per-type flags; scale and gain are per-type numbers. Of these,
    // the IIR test reads only gain.
    bool fourthOrder, biquad;
    double scale, gain;
};

inline TypeRow typeRow(int type)
{
    // Indexed by full type, so the type must lie in 0..29. Row 7 gives 1.944 and row 9 gives
    // 1.702, the gains the IIR tests expect for economy types 0 and 2.
    static const TypeRow rows[30] = {
        {false, false, 1, 1},       {false, false, 2.65, 1},   {true, false, 1.5, 1},
        {false, false, 2.5, 1},     {true, false, 0.9, 1},     {false, false, 1, 1},
        {false, false, 1, 1},       {false, true, 2, 1.944},   {false, true, 3, 2.898},
        {false, true, 1.75, 1.702}, {false, true, 1.4, 1.345}, {false, true, 1, 0.972},
        {false, true, 1.2, 1.167},  {false, true, 0.8, 0.778}, {false, true, 1, 0.973},
        {false, true, 1, 1},        {false, true, 1, 1},       {false, true, 1, 1},
        {false, true, 1, 1},        {false, true, 1, 1},       {false, true, 1, 1},
        {false, true, 1, 1},        {false, true, 1, 1},       {false, false, 2.5, 1},
        {false, true, 1, 1},        {false, true, 1, 1},       {false, true, 1, 1},
        {false, true, 1, 1},        {true, false, 3, 1},       {true, false, 3, 1}};
    return rows[type];
}

// Which knobs a type reads: turning any other leaves its coefficients bit-identical.
struct Reads
{
    // Each flag marks a knob whose value can change the type's coefficients.
    bool treble, mids, bass, slope;
};

inline Reads reads(int type, bool economy)
{
    if (economy)
    {
        // Economy types 20 and 21 have no full-type counterpart, so they are answered before the
        // shift.
        if (type == 20)
            return {true, false, false, true};
        if (type == 21)
            return {false, true, true, true};
        // The same shift as economyToneStack. Afterwards the switch is keyed on full type numbers.
        type = type <= 15 ? type + 7 : type + 8;
    }
    switch (type)
    {
        case 2:
        case 9:
        case 20:
        case 25:
        case 26:
            return {true, false, true, true};
        case 4:
        case 21:
        case 28:
        case 29:
            return {true, false, true, false};
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
            return {false, true, false, true};
        case 15:
        case 17:
        case 19:
        case 24:
            return {true, false, false, true};
        case 16:
        case 18:
            return {false, true, true, true};
        case 22:
            return {false, false, true, false};
        case 27:
            return {false, false, true, true};
        case 3:
        case 7:
        case 8:
        case 23:
            return {true, false, true, true};
        // Types not listed above, such as 0, 1, 5 and 6, read all four knobs.
        default: // 0, 1, 5, 6
            return {true, true, true, true};
    }
}

// ---------------------------------------------------------------------------------------------
// Bright networks: a 1 MOhm pot at c (clamped), brightness X (kept in [0.5, 2]).

inline Rational bright(int type, double X, double gainPot, bool economy = false)
{
    // X is clamped to [0.5, 2]. A NaN X becomes 0.5 because std::max returns its first argument
    // when the comparison fails.
    const double c = pot(gainPot);
    X = std::min(2.0, std::max(0.5, X));
    const double R1 = 1e6, R2 = 100e3, R3 = 1.8e3;
    auto brightNet = [&](double C1, double Cb)
    {
        // The s^0 numerator term is zero, so the bright network passes no DC. The gain pot c
        // appears in both numerator terms.
        return Rational{
            {c * (1 - c) * R1 * R1 * C1 * Cb, c * R1 * C1, 0.0},
            {(1 - c) * R1 * C1 * Cb * (c * R1 + R2), C1 * (R1 + R2) + (1 - c) * R1 * Cb, 1.0}};
    };
    auto normalNet = [&](double C1)
    {
        // A first-order network with zero gain at DC. At high frequency it tends to (c*R1 + R3) /
        // (R1 + R3).
        return Rational{{C1 * (c * R1 + R3), 0.0}, {C1 * (R1 + R3), 1.0}};
    };
    // Cb and C2 scale with X here and are used only by cases 7 and 8. Cases 0, 2 and 4 pass their
    // own X-scaled capacitor.
    const double Cb = X * 1e-9, C2 = 2.2e-9, R4 = 560e3, R5 = 1e3;
    switch (type)
    {
        case 0:
            return brightNet(4.7e-9, X * 220e-12);
        case 1:
            return normalNet(4.7e-9);
        case 2:
            return brightNet(2.2e-9, X * 220e-12);
        case 3:
            return normalNet(2.2e-9);
        case 4:
            // The economy flag changes only this case's first capacitor.
            return brightNet(economy ? 220e-12 : 200e-12, X * 100e-12);
        case 5:
            return normalNet(1e-9);
        case 6:
            // A flat network whose gain equals the clamped pot at every frequency.
            return {{c}, {1.0}};
        case 7:
        {
            const double Ra = 82e3, Rb = 150e3, Rc = 100e3;
            // S is a sum of resistor products in which the pot reduces Ra's share. It multiplies
            // both of Cb's denominator terms.
            const double S = (1 - c) * Ra * Rc + Rb * Rc + Ra * Rb;
            // The DC gain is c*Ra*Rc over the denominator's constant term.
            return {{0.0, c * Ra * Rc * C2 * R4, c * Ra * Rc},
                    {S * Cb * C2 * R4 * R5, S * Cb * (R4 + R5) + 43960224.0, 1.37602e11}};
        }
        case 8:
        {
            const double Rp = 250e3;
            // The DC gain is c*Rp / 811000. Both s^2 terms vanish when c is at either end.
            return {{c * (1 - c) * Rp * Rp * C2 * R4 * Cb, c * Rp * (C2 * R4 + (1 - c) * Rp * Cb),
                     c * Rp},
                    {(1 - c) * Rp * Cb * C2 * R4 * (c * Rp + R5),
                     (1 - c) * Rp * Cb * (c * Rp + R4 + R5) + 309.232, 811000.0}};
        }
    }
    // Any type outside 0..8 reaches this throw.
    throw std::runtime_error("no such bright type");
}

} // namespace oracle

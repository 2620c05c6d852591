// Checks shared by the biquad tests: the digital response of a coefficient set, the analog
// frequency the bilinear map sends a digital one to, and the poles' radius.
#pragma once

#include "dsp/circuit_biquad.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace biquad_checks
{

using Complex = std::complex<double>;
constexpr double kPi = 3.141592653589793;

inline Complex digitalResponse(const BiquadCoefficients& c, double f, double fs)
{
    const Complex zi = std::polar(1.0, -2.0 * kPi * f / fs); // z^-1
    return (c.b0 + zi * (c.b1 + zi * c.b2)) / (c.a0 + zi * (c.a1 + zi * c.a2));
}

// The analog point s = j * 2 fs tan(pi f / fs) that the bilinear map (no prewarp) sends to f.
inline Complex bilinearImage(double f, double fs)
{
    return Complex(0.0, 2.0 * fs * std::tan(kPi * f / fs));
}

// Relative tolerance of the digital response against the analog one at f: the coefficients are
// sums of terms scaled by P = 2 fs and P^2, so their rounding (about 1e-16 relative) reaches the
// response at f amplified by about (P / (2 pi f))^2 = (fs / (pi f))^2 (measured: at most about
// 1.3e-16 times it). 1e-12 wherever that stays below 1000 (f above fs / 100), 4e-10 at 50 Hz and
// 96 kHz.
inline double bilinearTolerance(double f, double fs)
{
    const double amplification = (fs / (kPi * f)) * (fs / (kPi * f));
    return std::max(1e-12, 1e-15 * amplification);
}

// Largest pole radius of 1 / (a0 + a1 z^-1 + a2 z^-2).
inline double poleRadius(const BiquadCoefficients& c)
{
    if (c.a2 == 0.0)
        return c.a1 == 0.0 ? 0.0 : std::fabs(c.a1 / c.a0);
    const Complex disc = std::sqrt(Complex(c.a1 * c.a1 - 4.0 * c.a0 * c.a2));
    const Complex z1 = (-c.a1 + disc) / (2.0 * c.a0), z2 = (-c.a1 - disc) / (2.0 * c.a0);
    return std::max(std::abs(z1), std::abs(z2));
}

} // namespace biquad_checks

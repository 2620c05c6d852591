// The convolution path's check: the 1024 taps of a design against the network's analog
// response. The taps are the first half of the 2048-point inverse transform of H sampled at the
// design bins (times scale * 4e-4, unscaled transform), with the bin at N/2 replaced by the DC
// value. At an even bin k the replaced bin adds nothing to the first 1024 taps' transform, so
//   DTFT(taps)(k) = scale * 0.8192 * H_k - (transform of the dropped taps 1024 .. 2047),
// and the error is bounded by the sum of |dropped taps| of the sampled response, which the test
// computes directly. That bound is the stated tolerance. Where the response decays slowly the
// bound is loose, so the taps themselves are also checked against that inverse transform,
// computed here directly (no FFT), to rounding.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace fir_checks
{

using Complex = std::complex<double>;
constexpr double kPi = 3.141592653589793;
constexpr int kN = 2048;

struct Result
{
    double worstExcess = 0.0; // max over bins of |error| - bound, relative to |expected|
    double worstDb = 0.0;     // max |level difference| in dB over the band
    double worstBound = 0.0;  // max bound relative to |expected|
    double tapError = 0.0;    // max |tap - directly computed tap| relative to the largest tap
};

// taps: 1024 values; H: analog response at s; scale: the design's impulse scale.
inline Result compare(const double* taps, const std::function<Complex(Complex)>& H, double scale,
                      int fs, double fLow = 50.0, double fHigh = 5000.0)
{
    std::vector<double> cosine(kN), sine(kN);
    for (int m = 0; m < kN; ++m)
    {
        cosine[m] = std::cos(2.0 * kPi * m / kN);
        sine[m] = std::sin(2.0 * kPi * m / kN);
    }
    std::vector<Complex> Hk(kN / 2 + 1);
    std::vector<double> re(kN / 2), im(kN / 2);
    for (int k = 0; k <= kN / 2; ++k)
    {
        Hk[k] = H(Complex(0.0, 2.0 * kPi * k * double(fs) / kN));
        if (k < kN / 2)
        {
            re[k] = Hk[k].real();
            im[k] = Hk[k].imag();
        }
    }
    const double unit = scale * 4e-4;
    // Sampled response at n, with the bin at N/2 taken as exact or replaced by the DC value.
    auto tap = [&](int n, bool replaced)
    {
        const double sign = n % 2 ? -1.0 : 1.0;
        const double* c = cosine.data();
        const double* s = sine.data();
        double h = 0.0;
        for (int k = 1, index = n; k < kN / 2; ++k, index = (index + n) & (kN - 1))
            h += re[k] * c[index] - im[k] * s[index];
        h = re[0] + (replaced ? re[0] : Hk[kN / 2].real()) * sign + 2.0 * h;
        return unit * h;
    };
    Result r;
    double tail = 0.0, largest = 0.0;
    for (int n = kN / 2; n < kN; ++n)
        tail += std::fabs(tap(n, false));
    std::vector<double> expected(kN / 2);
    for (int n = 0; n < kN / 2; ++n)
    {
        expected[n] = tap(n, true);
        largest = std::max(largest, std::fabs(expected[n]));
    }
    for (int n = 0; n < kN / 2; ++n)
        r.tapError = std::max(r.tapError, std::fabs(taps[n] - expected[n]) / largest);
    const int kLow = int(std::ceil(fLow * kN / fs)), kHigh = int(fHigh * kN / fs);
    for (int k = kLow + (kLow % 2); k <= kHigh; k += 2)
    {
        Complex d = 0.0;
        for (int n = 0; n < kN / 2; ++n)
            d += taps[n] * Complex(cosine[(k * n) % kN], -sine[(k * n) % kN]);
        const Complex want = unit * double(kN) * Hk[k];
        const double err = std::abs(d - want), mag = std::abs(want);
        r.worstExcess = std::max(r.worstExcess, (err - tail - 1e-9 * mag) / mag);
        r.worstDb = std::max(r.worstDb, std::fabs(20.0 * std::log10(std::abs(d) / mag)));
        r.worstBound = std::max(r.worstBound, tail / mag);
    }
    return r;
}

} // namespace fir_checks

#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

// Direct O(n^2) DFT in long double with exactly reduced angles: the reference for the FFTs.
inline std::vector<std::complex<double>> naiveDft(const std::vector<std::complex<double>>& x,
                                                  int sign)
{
    const long n = long(x.size());
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<long double> c(static_cast<size_t>(n)), s(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
    {
        const long double a = 2 * pi * static_cast<long double>(i) / static_cast<long double>(n);
        c[i] = std::cos(a);
        s[i] = sign * std::sin(a);
    }
    std::vector<std::complex<double>> X(x.size());
    for (long k = 0; k < n; ++k)
    {
        long double re = 0, im = 0;
        for (long t = 0, i = 0; t < n; ++t, i = (i + k) % n)
        {
            re += x[t].real() * c[i] - x[t].imag() * s[i];
            im += x[t].real() * s[i] + x[t].imag() * c[i];
        }
        X[k] = {double(re), double(im)};
    }
    return X;
}

// Largest |a[i] - b[i]| over the first n values, relative to the largest |b[i]|.
inline double relativeError(const std::complex<double>* a, const std::complex<double>* b, int n)
{
    double err = 0, peak = 0;
    for (int i = 0; i < n; ++i)
    {
        err = std::max(err, std::abs(a[i] - b[i]));
        peak = std::max(peak, std::abs(b[i]));
    }
    return peak > 0 ? err / peak : err;
}

// The bit pattern of a double: equal patterns tell +0 from -0 and compare NaNs.
inline uint64_t bitsOf(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

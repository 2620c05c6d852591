#include "dsp/arfft.h"

#include <algorithm>

ARFFT::ARFFT(int size) : RFFT(size) {}

void ARFFT::fft(const Complex* input, int count)
{
    runTransform(input, count, forwardOutput, false);
}

void ARFFT::printRange(int first, int count)
{
    listRange('F', forwardOutput, first, count);
}

void ARFFT::forwardReal(const double* signal)
{
    const int n = size(), half = halfSize_, quarter = half / 2;
    // The real input packed as n/2 complex pairs is the signal's own layout.
    kernel_.forward(reinterpret_cast<const Complex*>(signal), forwardOutput);

    // Split the packed spectrum Z into the real signal's X, pairing bins k and n/2-k:
    // X[k] = ((A + B*) - j*W*(A - B*)) / 2 with A = Z[k], B = Z[n/2-k], W = exp(-j*2*pi*k/n).
    double* x = reinterpret_cast<double*>(forwardOutput);
    const double* tw = reinterpret_cast<const double*>(twiddles_.data());
    x[2 * half] = x[0];
    x[2 * half + 1] = x[1];
    // The oct loop splits and mirrors bins k < done and their partners half-k.
    const int done = kernel_.usesOcts() ? FftKernel::splitRealOcts(x, tw, half) : 0;
    for (int k = done; k <= quarter; ++k)
    {
        const int l = half - k;
        const double ar = x[2 * k], ai = x[2 * k + 1];
        const double br = x[2 * l], bi = x[2 * l + 1];
        // A + B* and A - B*; the pair's other bin uses B + A* = conj(A + B*) and B - A* = -conj(A - B*).
        const double sr = ar + br, si = ai - bi;
        const double dr = ar - br, di = ai + bi;
        // -j*W*(A - B*) and -j*W'*(B - A*) with W = (wr, wi), W' = (-wr, wi).
        const double wr = tw[2 * k], wi = tw[2 * k + 1];
        const double pr = dr * wi + di * wr, pi = -(dr * wr - di * wi);
        const double wlr = tw[2 * l], wli = tw[2 * l + 1];
        const double qr = -dr * wli + di * wlr, qi = (dr * wlr + di * wli);
        x[2 * k] = 0.5 * (sr + pr);
        x[2 * k + 1] = 0.5 * (si + pi);
        x[2 * l] = 0.5 * (sr + qr);
        x[2 * l + 1] = 0.5 * (-si + qi);
    }
    for (int k = std::max(done, 1), end = std::min(half - done, half - 1); k <= end; ++k)
    {
        x[2 * (n - k)] = x[2 * k];
        x[2 * (n - k) + 1] = -x[2 * k + 1];
    }
}

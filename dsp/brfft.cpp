#include "dsp/brfft.h"

BRFFT::BRFFT(int size) : RFFT(size) {}

void BRFFT::fft(const Complex* input, int count)
{
    runTransform(input, count, inverseOutput, true);
}

void BRFFT::printRange(int first, int count)
{
    listRange('f', inverseOutput, first, count);
}

void BRFFT::inverseReal(Complex* spectrum)
{
    const int half = halfSize_, quarter = half / 2;

    // Pack the spectrum into the half-size transform Z of the interleaved signal, in place:
    // Z[k] = ((A + B*) + j*conj(W)*(A - B*)) / 2 with A = X[k], B = X[n/2-k], W = exp(-j*2*pi*k/n).
    double* x = reinterpret_cast<double*>(spectrum);
    const double* tw = reinterpret_cast<const double*>(twiddles_.data());
    const bool octs = kernel_.usesOcts();
    for (int k = octs ? FftKernel::mergeRealOcts(x, tw, half) : 0; k <= quarter; ++k)
    {
        const int l = half - k;
        const double ar = x[2 * k], ai = x[2 * k + 1];
        const double br = x[2 * l], bi = x[2 * l + 1];
        const double sr = ar + br, si = ai - bi; // A + B*; B + A* is its conjugate
        const double dr = ar - br, di = ai + bi; // A - B*; B - A* is -conj of it
        const double wr = tw[2 * k], wi = tw[2 * k + 1];
        const double pr = wi * dr - wr * di, pi = wr * dr + wi * di;
        const double wlr = tw[2 * l], wli = tw[2 * l + 1];
        const double qr = -(wlr * di + wli * dr), qi = -wlr * dr + wli * di;
        x[2 * k] = 0.5 * (sr + pr);
        x[2 * k + 1] = 0.5 * (si + pi);
        x[2 * l] = 0.5 * (sr + qr);
        x[2 * l + 1] = 0.5 * (-si + qi);
    }

    runTransform(spectrum, half, inverseOutput, true);

    // Unpack from the top down: sample 2m is twice Re Z[m], sample 2m+1 twice Im Z[m].
    if (octs)
    {
        FftKernel::unpackOcts(reinterpret_cast<double*>(inverseOutput), half);
        return;
    }
    for (int m = half - 1; m >= 0; --m)
    {
        const double re = inverseOutput[m].real(), im = inverseOutput[m].imag();
        inverseOutput[2 * m + 1] = Complex(2.0 * im, 0.0);
        inverseOutput[2 * m] = Complex(2.0 * re, 0.0);
    }
}

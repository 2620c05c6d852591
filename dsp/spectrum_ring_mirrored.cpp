#include "dsp/spectrum_ring_mirrored.h"

#include <algorithm>

CSpectrumRingMirrored::CSpectrumRingMirrored(int size, int stride)
    : SpectrumRingBase(size, stride, true)
    , fftSize_(2 * stride)
    , sums_(size_t(4) * size_t(stride + 1), 0.0)
{
}

void CSpectrumRingMirrored::processBins(int position, int count, const Complex* spectrum,
                                        const Complex* filter, Complex* product)
{
    const int S = stride(), N = fftSize_, b = position & (S - 1);
    count = std::min(count, S + 1 - b);
    if (count <= 0)
        return;
    const size_t width = size_t(S + 1);
    double* const out[] = {sums_.data(), sums_.data() + width, sums_.data() + 2 * width,
                           sums_.data() + 3 * width};
    if (partitions_ == 0)
        std::fill(sums_.begin(), sums_.end(), 0.0);
    else
    {
        Destination at;
        const Rows rows = rowsAt(position, count, at);
        store(at, b, count, spectrum, filter);
        mirroredSums_(rows, out);
    }
    // Index 0 has no upper bin and index S no lower one (bin S is upper bin N-S).
    for (int i = 0; i < count; ++i)
    {
        const int m = b + i;
        if (m < S)
            product[m] = Complex(out[0][i], out[1][i]);
        if (m > 0)
            product[N - m] = Complex(out[2][i], out[3][i]);
    }
}

// Index m's lower input is spectrum[m] and its upper one spectrum[N-m] (taken at m = 0 and the
// lower one at m = S too: finite bins whose sums are never read).
void CSpectrumRingMirrored::store(const Destination& at, int bin, int count,
                                  const Complex* spectrum, const Complex* filter) const
{
    const int mask = fftSize_ - 1;
    for (int i = 0; i < count; ++i)
    {
        const Complex lower = spectrum[bin + i], upper = spectrum[(fftSize_ - bin - i) & mask];
        at.inputRe[i] = lower.real();
        at.inputIm[i] = lower.imag();
        at.upperRe[i] = upper.real();
        at.upperIm[i] = upper.imag();
    }
    if (filter == nullptr || at.filterRe == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        at.filterRe[i] = filter[bin + i].real();
        at.filterIm[i] = filter[bin + i].imag();
    }
}

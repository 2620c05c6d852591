#include "dsp/spectrum_ring_mirrored.h"

#include "dsp/spectrum_ring_mac.h"

#include <algorithm>

CSpectrumRingMirrored::CSpectrumRingMirrored(int size, int stride)
    : SpectrumRingBase(size, stride, true)
    , fftSize_(2 * stride)
    , sums_(size_t(4) * size_t(stride), 0.0)
{
}

void CSpectrumRingMirrored::clear()
{
    SpectrumRingBase::clear();
    std::fill(sums_.begin(), sums_.end(), 0.0);
}

void CSpectrumRingMirrored::processBins(int position, int count, const Complex* spectrum,
                                        const Complex* filter, Complex* product)
{
    const int S = stride(), b = position & (S - 1);
    count = std::min(count, S + 1 - b);
    if (count <= 0)
        return;
    // Index S (bin S alone) goes its own way: a lane group of its own would cost as much as a
    // full group of indices.
    const bool lone = b + count == S + 1;
    const int run = lone ? count - 1 : count;
    const size_t width = size_t(S);
    double* const out[] = {sums_.data(), sums_.data() + width, sums_.data() + 2 * width,
                           sums_.data() + 3 * width};
    if (partitions_ == 0)
        std::fill(sums_.begin(), sums_.end(), 0.0);
    else
    {
        Destination at;
        const Rows rows = rowsAt(position, run, at);
        store(at, b, run, spectrum, filter);
        mirroredSums_(rows, out);
    }
    for (int i = 0; i < run; ++i)
        product[b + i] = Complex(out[0][i], out[1][i]);
    Complex* upper = product + fftSize_ - b;
    for (int i = b == 0 ? 1 : 0; i < run; ++i) // index 0 has no upper bin (N-0 is bin 0)
        upper[-i] = Complex(out[2][i], out[3][i]);
    if (lone)
        product[S] = partitions_ == 0 ? Complex() : loneSum(position, spectrum[S], filter);
}

// Index m's lower input is spectrum[m] and its upper one spectrum[N-m]; index 0 has none (its
// upper rows stay 0, a sum never read).
void CSpectrumRingMirrored::store(const Destination& at, int bin, int count,
                                  const Complex* spectrum, const Complex* filter) const
{
    for (int i = 0; i < count; ++i)
    {
        at.inputRe[i] = spectrum[bin + i].real();
        at.inputIm[i] = spectrum[bin + i].imag();
    }
    const Complex* upper = spectrum + fftSize_ - bin;
    for (int i = bin == 0 ? 1 : 0; i < count; ++i)
    {
        at.upperRe[i] = upper[-i].real();
        at.upperIm[i] = upper[-i].imag();
    }
    if (filter == nullptr || at.filterRe == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        at.filterRe[i] = filter[bin + i].real();
        at.filterIm[i] = filter[bin + i].imag();
    }
}

// Bin S times conj(H[S]) over the partitions, vectorised over partitions instead of bins; the
// same order, so the same bits, as the many-bin sums.
CSpectrumRingMirrored::Complex CSpectrumRingMirrored::loneSum(int position, Complex input,
                                                              const Complex* filter)
{
    const LoneBin lone = loneBin();
    const int S = stride(), w = window(), k = slotOf(position);
    const int at = w - 1 - (k & (w - 1));
    lone.inputRe[at] = lone.inputRe[at + w] = input.real();
    lone.inputIm[at] = lone.inputIm[at + w] = input.imag();
    const int f = (k - 1) & (partitions_ - 1);
    if (filter != nullptr && f < w)
    {
        lone.filterRe[f] = filter[S].real();
        lone.filterIm[f] = -filter[S].imag();
    }
    const Terms terms = {lone.inputRe + at, lone.inputIm + at, lone.filterRe, lone.filterIm, S};
    return macKernel() == MacKernel::Quads
               ? spectrum_ring_mac::complexDotQuads(terms, livePartitions_)
               : spectrum_ring_mac::complexDotQuadOrder(terms, livePartitions_);
}

/*
 * Builds the half-size complex base and the n/2 + 1 twiddles that unitRoot gives for size n.
 */
#include "dsp/rfft.h"

RFFT::RFFT(int size)
    : FftBase(requirePowerOfTwo(size, 4), size / 2)
    , halfSize_(size / 2)
    , twiddles_(size_t(size / 2 + 1))
{
    for (int k = 0; k <= halfSize_; ++k)
        twiddles_[k] = FftKernel::unitRoot(k, size);
}

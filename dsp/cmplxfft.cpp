/*
 * Builds the transform base once requirePowerOfTwo has checked size.
 */
#include "dsp/cmplxfft.h"

CMPLXFFT::CMPLXFFT(int size) : FftBase(requirePowerOfTwo(size, 2), size) {}

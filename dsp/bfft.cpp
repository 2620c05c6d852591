/*
 * Runs the inverse transform into inverseOutput through CMPLXFFT's helpers, with 'f' tagging
 * listed ranges.
 */
#include "dsp/bfft.h"

BFFT::BFFT(int size) : CMPLXFFT(size) {}

void BFFT::fft(const Complex* input, int count)
{
    runTransform(input, count, inverseOutput, true);
}

void BFFT::printRange(int first, int count)
{
    listRange('f', inverseOutput, first, count);
}

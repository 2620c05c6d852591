/*
 * Runs the forward transform into forwardOutput through CMPLXFFT's helpers, with 'F' tagging
 * listed ranges.
 */
#include "dsp/afft.h"

AFFT::AFFT(int size) : CMPLXFFT(size) {}

void AFFT::fft(const Complex* input, int count)
{
    runTransform(input, count, forwardOutput, false);
}

void AFFT::printRange(int first, int count)
{
    listRange('F', forwardOutput, first, count);
}

/*
 * Holds what the transform classes share: a kernel for the transform length and two complex
 * buffers of fixed size behind the public output pointers. runTransform passes checked input to
 * the kernel's forward or inverse pass; the other methods scale, convert or list the buffers in
 * place.
 */
#include "dsp/fft_base.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

FftBase::FftBase(int size, int transformLength)
    : kernel_(transformLength)
    , size_(size)
    , inverseBuffer_(size_t(size))
    , forwardBuffer_(size_t(size))
    , inverseOutput(inverseBuffer_.data())
    , forwardOutput(forwardBuffer_.data())
{
}

int FftBase::requirePowerOfTwo(int n, int minimum)
{
    if (n < minimum || !FftKernel::isPowerOfTwo(n))
        throw std::invalid_argument("FFT size must be a power of two of at least " +
                                    std::to_string(minimum));
    return n;
}

void FftBase::fft(const Complex*, int) {}
void FftBase::printRange(int, int) {}
void FftBase::forwardReal(const double*) {}
void FftBase::inverseReal(Complex*) {}

void FftBase::runTransform(const Complex* input, int count, Complex* output, bool inverse)
{
    // A count other than the kernel's length, or a null input, leaves the output untouched.
    if (count != kernel_.count() || input == nullptr)
        return;
    if (inverse)
        kernel_.inverse(input, output);
    else
        kernel_.forward(input, output);
}

void FftBase::scaleInverse(double factor)
{
    // Treats the size() complex values as 2*size() doubles: with size 8 and factor 1, each part is
    // multiplied by 0.125.
    const double scale = factor / double(size_);
    double* x = reinterpret_cast<double*>(inverseOutput);
    for (int i = 0; i < 2 * size_; ++i)
        x[i] *= scale;
}

void FftBase::magnitude()
{
    for (int i = 0; i < size_; ++i)
    {
        const double re = forwardOutput[i].real(), im = forwardOutput[i].imag();
        forwardOutput[i].real(std::sqrt(re * re + im * im));
    }
}

void FftBase::magnitudeDb()
{
    for (int i = 0; i < size_; ++i)
    {
        const double re = forwardOutput[i].real(), im = forwardOutput[i].imag();
        forwardOutput[i].real(20.0 * std::log10(std::sqrt(re * re + im * im)));
    }
}

void FftBase::bitReverse(int count, Complex* data)
{
    for (int i = 0, j = 0; i < count; ++i)
    {
        // j is i with its bits reversed, kept current by a carry running from the top bit down;
        // swapping only while i < j exchanges each pair once, so for count 8 the swaps are 1 with
        // 4 and 3 with 6.
        if (i < j)
            std::swap(data[i], data[j]);
        int m = count / 2;
        while (m > 0 && m <= j)
        {
            j -= m;
            m /= 2;
        }
        j += m;
    }
}

void FftBase::listRange(char letter, const Complex* bins, int first, int count) const
{
    // Written as first > size_ - count so that first + count is never formed when it could
    // overflow.
    if (first < 0 || count <= 0 || first > size_ - count)
        return;
    for (int i = first; i < first + count; ++i)
        std::cout << letter << '[' << i << "] = " << bins[i] << std::endl;
}

void FftBase::clearOutputs()
{
    std::fill(inverseBuffer_.begin(), inverseBuffer_.end(), Complex());
    std::fill(forwardBuffer_.begin(), forwardBuffer_.end(), Complex());
}

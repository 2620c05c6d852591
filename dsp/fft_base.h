#pragma once

#include "dsp/fft_kernel.h"

#include <complex>
#include <vector>

// What the real (RFFT) and complex (CMPLXFFT) transform families share: two result buffers of
// size() bins, the five virtual operations (empty here) and the operations on the buffers.
// Results are unscaled and stay valid until the next transform of the same direction.
class FftBase
{
public:
    using Complex = std::complex<double>;

    virtual ~FftBase() = default;
    FftBase(const FftBase&) = delete;
    FftBase& operator=(const FftBase&) = delete;

    // Copies count values of input into this class's output buffer and transforms them in place
    // (input may be that buffer). count must be the transform length fixed at construction
    // (size()/2 for the real classes, size() for the complex ones); any other count is ignored.
    virtual void fft(const Complex* input, int count);
    // Lists output bins first .. first+count-1 on standard output, one "F[3] = (0.5,-1.25)" a line.
    virtual void printRange(int first, int count);
    void print() { printRange(0, size_); }
    virtual void forwardReal(const double* signal);
    virtual void inverseReal(Complex* spectrum);

    // inverseOutput *= 1/size(), or factor/size().
    void scaleInverse() { scaleInverse(1.0); }
    void scaleInverse(double factor);
    // The real part of each forwardOutput bin becomes its modulus, or 20*log10 of it (a zero bin
    // gives -inf); imaginary parts stay.
    void magnitude();
    void magnitudeDb();
    // The transforms' bit-reversal permutation applied to data[0 .. count-1].
    static void bitReverse(int count, Complex* data);

    int size() const { return size_; }
    // Both output buffers back to the zeros of construction.
    void clearOutputs();
    // The transform engine, for choosing its instruction set (every choice gives the same bits).
    FftKernel& kernel() { return kernel_; }

    // Throws std::invalid_argument unless n is a power of two >= minimum.
    static int requirePowerOfTwo(int n, int minimum);

protected:
    FftBase(int size, int transformLength);

    // The copy-and-transform of fft() into output, with the sign of this class.
    void runTransform(const Complex* input, int count, Complex* output, bool inverse);
    void listRange(char letter, const Complex* bins, int first, int count) const;

    FftKernel kernel_;

private:
    const int size_;
    std::vector<Complex> inverseBuffer_;
    std::vector<Complex> forwardBuffer_;

public:
    Complex* const inverseOutput;
    Complex* const forwardOutput;
};

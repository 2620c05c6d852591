#pragma once

#include "amp/circuit_filter_complex.h"
#include "amp/circuit_filter_real.h"

#include <cmath>
#include <complex>
#include <random>
#include <vector>

// Shared by the circuit-filter tests: filters whose taps a test sets directly, and a direct FIR
// model of the streamed partitioned convolution.
namespace circuit_test
{

using Complex = std::complex<double>;
constexpr int kLatency = 127;
constexpr int kBlock = 64;
constexpr int kPartitions = 32;

// Sets `impulse` to the given taps (at most 1024) with a flat window and gain 1.
template <class Form>
class TapFilter : public Form
{
public:
    TapFilter() : Form(1.0, 1e-18) {}
    void setTaps(const std::vector<double>& taps)
    {
        double* impulse = this->impulse_.writableData();
        for (int i = 0; i < Form::kIrLength; ++i)
            impulse[i] = i < int(taps.size()) ? taps[size_t(i)] : 0.0;
        this->setDecayRate(0.0, 44100);
    }
    void setBiquad(double b0, double b1, double b2, double a1, double a2, double invA0)
    {
        this->b0_ = b0;
        this->b1_ = b1;
        this->b2_ = b2;
        this->a1_ = a1;
        this->a2_ = a2;
        this->invA0_ = invA0;
    }
    using Form::setBilinearFirstOrder;
    using Form::setBilinearSecondOrder;
};

class ComplexForm : public CCircuitFilterComplex
{
protected:
    ComplexForm(double gain, double) : CCircuitFilterComplex(gain) {}
};

class RealForm : public CCircuitFilterReal
{
protected:
    RealForm(double gain, double floor) : CCircuitFilterReal(gain, floor) {}
};

using ComplexTapFilter = TapFilter<ComplexForm>;
using RealTapFilter = TapFilter<RealForm>;

// Output of the streamed convolution at sample n, from first principles: the output block read
// at n = 64(q+1) + r - 1 holds the linear convolution of input blocks q-1-p with partition p as it
// was loaded in the last block L <= q-1 with L = p (mod 32), plus the tail of block q-1's result.
// tapsAt(s) gives the taps in force while sample s was processed (loading is sample by sample).
template <class Sample, class TapsAt>
Sample streamedOutput(const std::vector<Sample>& x, long n, TapsAt tapsAt)
{
    const long m = n + 1;
    const long q = m / kBlock - 1;
    const long r = m % kBlock;
    auto in = [&](long index)
    {
        return index >= 0 && index < long(x.size()) ? x[size_t(index)] : Sample();
    };
    auto tap = [&](long block, long p, long j) -> double
    {
        const long loaded =
            block - 1 - (((block - 1 - p) % kPartitions + kPartitions) % kPartitions);
        if (loaded < 0)
            return 0.0;
        const auto& taps = tapsAt(loaded * kBlock + j);
        const size_t d = size_t(p * kBlock + j);
        return d < taps.size() ? taps[d] : 0.0;
    };
    Sample sum{};
    for (long p = 0; p < kPartitions; ++p)
    {
        for (long j = 0; j <= r; ++j)
            sum += tap(q, p, j) * in(kBlock * (q - 1 - p) + r - j);
        for (long j = r + 1; j < kBlock; ++j)
            sum += tap(q - 1, p, j) * in(kBlock * (q - 2 - p) + kBlock + r - j);
    }
    return sum;
}

inline std::vector<double> randomTaps(unsigned seed, int count = 1024)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> taps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        taps[size_t(i)] = dist(rng) * std::exp(-i / 200.0);
    return taps;
}

} // namespace circuit_test

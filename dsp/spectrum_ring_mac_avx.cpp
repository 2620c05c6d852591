// The quad kernels of the spectrum rings, compiled for AVX in this file only and run only where
// quadsSupported() says so. No fused multiply-add: each term is rounded as in the pair kernels.
#include "dsp/spectrum_ring_mac.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx")
#include "dsp/spectrum_ring_sums.h"
#pragma GCC pop_options

namespace spectrum_ring_mac
{
namespace
{

using Terms = SpectrumRingBase::Terms;
// Lane type of the many-bin sums below: four bins per step, one bin per lane.
typedef double Quad __attribute__((vector_size(32)));

struct ComplexQuads
{
    // Adds the terms of partitions p .. p+3 to four lanes. Each product, difference and sum is its
    // own rounded operation, so a term rounds as in the pair kernels.
    __attribute__((target("avx"))) static void add(const Terms& t, int p, __m256d& re, __m256d& im)
    {
        const __m256d xr = _mm256_loadu_pd(t.inputRe + p), xi = _mm256_loadu_pd(t.inputIm + p);
        const __m256d hr = _mm256_loadu_pd(t.filterRe + p), hi = _mm256_loadu_pd(t.filterIm + p);
        re = _mm256_add_pd(re, _mm256_sub_pd(_mm256_mul_pd(xr, hr), _mm256_mul_pd(xi, hi)));
        im = _mm256_add_pd(im, _mm256_add_pd(_mm256_mul_pd(xi, hr), _mm256_mul_pd(xr, hi)));
    }
};

struct PartwiseQuads
{
    __attribute__((target("avx"))) static void add(const Terms& t, int p, __m256d& re, __m256d& im)
    {
        re = _mm256_add_pd(
            re, _mm256_mul_pd(_mm256_loadu_pd(t.inputRe + p), _mm256_loadu_pd(t.filterRe + p)));
        im = _mm256_add_pd(
            im, _mm256_mul_pd(_mm256_loadu_pd(t.inputIm + p), _mm256_loadu_pd(t.filterIm + p)));
    }
};

// Lane-wise low half plus high half gives (l0+l2, l1+l3), then those two are added: the result is
// (l0+l2)+(l1+l3).
__attribute__((target("avx"))) inline double sumLanes(__m256d v)
{
    const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
    return _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
}

// Eight partial sums over partitions p mod 8, two quads of four lanes. With count 13, p 0..7 fill
// both quads, 8..11 join re0/im0, and 12 is added alone after the lanes are reduced.
template <class Quads, class Scalar>
__attribute__((target("avx"))) inline std::complex<double> dotQuads(const Terms& t, int count)
{
    __m256d re0 = _mm256_setzero_pd(), im0 = _mm256_setzero_pd();
    __m256d re1 = _mm256_setzero_pd(), im1 = _mm256_setzero_pd();
    int p = 0;
    for (; p + 8 <= count; p += 8)
    {
        Quads::add(t, p, re0, im0);
        Quads::add(t, p + 4, re1, im1);
    }
    // A last group of four goes into the first quad's lanes, as the many-bin sums put it into
    // partial sums 0..3.
    if (p + 4 <= count)
    {
        Quads::add(t, p, re0, im0);
        p += 4;
    }
    // re0+re1 pairs lanes j and j+4, so the reduction is ((s0+s4)+(s2+s6)) + ((s1+s5)+(s3+s7)),
    // the order of the many-bin sums.
    double sumRe = sumLanes(_mm256_add_pd(re0, re1));
    double sumIm = sumLanes(_mm256_add_pd(im0, im1));
    // The remaining zero to three partitions are added one by one to the reduced scalar sums.
    for (; p < count; ++p)
        Scalar::add(t, p, sumRe, sumIm);
    return {sumRe, sumIm};
}

} // namespace

__attribute__((target("avx"))) std::complex<double> complexDotQuads(const Terms& t, int count)
{
    return dotQuads<ComplexQuads, ComplexProduct>(t, count);
}

__attribute__((target("avx"))) std::complex<double> partwiseDotQuads(const Terms& t, int count)
{
    return dotQuads<PartwiseQuads, PartwiseProduct>(t, count);
}

__attribute__((target("avx"))) void complexSumsQuads(const SpectrumRingBase::Rows& rows, double* re,
                                                     double* im)
{
    // The shared sums template writes to an array of output rows; here its two rows are the real
    // and the imaginary sums.
    double* const out[] = {re, im};
    sums<ComplexTerm, Quad, 4>(rows, out);
}

__attribute__((target("avx"))) void mirroredSumsQuads(const SpectrumRingBase::Rows& rows,
                                                      double* const* out)
{
    sums<MirroredTerm, Quad, 4>(rows, out);
}

bool quadsSupported()
{
    // Fills the processor data that __builtin_cpu_supports reads, so the check holds even during
    // static initialisation.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx"); // also checks that the system saves the AVX state
}

} // namespace spectrum_ring_mac

#else

namespace spectrum_ring_mac
{

// Without x86 the quad kernels run the pair ones, and quadsSupported reports false.
std::complex<double> complexDotQuads(const SpectrumRingBase::Terms& t, int count)
{
    return complexDotPairs(t, count);
}

std::complex<double> partwiseDotQuads(const SpectrumRingBase::Terms& t, int count)
{
    return partwiseDotPairs(t, count);
}

void complexSumsQuads(const SpectrumRingBase::Rows& rows, double* re, double* im)
{
    complexSumsPairs(rows, re, im);
}

void mirroredSumsQuads(const SpectrumRingBase::Rows& rows, double* const* out)
{
    mirroredSumsPairs(rows, out);
}

bool quadsSupported()
{
    return false;
}

} // namespace spectrum_ring_mac

#endif

// The many-bin sums on eight bins per step, compiled for AVX-512 in this file only and run only
// where octsSupported() says so. Each lane does exactly what a lane of the quad kernel does (no
// fused multiply-add), so the sums are the same bits; the wider step halves the instructions.
#include "dsp/spectrum_ring_mac.h"

#if defined(__x86_64__)

#pragma GCC push_options
#pragma GCC target("avx512f")
#include "dsp/spectrum_ring_sums.h"
#pragma GCC pop_options

namespace spectrum_ring_mac
{

typedef double Oct __attribute__((vector_size(64)));

__attribute__((target("avx512f"))) void complexSumsOcts(const SpectrumRingBase::Rows& rows,
                                                        double* re, double* im)
{
    double* const out[] = {re, im};
    sums<ComplexTerm, Oct, 8>(rows, out);
}

__attribute__((target("avx512f"))) void mirroredSumsOcts(const SpectrumRingBase::Rows& rows,
                                                         double* const* out)
{
    sums<MirroredTerm, Oct, 8>(rows, out);
}

bool octsSupported()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f"); // also checks that the system saves the state
}

} // namespace spectrum_ring_mac

#else

namespace spectrum_ring_mac
{

void complexSumsOcts(const SpectrumRingBase::Rows& rows, double* re, double* im)
{
    complexSumsQuads(rows, re, im);
}

void mirroredSumsOcts(const SpectrumRingBase::Rows& rows, double* const* out)
{
    mirroredSumsQuads(rows, out);
}

bool octsSupported()
{
    return false;
}

} // namespace spectrum_ring_mac

#endif

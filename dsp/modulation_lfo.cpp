/*
 * Builds the waveform tables a modulation LFO reads and steps its phases through them. The
 * constructor fills sine, saw, triangle and square tables plus band-limited saw, triangle and
 * square summed from a few harmonics and normalised, all tableSize long. reset starts the main
 * phase at 0 and the quadrature phase a quarter table ahead, and sets increment, the table entries
 * advanced per sample. Each sample reads the table at one phase, advances both phases and wraps
 * them into the table. stepRun does this for one LFO over a run; stepPairRun does it for two at
 * once in SSE2 lanes, interleaving their values.
 */
#include "dsp/modulation_lfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include "dsp/sse2_lanes.h"
#endif

namespace
{

void normalise(std::vector<double>& table)
{
    // Divides by the largest entry, not the largest magnitude, so the positive peak reads exactly
    // 1.
    const double peak = *std::max_element(table.begin(), table.end());
    for (double& value : table)
        value /= peak;
}

} // namespace

// The invert argument is not used; every table takes tableSize, which is at least kMinTableSize.
CModulationLfo::CModulationLfo(int size, int rate, double rate_hz, bool /*invert*/, int waveform_,
                               int bandLimited_, int unipolar_)
    : tableSize(std::max(size, kMinTableSize))
    , sineTable(tableSize)
    , sawTable(tableSize)
    , triangleTable(tableSize)
    , squareTable(tableSize)
    , bandLimitedSawTable(tableSize)
    , bandLimitedTriangleTable(tableSize)
    , bandLimitedSquareTable(tableSize)
    , sampleRate(rate)
    , rateHz(rate_hz)
    , waveform(waveform_)
    , bandLimited(bandLimited_)
    , unipolar(unipolar_)
{
    const int n = tableSize;
    for (int i = 0; i < n; ++i)
    {
        const double x = 2.0 * pi * i / n;
        sineTable[i] = std::sin(x);
        // Saw, e.g. n = 8: 0, 0.25, 0.5, 0.75 over the first half, then -0.75, -0.5, -0.25, 0, one
        // rising ramp with its jump at mid-table.
        sawTable[i] = (i < n / 2) ? static_cast<double>(i) / (n / 2)
                                  : static_cast<double>(i - n / 2 + 1) / (n / 2) - 1.0;
        // Triangle, n = 8: 0, 0.5, 1, 0.5, 0, -0.5, -1, -0.5, starting at zero like the sine.
        if (i < n / 4)
            triangleTable[i] = static_cast<double>(i) / (n / 4);
        else if (i < 3 * n / 4)
            triangleTable[i] = 1.0 - static_cast<double>(i - n / 4) / (n / 4);
        else
            triangleTable[i] = static_cast<double>(i - 3 * n / 4) / (n / 4) - 1.0;
        squareTable[i] = (i < n / 2) ? 1.0 : -1.0;
        // The first six harmonics of a sawtooth with alternating signs; below, the first four odd
        // harmonics of a triangle (1/k squared, alternating) and of a square (1/k).
        bandLimitedSawTable[i] = std::sin(x) - std::sin(2 * x) / 2 + std::sin(3 * x) / 3 -
                                 std::sin(4 * x) / 4 + std::sin(5 * x) / 5 - std::sin(6 * x) / 6;
        bandLimitedTriangleTable[i] =
            std::sin(x) - std::sin(3 * x) / 9 + std::sin(5 * x) / 25 - std::sin(7 * x) / 49;
        bandLimitedSquareTable[i] =
            std::sin(x) + std::sin(3 * x) / 3 + std::sin(5 * x) / 5 + std::sin(7 * x) / 7;
    }
    normalise(bandLimitedSawTable);
    normalise(bandLimitedTriangleTable);
    normalise(bandLimitedSquareTable);
    reset();
}

void CModulationLfo::updateIncrement()
{
    // A rate of 0 or less gives 0, so the phase holds still.
    increment = sampleRate > 0 ? tableSize * rateHz / sampleRate : 0.0;
}

void CModulationLfo::reset()
{
    restart();
    updateIncrement();
}

void CModulationLfo::restart()
{
    phase = 0.0;
    // A quarter table ahead, i.e. 90 degrees; integer division, so 1022 entries give 255.
    quadraturePhase = tableSize / 4;
}

// Folds a position more than one table length outside back in; NaN restarts at 0.
double CModulationLfo::fold(double position, int size)
{
    // E.g. size 8: 19 folds to 3 and -2.5 to 5.5. NaN fails both comparisons, as does a tiny
    // negative that rounds up to 8 after the add, and both give 0.
    const double n = size;
    position = std::fmod(position, n);
    if (position < 0.0)
        position += n;
    return (position >= 0.0 && position < n) ? position : 0.0;
}

void CModulationLfo::rebuild(int newSampleRate, double newRateHz, int newWaveform,
                             int newBandLimited, int newUnipolar)
{
    sampleRate = newSampleRate;
    rateHz = newRateHz;
    // rebuild always clears invert and restarts both phases, whatever they were.
    invert = false;
    waveform = newWaveform;
    bandLimited = newBandLimited;
    unipolar = newUnipolar;
    reset();
}

// The settings cannot change within a run, so they are read once; the phases stay in registers.
void CModulationLfo::stepRun(bool quadrature, double* values, int n)
{
    // selectTable is called once per run, so the table in use stays fixed for the whole run.
    const double* table = selectTable();
    const int size = tableSize;
    const double step = increment;
    const bool inverted = invert;
    const bool toUnipolar = unipolar == 1;
    double main = phase;
    double ahead = quadraturePhase;
    for (int i = 0; i < n; ++i)
    {
        // The value comes from the phase before the step; both phases advance every sample
        // whichever is read, so they stay a quarter table apart when quadrature switches.
        const double value = readTable(table, size, quadrature ? ahead : main);
        main = wrapPosition(main + step, size);
        ahead = wrapPosition(ahead + step, size);
        values[i] = shapeValue(value, inverted, toUnipolar);
    }
    // Stored back so the next run continues where this one stopped.
    phase = main;
    quadraturePhase = ahead;
}

#if defined(__SSE2__)
namespace
{

using sse2_lanes::select;

// True when both lanes lie inside the table, where wrapPosition leaves them as they are.
inline bool bothInside(__m128d position, __m128d size)
{
    // wrapPosition leaves such lanes as they are, so skipping its call changes nothing.
    const __m128d inside =
        _mm_and_pd(_mm_cmpge_pd(position, _mm_setzero_pd()), _mm_cmplt_pd(position, size));
    return _mm_movemask_pd(inside) == 3;
}

} // namespace

// Both LFOs' phases in one register, lane 0 a's, lane 1 b's; every lane does step()'s arithmetic.
void CModulationLfo::stepPairRun(CModulationLfo& a, bool aQuadrature, CModulationLfo& b,
                                 bool bQuadrature, double* values, int n)
{
    // Lane 0 holds a throughout and lane 1 b: _mm_set_pd takes the high lane first.
    const double* tableA = a.selectTable();
    const double* tableB = b.selectTable();
    const int sizeA = a.tableSize;
    const int sizeB = b.tableSize;
    const __m128d size = _mm_set_pd(sizeB, sizeA);
    const __m128d step = _mm_set_pd(b.increment, a.increment);
    // Per-lane masks: all ones where a lane reads its quadrature phase or maps to unipolar, the
    // sign bit (INT64_MIN) where it inverts.
    const __m128d ahead =
        _mm_castsi128_pd(_mm_set_epi64x(bQuadrature ? -1 : 0, aQuadrature ? -1 : 0));
    const __m128d sign =
        _mm_castsi128_pd(_mm_set_epi64x(b.invert ? INT64_MIN : 0, a.invert ? INT64_MIN : 0));
    const __m128d unipolar =
        _mm_castsi128_pd(_mm_set_epi64x(b.unipolar == 1 ? -1 : 0, a.unipolar == 1 ? -1 : 0));
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d half = _mm_set1_pd(0.5);
    // The wrap, rare at audio rates, branches on the lanes: the phases' chain stays one add long.
    const auto wrapLanes = [sizeA, sizeB](__m128d position)
    {
        double lanes[2];
        _mm_storeu_pd(lanes, position);
        return _mm_set_pd(wrapPosition(lanes[1], sizeB), wrapPosition(lanes[0], sizeA));
    };
    __m128d phase = _mm_set_pd(b.phase, a.phase);
    __m128d quadrature = _mm_set_pd(b.quadraturePhase, a.quadraturePhase);
    for (int i = 0; i < n; ++i)
    {
        const __m128d position = select(ahead, quadrature, phase);
        // Positions lie within the table, so truncation is the floor and k an index; its two ints
        // sit in the low 32-bit lanes, and the shuffle brings b's down.
        const __m128i k = _mm_cvttpd_epi32(position);
        const __m128d f = _mm_sub_pd(position, _mm_cvtepi32_pd(k));
        const int kA = _mm_cvtsi128_si32(k);
        const int kB = _mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1));
        // The neighbour wraps to entry 0 past the end, e.g. size 8 at 7.25 gives 0.25 * table[0] +
        // 0.75 * table[7].
        const int nextA = (kA + 1 > sizeA - 1) ? 0 : kA + 1;
        const int nextB = (kB + 1 > sizeB - 1) ? 0 : kB + 1;
        const __m128d upper = _mm_set_pd(tableB[nextB], tableA[nextA]);
        const __m128d lower = _mm_set_pd(tableB[kB], tableA[kA]);
        __m128d value = _mm_add_pd(_mm_mul_pd(f, upper), _mm_mul_pd(_mm_sub_pd(one, f), lower));
        phase = _mm_add_pd(phase, step);
        quadrature = _mm_add_pd(quadrature, step);
        // As in stepRun, the read above used the phase from before this step.
        if (!bothInside(phase, size))
            phase = wrapLanes(phase);
        if (!bothInside(quadrature, size))
            quadrature = wrapLanes(quadrature);
        // XOR with the sign bit negates inverted lanes; unipolar lanes then map -1..1 to 0..1,
        // e.g. -0.5 to 0.25.
        value = _mm_xor_pd(value, sign);
        value = select(unipolar, _mm_mul_pd(_mm_add_pd(value, one), half), value);
        // Interleaved a, b per sample, the order CModulatedDelay::processPairRun reads them in.
        _mm_storeu_pd(values + 2 * i, value);
    }
    // Lane 0 goes back to a and the high lane to b, so each LFO continues on its own.
    a.phase = _mm_cvtsd_f64(phase);
    b.phase = _mm_cvtsd_f64(_mm_unpackhi_pd(phase, phase));
    a.quadraturePhase = _mm_cvtsd_f64(quadrature);
    b.quadraturePhase = _mm_cvtsd_f64(_mm_unpackhi_pd(quadrature, quadrature));
}
#else
void CModulationLfo::stepPairRun(CModulationLfo& a, bool aQuadrature, CModulationLfo& b,
                                 bool bQuadrature, double* values, int n)
{
    // Without SSE2, each LFO's own step() in turn, giving the same interleaving.
    for (int i = 0; i < n; ++i)
    {
        values[2 * i] = a.step(aQuadrature);
        values[2 * i + 1] = b.step(bQuadrature);
    }
}
#endif

/*
 * Turns an analog network's transfer function into the two forms the circuit classes run.
 * evalCubic and evalQuartic evaluate H at one design bin's angular frequency. setBins writes that
 * value, scaled, into designBins_ together with its conjugate mirror. The form's buildImpulse then
 * inverse transforms the bins into `impulse`, and updateImpulse weights `impulse` by the decay
 * window and irGain into `ir`. The bilinear setters fill the biquad coefficients on their own, and
 * designBandType runs the whole sequence for the band circuits.
 */
#include "amp/circuit_filter_core.h"

#include "amp/circuit_filter_complex.h"
#include "amp/circuit_filter_prototypes.h"
#include "amp/circuit_filter_real.h"

#include <algorithm>
#include <cmath>

namespace
{

using Complex = std::complex<double>;

// numerator(jw) / denominator(jw) with the numerator turned by exp(j*phase).
Complex turnedRatio(Complex numerator, Complex denominator, double phase)
{
    // The numerator is multiplied by a unit phasor, so only the phase of the ratio changes; a
    // phase of 0 gives the plain ratio.
    return numerator * Complex(std::cos(phase), std::sin(phase)) / denominator;
}

// c3 s^3 + c2 s^2 + c1 s + c0 at s = jw, by real arithmetic.
Complex cubicAt(double w, double c3, double c2, double c1, double c0)
{
    // With s = jw, s^2 = -w^2 and s^3 = -j w^3, so even terms form the real part and odd terms the
    // imaginary part. For example, w = 2 with every c = 1 gives (1 - 4) + j(2 - 8) = -3 - 6j.
    const double w2 = w * w;
    return {c0 - c2 * w2, c1 * w - c3 * (w2 * w)};
}

// c4 s^4 + c3 s^3 + c2 s^2 + c1 s + c0 at s = jw.
Complex quarticAt(double w, double c4, double c3, double c2, double c1, double c0)
{
    const double w2 = w * w;
    // s^4 = w^4 is real and positive, so it joins c0 and -c2 w^2 in the real part.
    return {c4 * (w2 * w2) - c2 * w2 + c0, c1 * w - c3 * (w2 * w)};
}

} // namespace

CCircuitFilterCore::CCircuitFilterCore(double resetOutputGain)
    : ir_(size_t(kIrLength), 0.0)
    , irWindow_(size_t(kIrLength), 0.0)
    , designBins_(size_t(kIrLength))
    , impulse_(kIrLength)
    , outputGain_(resetOutputGain)
    , resetOutputGain_(resetOutputGain)
{
}

double CCircuitFilterCore::binOmega(int k, int sampleRate) const
{
    // sampleRate*0.5/(N*0.5) is the bin spacing in Hz. At 48000 Hz that is 23.4375 Hz, which puts
    // bin 1 at about 147.26 rad/s.
    return sampleRate * 0.5 / (kIrLength * 0.5) * kTwoPi * k;
}

CCircuitFilterCore::Complex CCircuitFilterCore::evalCubic(int k, double p0, double p1, double p2,
                                                          double p3, double p4, double p5,
                                                          double p6, double p7,
                                                          int sampleRate) const
{
    const double w = binOmega(k, sampleRate);
    return cubicAt(w, p0, p1, p2, p3) / cubicAt(w, p4, p5, p6, p7);
}

CCircuitFilterCore::Complex CCircuitFilterCore::evalCubic(int k, double p0, double p1, double p2,
                                                          double p3, double p4, double p5,
                                                          double p6, double p7, int sampleRate,
                                                          double phase) const
{
    const double w = binOmega(k, sampleRate);
    return turnedRatio(cubicAt(w, p0, p1, p2, p3), cubicAt(w, p4, p5, p6, p7), phase);
}

CCircuitFilterCore::Complex CCircuitFilterCore::evalQuartic(int k, double p0, double p1, double p2,
                                                            double p3, double p4, double p5,
                                                            double p6, double p7, double p8,
                                                            double p9, int sampleRate) const
{
    const double w = binOmega(k, sampleRate);
    return quarticAt(w, p0, p1, p2, p3, p4) / quarticAt(w, p5, p6, p7, p8, p9);
}

CCircuitFilterCore::Complex CCircuitFilterCore::evalQuartic(int k, double p0, double p1, double p2,
                                                            double p3, double p4, double p5,
                                                            double p6, double p7, double p8,
                                                            double p9, int sampleRate,
                                                            double phase) const
{
    const double w = binOmega(k, sampleRate);
    return turnedRatio(quarticAt(w, p0, p1, p2, p3, p4), quarticAt(w, p5, p6, p7, p8, p9), phase);
}

template <class Eval>
void CCircuitFilterCore::setBins(int k, int N, Eval eval)
{
    // An out-of-range k or a different N writes nothing, so earlier bins stay as they were.
    if (N != kIrLength || k < 0 || k >= N / 2)
        return;
    if (k != 0)
    {
        // Bin N-k takes the conjugate so that the full spectrum is Hermitian. For example, with N
        // = 2048, bin 5 pairs with bin 2043.
        designBins_[size_t(k)] = eval(k) * kBinScale;
        designBins_[size_t(N - k)] = std::conj(designBins_[size_t(k)]);
        return;
    }
    // Bins 0 and N/2 have no partner. Bin 0 keeps only Re H(0), and bin N/2 only the imaginary
    // part of H at bin N/2; packEdgeBins later merges the two.
    designBins_[0] = Complex(eval(0).real() * kBinScale, 0.0);
    designBins_[size_t(N / 2)] = Complex(eval(N / 2).imag() * kBinScale, 0.0);
}

void CCircuitFilterCore::setBinsCubic(int k, double p0, double p1, double p2, double p3, double p4,
                                      double p5, double p6, double p7, int N, int sampleRate)
{
    setBins(k, N,
            [&](int bin) { return evalCubic(bin, p0, p1, p2, p3, p4, p5, p6, p7, sampleRate); });
}

void CCircuitFilterCore::setBinsCubic(int k, double p0, double p1, double p2, double p3, double p4,
                                      double p5, double p6, double p7, int N, int sampleRate,
                                      double phase)
{
    setBins(k, N,
            [&](int bin)
            { return evalCubic(bin, p0, p1, p2, p3, p4, p5, p6, p7, sampleRate, phase); });
}

void CCircuitFilterCore::setBinsQuartic(int k, double p0, double p1, double p2, double p3,
                                        double p4, double p5, double p6, double p7, double p8,
                                        double p9, int N, int sampleRate)
{
    setBins(k, N,
            [&](int bin)
            { return evalQuartic(bin, p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, sampleRate); });
}

void CCircuitFilterCore::setBinsQuartic(int k, double p0, double p1, double p2, double p3,
                                        double p4, double p5, double p6, double p7, double p8,
                                        double p9, int N, int sampleRate, double phase)
{
    setBins(k, N,
            [&](int bin) {
                return evalQuartic(bin, p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, sampleRate, phase);
            });
}

void CCircuitFilterCore::updateImpulse()
{
    // Cached partition spectra describe the old `ir`, so the cache is dropped before any tap
    // changes.
    irCache_.invalidate();
    const double* impulse = impulse_.data();
    for (int i = kIrStart; i < kIrEnd; ++i)
    {
        // Only taps in [kIrStart, kIrEnd) are rewritten. A zeroed window, as left by clearDesign,
        // makes every tap 0 and silences the convolution.
        const double tap = irWindow_[size_t(i)] * irGain * impulse[i];
        // Also catches NaN; an infinite tap would poison the whole convolution.
        const bool keep = std::fabs(tap) >= kTapFloor && std::isfinite(tap);
        ir_[size_t(i)] = keep ? tap : 0.0;
    }
}

bool CCircuitFilterCore::setDecayRate(double rate, int sampleRate)
{
    // Because the test is !(rate >= 0.0), a NaN rate is refused too. A refusal leaves both the
    // window and `ir` untouched.
    if (!(rate >= 0.0) || !std::isfinite(rate) || sampleRate <= 0)
        return false;
    for (int i = kIrStart; i < kIrEnd; ++i)
        irWindow_[size_t(i)] = std::exp(-(i * rate) / sampleRate);
    updateImpulse();
    return true;
}

bool CCircuitFilterCore::setImpulseGain(double gain)
{
    if (!std::isfinite(gain))
        return false;
    irGain = gain;
    updateImpulse();
    return true;
}

void CCircuitFilterCore::setBilinearFirstOrder(double num1, double num0, double den1, double den0,
                                               int sampleRate)
{
    // Substituting s = P(1 - z^-1)/(1 + z^-1) and multiplying through by (1 + z^-1) turns num1 s +
    // num0 into (num1 P + num0) + (num0 - num1 P) z^-1.
    const double P = 2.0 * sampleRate;
    b0_ = num1 * P + num0;
    b1_ = num0 - num1 * P;
    b2_ = 0.0;
    a0_ = den1 * P + den0;
    a1_ = den0 - den1 * P;
    a2_ = 0.0;
    invA0_ = 1.0 / a0_;
}

void CCircuitFilterCore::setBilinearSecondOrder(double num2, double num1, double num0, double den2,
                                                double den1, double den0, int sampleRate)
{
    const double P = 2.0 * sampleRate;
    const double P2 = P * P;
    // This is the same substitution times (1 + z^-1)^2. For example, num2 = 1 with num1 = num0 = 0
    // gives b = P^2, -2P^2, P^2.
    b0_ = num2 * P2 + num1 * P + num0;
    b1_ = 2.0 * num0 - 2.0 * num2 * P2;
    b2_ = num2 * P2 - num1 * P + num0;
    a0_ = den2 * P2 + den1 * P + den0;
    a1_ = 2.0 * den0 - 2.0 * den2 * P2;
    a2_ = den2 * P2 - den1 * P + den0;
    invA0_ = 1.0 / a0_;
}

void CCircuitFilterCore::setSilentCoefficients()
{
    // With a zero numerator, a0 = 1 and no feedback, every biquadStep returns 0 while the
    // histories still shift.
    b0_ = b1_ = b2_ = 0.0;
    a0_ = 1.0;
    a1_ = a2_ = 0.0;
    invA0_ = 1.0;
}

void CCircuitFilterCore::clearDesign()
{
    // `ir` keeps its taps until the next updateImpulse; after that it is all zero until
    // setDecayRate refills the window.
    std::fill(irWindow_.begin(), irWindow_.end(), 0.0);
    std::fill(designBins_.begin(), designBins_.end(), Complex());
    setSilentCoefficients();
    outputGain_ = resetOutputGain_;
}

void CCircuitFilterCore::packEdgeBins()
{
    const size_t half = size_t(kIrLength / 2);
    // For example, bin 0 = (a, 0) and bin N/2 = (b, 0) both become (a, b) before buildImpulse's
    // inverse transform.
    designBins_[0].imag(designBins_[half].real());
    designBins_[half] = designBins_[0];
}

template <class Form>
void CCircuitFilterCore::designBandType(Form& form, int type, int sampleRate)
{
    // Codes outside the prototype table keep the previous `impulse`. updateImpulse still runs, so
    // the current window and gain take effect.
    if (type >= 0 && type < circuit_prototypes::kBandTypeCount)
    {
        const circuit_prototypes::Cubic& c = circuit_prototypes::kBandTypes[type];
        for (int k = 0; k < kIrLength / 2; ++k)
            setBinsCubic(k, c.p0, c.p1, c.p2, c.p3, c.p4, c.p5, c.p6, c.p7, kIrLength, sampleRate);
        form.buildImpulse(kIrLength, 1.75);
    }
    updateImpulse();
    // Type 0 is H(s) = 0.00094 s / (0.004794 s + 1). At 48000 Hz, P = 96000 gives b0 = 90.24, b1 =
    // -90.24, a0 = 461.224 and a1 = -459.224.
    if (type == 0)
        setBilinearFirstOrder(0.00094, 0.0, 0.004794, 1.0, sampleRate);
    else
        setSilentCoefficients();
}

// The template is defined only in this file, so both forms are instantiated here for the band
// filters to link against.
template void CCircuitFilterCore::designBandType(CCircuitFilterComplex&, int, int);
template void CCircuitFilterCore::designBandType(CCircuitFilterReal&, int, int);

#pragma once

#include "dsp/sample_guards.h"

#include <cmath>
#include <complex>

// Stereo DC blocker (left in the real part, right in the imaginary part), one-pole, one-zero
// per side: H(z) = (1 - z^-1) / (1 - R z^-1), R = 1 - 2 pi fc / fs with pi to double precision.
class CDCBlockerStereo
{
public:
    using Stereo = std::complex<double>;

    static constexpr double kTwoPi = 6.283185307179586;
    // Results below this level (and not-a-number results) become exactly 0, so a decaying tail
    // never reaches the subnormal range; 1e-30 is 600 dB below full scale.
    static constexpr double kGuardLevel = 1e-30;

    // 5 Hz at 44100 Hz.
    CDCBlockerStereo() { setDefaults(); }
    CDCBlockerStereo(double cutoffHz, double sampleRate) { reset(cutoffHz, sampleRate); }

    // 5 Hz at 44100 Hz, state cleared.
    void setDefaults() { reset(5.0, 44100.0); }
    // New corner, state cleared.
    void reset(double cutoffHz, double sampleRate);
    // New corner, state kept.
    void design(double cutoffHz, double sampleRate);

    void process(const Stereo& input)
    {
        // Non-finite input enters as silence.
        const Stereo x(sample_guards::admitFinite(input.real()),
                       sample_guards::admitFinite(input.imag()));
        double left = pole_ * lastOutput_.real() + x.real() - lastInput_.real();
        double right = pole_ * lastOutput_.imag() + x.imag() - lastInput_.imag();
        if (!(std::fabs(left) >= kGuardLevel))
            left = 0.0;
        if (!(std::fabs(right) >= kGuardLevel))
            right = 0.0;
        lastInput_ = x;
        lastOutput_ = Stereo(left, right);
    }

    const Stereo& getOutput() const { return lastOutput_; }

private:
    double pole_ = 1.0; // R = 1 - 2 pi fc / fs
    Stereo lastInput_{};
    Stereo lastOutput_{};
};

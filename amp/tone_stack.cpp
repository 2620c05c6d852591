/*
 * Designs the stereo tone stack from a type row. The row's circuit is sampled into the design
 * bins, turned into the impulse and published, and the biquad is then set up or silenced according
 * to the row's path. process picks its path from runsBiquad_.
 */
#include "amp/tone_stack.h"

#include "amp/tone_stack_types.h"

namespace ts = tone_stack_types;

CToneStack::CToneStack(double treble, double mids, double bass, int sampleRate)
    : CCircuitFilterComplex(1.0)
{
    // Type 0 at slope shift 1 is a convolution type, so a new stack starts on the impulse path.
    design(0, treble, mids, bass, 1.0, sampleRate);
}

void CToneStack::design(int type, double treble, double mids, double bass, double slopeShift,
                        int sampleRate)
{
    type_ = type;
    const ts::TypeInfo* info = ts::findType(type);
    runsBiquad_ = info != nullptr && info->path != ts::Path::Convolution;
    // An unknown code leaves runsBiquad_ false, so process stays on the convolution path with the
    // previous impulse.
    if (info == nullptr)
    {
        updateImpulse();
        setSilentCoefficients();
        return;
    }
    const ts::Circuit c = info->circuit(ts::makeControls(treble, mids, bass, slopeShift));
    const double* p = c.p;
    // Each k below kIrLength / 2 gets its bins from the circuit. Fourth-order rows pass all ten
    // slots; third-order rows pass the first eight.
    for (int k = 0; k < kIrLength / 2; ++k)
    {
        if (info->order == ts::Order::Fourth)
            setBinsQuartic(k, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], kIrLength,
                           sampleRate);
        else
            setBinsCubic(k, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], kIrLength, sampleRate);
    }
    buildImpulse(kIrLength, info->scale);
    updateImpulse();
    switch (info->path)
    {
        case ts::Path::Convolution:
            setSilentCoefficients();
            break;
        case ts::Path::Biquad:
            outputGain_ = info->outputGain;
            // The biquad drops slots 0 and 4, and the circuit of every biquad row leaves them at
            // 0.
            setBilinearSecondOrder(p[1], p[2], p[3], p[5], p[6], p[7], sampleRate);
            break;
        case ts::Path::FirstOrderBiquad: // the second-order map would add a pole on z = -1
            outputGain_ = info->outputGain;
            setBilinearFirstOrder(p[2], p[3], p[6], p[7], sampleRate);
            break;
    }
}

void CToneStack::setType(int type, double treble, double mids, double bass, double slopeShift,
                         int sampleRate)
{
    // Same as design, which stores the type again.
    type_ = type;
    design(type, treble, mids, bass, slopeShift, sampleRate);
}

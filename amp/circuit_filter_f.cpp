#include "amp/circuit_filter_f.h"

#include "amp/circuit_filter_prototypes.h"

#include <stdexcept>

CCircuitFilterF::CCircuitFilterF(int sampleRate) : CCircuitFilterReal(kOutputGain, kIirFloor)
{
    if (!design(0, sampleRate))
        throw std::invalid_argument("circuit filter F: sample rate must be positive");
}

bool CCircuitFilterF::design(int type, int sampleRate)
{
    if (sampleRate <= 0)
        return false;
    type_ = type;
    if (type >= 0 && type < circuit_prototypes::kBandTypeCount)
    {
        const circuit_prototypes::Cubic& c = circuit_prototypes::kBandTypes[type];
        for (int k = 0; k < kIrLength / 2; ++k)
            setBinsCubic(k, c.p0, c.p1, c.p2, c.p3, c.p4, c.p5, c.p6, c.p7, kIrLength, sampleRate);
        buildImpulse(kIrLength, 1.75);
    }
    updateImpulse();
    if (type == 0)
        setBilinearFirstOrder(0.00094, 0.0, 0.004794, 1.0, sampleRate);
    else
        setSilentCoefficients();
    return true;
}

void CCircuitFilterF::process(double x)
{
    if (type_ != 0)
        processConvolution(x);
    else
        processIIR(x);
}

double CCircuitFilterF::getOutput() const
{
    return type_ != 0 ? getConvolutionOutput() : getIIROutput();
}

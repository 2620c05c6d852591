#include "amp/circuit_filter_f.h"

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
    designBandType<CCircuitFilterReal>(*this, type, sampleRate);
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

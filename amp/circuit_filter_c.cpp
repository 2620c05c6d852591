#include "amp/circuit_filter_c.h"

#include <stdexcept>

CCircuitFilterC::CCircuitFilterC(int sampleRate) : CCircuitFilterComplex(kOutputGain)
{
    if (!design(0, sampleRate))
        throw std::invalid_argument("circuit filter C: sample rate must be positive");
}

bool CCircuitFilterC::design(int type, int sampleRate)
{
    if (sampleRate <= 0)
        return false;
    type_ = type;
    designBandType<CCircuitFilterComplex>(*this, type, sampleRate);
    return true;
}

void CCircuitFilterC::process(Complex x)
{
    if (type_ != 0)
        processConvolution(x);
    else
        processIIR(x);
}

CCircuitFilterC::Complex CCircuitFilterC::getOutput() const
{
    return type_ != 0 ? getConvolutionOutput() : getIIROutput();
}

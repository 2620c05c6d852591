// The band circuit filters C (stereo) and F (mono) over their form of the circuit-filter core:
// three fixed RC networks, a first-order high-pass (type 0) and two third-order band-passes
// (types 1 and 2). Every design prepares both paths; process/getOutput run the biquad for type 0
// and the convolution for any other type.
#pragma once

#include <utility>

template <class Form>
class CBandCircuitFilter : public Form
{
public:
    using Sample = decltype(std::declval<const Form&>().getIIROutput());

    // Stores the type and designs it: types 0-2 replace `impulse`; other codes keep it and give
    // the silent biquad. Refuses (false, no change) a sampleRate <= 0.
    bool design(int type, int sampleRate)
    {
        if (sampleRate <= 0)
            return false;
        type_ = type;
        this->designBandType(static_cast<Form&>(*this), type, sampleRate);
        return true;
    }
    bool setType(int type, int sampleRate) { return design(type, sampleRate); }

    void process(Sample x)
    {
        if (type_ != 0)
            this->processConvolution(x);
        else
            this->processIIR(x);
    }
    Sample getOutput() const
    {
        return type_ != 0 ? this->getConvolutionOutput() : this->getIIROutput();
    }
    int getType() const { return type_; }

protected:
    using Form::Form;
    ~CBandCircuitFilter() = default;

private:
    int type_ = 0;
};

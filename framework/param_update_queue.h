#pragma once

#include <cstdint>

// Source of sample-accurate values for one control, implemented by the host wrapper. The
// wrapper owns and deletes its objects, so the interface has no public destructor.
class IParamUpdateQueue
{
public:
    virtual int32_t getParameterID() = 0;
    // Moves the read position to sampleOffset; true when *value was written.
    virtual bool getValueAtOffset(int32_t sampleOffset, int32_t unused, double* value) = 0;
    // The value at the read position, then advances by one sample; true when *value was written.
    virtual bool getNextValue(double* value) = 0;

protected:
    ~IParamUpdateQueue() = default;
};

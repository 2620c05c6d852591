/*
 * Runs one-pole smoothing for float and double targets. Each step computes coefA · state + coefB ·
 * target and flushes subnormal results to zero. It reports movement only while the new state
 * differs from the last output it gave; once the state stops moving, the exact target is written,
 * so the glide ends on it.
 */
#include "framework/parameter_smoother.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{

template <typename T>
bool sameBits(T a, T b)
{
    // Compares bit patterns, so +0 and -0 differ and a NaN matches an identical NaN.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

} // namespace

float CParameterSmoother::nextState(float target) const
{
    const float state = target * floatCoefB + floatCoefA * floatState;
    // A decay towards 0 would otherwise crawl through subnormals.
    return std::fabs(state) < FLT_MIN ? 0.0f : state;
}

double CParameterSmoother::nextState(double target) const
{
    const double state = doubleCoefA * doubleState + target * doubleCoefB;
    return std::fabs(state) < DBL_MIN ? 0.0 : state;
}

bool CParameterSmoother::process(float target, float* output)
{
    floatState = nextState(target);
    // islessgreater is a quiet comparison that is false when either side is NaN, so a NaN state
    // reports no movement.
    if (std::islessgreater(floatState, floatLastOutput))
    {
        floatLastOutput = floatState;
        *output = floatState;
        return true;
    }
    *output = target;
    return false;
}

bool CParameterSmoother::process(double target, double* output)
{
    doubleState = nextState(target);
    if (std::islessgreater(doubleState, doubleLastOutput))
    {
        doubleLastOutput = doubleState;
        *output = doubleState;
        return true;
    }
    *output = target;
    return false;
}

bool CParameterSmoother::isSettled(float target, float output) const
{
    return sameBits(nextState(target), floatState) &&
           !std::islessgreater(floatState, floatLastOutput) && sameBits(output, target);
}

bool CParameterSmoother::isSettled(double target, double output) const
{
    return sameBits(nextState(target), doubleState) &&
           !std::islessgreater(doubleState, doubleLastOutput) && sameBits(output, target);
}

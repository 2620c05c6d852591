#include "framework/parameter_smoother.h"

#include <cfloat>
#include <cmath>

bool CParameterSmoother::process(float target, float* output)
{
    floatState = target * floatCoefB + floatCoefA * floatState;
    // A decay towards 0 would otherwise crawl through subnormals.
    if (std::fabs(floatState) < FLT_MIN)
        floatState = 0.0f;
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
    doubleState = doubleCoefA * doubleState + target * doubleCoefB;
    if (std::fabs(doubleState) < DBL_MIN)
        doubleState = 0.0;
    if (std::islessgreater(doubleState, doubleLastOutput))
    {
        doubleLastOutput = doubleState;
        *output = doubleState;
        return true;
    }
    *output = target;
    return false;
}

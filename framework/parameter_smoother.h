#pragma once

// One-pole smoother held by every control record: a float half for float variables and the
// joystick axes, a double half for double variables. Coefficients are set by
// CPlugIn::prepareForProcessing; one step runs per frame.
struct CParameterSmoother
{
    float floatCoefA = 0.0f;
    float floatCoefB = 0.0f;
    float floatState = 0.0f;
    float floatLastOutput = 0.0f;
    double doubleCoefA = 0.0;
    double doubleCoefB = 0.0;
    double doubleState = 0.0;
    double doubleLastOutput = 0.0;

    // One step towards target. True and *output = the new state while the state moves; once it
    // stops moving in its precision, *output = target exactly and the result is false.
    bool process(float target, float* output);
    bool process(double target, double* output);

    // True when a step towards target would change nothing: the state is already where the step
    // leaves it, the step would report no movement and `output` already holds target exactly.
    bool isSettled(float target, float output) const;
    bool isSettled(double target, double output) const;

private:
    float nextState(float target) const;
    double nextState(double target) const;
};

#pragma once

#include <cstdint>

#include "framework/joystick_program.h"

// Plays a joystick program: walks its steps, interpolating A, B, C, D, AC and BD linearly over
// each step's time, one sample per step() call.
class CJoystickProgramPlayer
{
public:
    static constexpr int kValueCount = 6; // A, B, C, D, AC, BD

    int32_t sampleCounter = 0;
    int32_t loopMode; // 0 stop and reset, 1 loop, 2 once, 3 ping-pong
    bool playing = false;
    bool forward = true;
    float segmentTimeMs = 0.0f;
    float sampleRate = 0.0f;
    int32_t segmentLength = 0; // samples
    int32_t currentStep = 0;   // the step the current segment moves to
    int32_t lastStep = 0;
    float fromValues[kValueCount] = {};
    float toValues[kValueCount] = {};
    float outputs[kValueCount] = {0.25f, 0.25f, 0.25f, 0.25f, 0.0f, 0.0f};
    const CJoystickProgram* program; // not owned

    CJoystickProgramPlayer(const CJoystickProgram* program, int32_t loopMode);
    ~CJoystickProgramPlayer() = default;

    void setLoopMode(int32_t mode);
    void setSampleRate(int32_t rate);
    // Starts at step 0 unless no step among 1 to 15 has a time.
    void start();
    void step();
    // Recomputes outputs at the current sample without advancing.
    void interpolate();
    // Rewinds to the start of the current segment; the walk continues from step 0.
    void reset();

private:
    void loadStepValues(int32_t step, float* values) const;
    int32_t lengthInSamples(float timeMs) const;
};

/*
 * Plays a joystick program one sample at a time. start loads step 0 as the origin and step 1 as
 * the destination. Each step() call advances a counter and interpolates the six outputs; past the
 * end of a segment it picks the next step by direction and loop mode. A segment's time comes from
 * the lower-numbered of its two steps, so step k's time covers the move between k and k + 1 in
 * either direction, and a wrap from the last step back to 0 uses the last step's time. The player
 * reads the program and does not own it.
 */
#include "framework/joystick_program_player.h"

#include <cstdint>

namespace
{
// Output slots map onto the program columns, skipping the time column.
constexpr int kValueColumns[CJoystickProgramPlayer::kValueCount] = {
    CJoystickProgram::kColumnA, CJoystickProgram::kColumnB,  CJoystickProgram::kColumnC,
    CJoystickProgram::kColumnD, CJoystickProgram::kColumnAC, CJoystickProgram::kColumnBD};
}

CJoystickProgramPlayer::CJoystickProgramPlayer(const CJoystickProgram* program, int32_t loopMode)
    : loopMode(loopMode)
    , program(program)
{
}

void CJoystickProgramPlayer::setLoopMode(int32_t mode)
{
    loopMode = mode;
    forward = true;
}

void CJoystickProgramPlayer::setSampleRate(int32_t rate)
{
    sampleRate = static_cast<float>(rate);
}

void CJoystickProgramPlayer::loadStepValues(int32_t step, float* values) const
{
    for (int i = 0; i < kValueCount; ++i)
        values[i] = program->at(kValueColumns[i], step);
}

int32_t CJoystickProgramPlayer::lengthInSamples(float timeMs) const
{
    // Example: 250 ms at 48000 Hz gives 12000 samples; any fraction is cut off.
    const float length = timeMs * 0.001f * sampleRate;
    // A zero, negative or NaN time makes a segment that jumps; huge ones saturate.
    if (!(length >= 1.0f))
        return 0;
    if (length >= 2147483648.0f)
        return INT32_MAX - 1; // room for the segment's one extra sample
    return static_cast<int32_t>(length);
}

void CJoystickProgramPlayer::start()
{
    if (program == nullptr)
        return;
    int32_t steps = 0;
    // lastStep is the count of steps among 1 to 15 that have a positive time, and it is used as
    // the highest step index the walk reaches.
    for (int s = 1; s < CJoystickProgram::kStepCount; ++s)
        if (program->at(CJoystickProgram::kColumnTimeMs, s) > 0.0f)
            ++steps;
    lastStep = steps;
    if (lastStep == 0)
        return;
    forward = true;
    currentStep = 1;
    loadStepValues(0, fromValues);
    loadStepValues(1, toValues);
    segmentTimeMs = program->at(CJoystickProgram::kColumnTimeMs, 0);
    playing = true;
    segmentLength = lengthInSamples(segmentTimeMs);
}

void CJoystickProgramPlayer::interpolate()
{
    if (segmentLength <= 0)
    {
        // A 0 ms segment jumps straight to its end values.
        for (int i = 0; i < kValueCount; ++i)
            outputs[i] = toValues[i];
        return;
    }
    // When sampleCounter equals segmentLength, the outputs reach toValues, up to rounding.
    const float perSample = 1.0f / static_cast<float>(segmentLength);
    const float position = static_cast<float>(sampleCounter);
    for (int i = 0; i < kValueCount; ++i)
        outputs[i] = (toValues[i] - fromValues[i]) * perSample * position + fromValues[i];
}

void CJoystickProgramPlayer::step()
{
    if (!playing)
        return;
    ++sampleCounter;
    interpolate();
    if (sampleCounter <= segmentLength) // a segment lasts segmentLength + 1 samples
        return;

    const int32_t previous = currentStep;
    const bool wasForward = forward;
    int32_t next = forward ? previous + 1 : previous - 1;
    if (next < 0 || next > lastStep)
    {
        switch (loopMode)
        {
            case 1:
                next = 0;
                break;
            case 3:
                forward = !forward;
                next = wasForward ? next - 2 : next + 2;
                break;
            // Once mode stops where it is, so the outputs keep the final step's values.
            case 2:
                playing = false;
                return;
            // Mode 0 and any unknown mode stop playing and rewind to step 0.
            default:
                sampleCounter = 0;
                playing = false;
                forward = true;
                segmentTimeMs = 0.0f;
                currentStep = 0;
                return;
        }
    }
    currentStep = next;

    sampleCounter = 0;
    for (int i = 0; i < kValueCount; ++i)
        fromValues[i] = toValues[i];
    loadStepValues(currentStep, toValues);
    int32_t timeStep;
    if (forward)
        timeStep = currentStep >= 1 ? currentStep - 1 : lastStep;
    else
        timeStep = currentStep;
    segmentTimeMs = program->at(CJoystickProgram::kColumnTimeMs, timeStep);
    segmentLength = lengthInSamples(segmentTimeMs);
}

void CJoystickProgramPlayer::reset()
{
    sampleCounter = 0;
    currentStep = 0;
}

#pragma once

#include "editor/toolkit/button_state.h"

// How far a wheel turn or an arrow key moves a control's value.
namespace VSTGUI
{
namespace ValueSteps
{

// amount wheel increments of the range; a zoomed step is zoomFactor times finer.
inline float step(float amount, float wheelInc, float range, bool zoomed, float zoomFactor)
{
    float step = amount * wheelInc * range;
    if (zoomed)
        step /= zoomFactor;
    return step;
}

// +1 for up and right, -1 for down and left, 0 for any other key.
inline float arrowDirection(int32 virt)
{
    switch (virt)
    {
        case VKEY_UP:
        case VKEY_RIGHT:
            return 1.f;
        case VKEY_DOWN:
        case VKEY_LEFT:
            return -1.f;
        default:
            return 0.f;
    }
}

} // namespace ValueSteps
} // namespace VSTGUI

#include "wrapper/vst_param_update_queue.h"

#include <cmath>
#include <limits>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

void CVSTParamUpdateQueue::init(double minimum, double maximum, const int32* granularityRef)
{
    minValue = minimum;
    maxValue = maximum;
    granularity = granularityRef;
    bufferSize = 0;
    lastValue = 0.0;
}

void CVSTParamUpdateQueue::bind(IParamValueQueue* queue, int32 blockSize)
{
    hostQueue = queue;
    pointCount = queue ? queue->getPointCount() : 0;
    bufferSize = blockSize > 0 ? blockSize : 0;
    pointIndex = 0;
    position = 0;
    // A flat start at the value the previous block ended on, until the first point is read.
    segmentStart = segmentEnd = 0;
    startValue = endValue;
    setSlope();
}

void CVSTParamUpdateQueue::unbind()
{
    if (hostQueue && pointCount > 0)
    {
        int32 offset = 0;
        ParamValue value = 0.0;
        if (hostQueue->getPoint(pointCount - 1, offset, value) == kResultOk && std::isfinite(value))
            endValue = value;
    }
    hostQueue = nullptr;
    pointCount = 0;
    pointIndex = 0;
}

int32_t CVSTParamUpdateQueue::getParameterID()
{
    return hostQueue ? static_cast<int32_t>(hostQueue->getParameterId()) : -1;
}

void CVSTParamUpdateQueue::setSlope()
{
    // Two points at one offset leave an empty segment: it stands for its end value.
    const float span = static_cast<float>(segmentEnd - segmentStart);
    slope = span > 0.0f ? (endValue - startValue) / span : 0.0;
    intercept = startValue - segmentStart * slope;
}

void CVSTParamUpdateQueue::advanceTo(int32 offset)
{
    // Reads every point up to the one that ends the segment holding `offset`; points at one
    // offset collapse into the last of them.
    bool moved = false;
    while (hostQueue && pointIndex < pointCount && offset >= segmentEnd)
    {
        int32 pointOffset = 0;
        ParamValue value = 0.0;
        if (hostQueue->getPoint(pointIndex, pointOffset, value) != kResultOk ||
            !std::isfinite(value))
            break; // an unreadable point keeps the segment
        ++pointIndex;
        value = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
        // Points out of order or outside the block are pulled onto the segment's end or the block.
        if (pointOffset < segmentEnd)
            pointOffset = segmentEnd;
        if (bufferSize > 0 && pointOffset > bufferSize - 1)
            pointOffset = bufferSize - 1;
        if (pointOffset == segmentEnd)
        {
            if (segmentStart == segmentEnd)
                startValue = value;
            endValue = value;
        }
        else
        {
            segmentStart = segmentEnd;
            startValue = endValue;
            segmentEnd = pointOffset;
            endValue = value;
        }
        moved = true;
    }
    if (moved)
        setSlope();
}

bool CVSTParamUpdateQueue::evaluate(int32 offset, double* value)
{
    advanceTo(offset);
    // Past the segment's end (after the block's last point) the end value holds.
    double v;
    if (offset >= segmentEnd)
        v = endValue;
    else if (offset <= segmentStart)
        v = startValue;
    else
        v = offset * slope + intercept;

    if (startValue == endValue)
        return false; // a flat segment: the intake has already applied this value
    const bool atEnd = offset == segmentStart || offset == segmentEnd;
    const int32 step = granularity ? *granularity : 0;
    if (!atEnd && (step <= 0 || offset % step != 0))
        return false;
    if (v == lastValue)
        return false;
    lastValue = v;
    *value = v;
    return true;
}

bool CVSTParamUpdateQueue::getValueAtOffset(int32_t sampleOffset, int32_t /*unused*/, double* value)
{
    position = sampleOffset;
    return value && evaluate(sampleOffset, value);
}

bool CVSTParamUpdateQueue::getNextValue(double* value)
{
    const int32 offset = position;
    if (position < std::numeric_limits<int32>::max())
        ++position;
    return value && evaluate(offset, value);
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

// One control's sample-accurate values for the effect: the host's automation points of the
// current block joined by straight lines, held after the block's last point.
#pragma once

#include "framework/param_update_queue.h"

#include <pluginterfaces/vst/ivstparameterchanges.h>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

class CVSTParamUpdateQueue : public IParamUpdateQueue
{
public:
    CVSTParamUpdateQueue() = default;
    virtual ~CVSTParamUpdateQueue() = default;

    // The range is kept for reference only; granularity points at the Processor's setting.
    void init(double minimum, double maximum, const int32* granularity);
    // Binds the block's host queue (null: none) for a block of blockSize samples. The block
    // starts from the value the previous block ended on.
    void bind(IParamValueQueue* queue, int32 blockSize);
    // Ends the block: remembers where its line ended and forgets the host queue, which lives
    // only during the process call.
    void unbind();
    bool isBound() const { return hostQueue != nullptr; }

    //---IParamUpdateQueue
    // The bound host queue's parameter ID, -1 when unbound.
    int32_t getParameterID() override;
    bool getValueAtOffset(int32_t sampleOffset, int32_t unused, double* value) override;
    bool getNextValue(double* value) override;

private:
    void advanceTo(int32 offset);
    void setSlope();
    bool evaluate(int32 offset, double* value);

    int32 bufferSize = 0;
    double lastValue = 0.0;
    double maxValue = 0.0;
    double minValue = 0.0;
    double slope = 0.0;
    double intercept = 0.0;
    const int32* granularity = nullptr;
    int32 pointIndex = 0;
    int32 pointCount = 0;
    IParamValueQueue* hostQueue = nullptr;
    int32 segmentStart = 0;
    int32 segmentEnd = 0;
    double startValue = 0.0;
    double endValue = 0.0;
    int32 position = 0;
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

/*
 * Hands a plug-in one process call's parameter changes from storage made once. The constructor
 * builds every queue with its point array, and clear and reset only rewind counts. add finds or
 * claims the queue for an id and then appends the point. When the queues or a queue's points are
 * full, the change fails and no storage grows.
 */
#include "vst3_hosting/parameter_changes.h"

namespace Tarnwick
{
namespace Hosting
{

using namespace Steinberg;

// A capacity of zero or less still makes room for one point.
ParamValueQueue::ParamValueQueue(int32 capacity) : points_(capacity > 0 ? capacity : 1) {}

void ParamValueQueue::reset(ParamID id)
{
    id_ = id;
    count_ = 0;
}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= count_)
        return kResultFalse;
    sampleOffset = points_[index].offset;
    value = points_[index].value;
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    if (count_ >= static_cast<int32>(points_.size()))
        return kResultFalse;
    index = count_;
    points_[count_++] = {sampleOffset, value};
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IParamValueQueue)
    QUERY_INTERFACE(iid, obj, Vst::IParamValueQueue::iid, Vst::IParamValueQueue)
    *obj = nullptr;
    return kNoInterface;
}

ParameterChanges::ParameterChanges(int32 maxQueues, int32 pointsPerQueue)
{
    // The reserve means the loop never reallocates. With maxQueues of zero or less no queue is
    // made, so every addParameterData returns null.
    queues_.reserve(maxQueues > 0 ? maxQueues : 1);
    for (int32 i = 0; i < maxQueues; ++i)
        queues_.emplace_back(pointsPerQueue);
}

bool ParameterChanges::add(ParamID id, int32 sampleOffset, ParamValue value)
{
    int32 index = 0;
    Vst::IParamValueQueue* queue = addParameterData(id, index);
    return queue && queue->addPoint(sampleOffset, value, index) == kResultOk;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
    return index >= 0 && index < used_ ? &queues_[index] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id,
                                                                     int32& index)
{
    // A linear search over the claimed queues, so a second change to the same id joins its queue
    // and each id has one queue per call. For example, adds for ids 5, 9 and 5 use queues 0, 1 and
    // 0.
    for (int32 i = 0; i < used_; ++i)
    {
        if (queues_[i].getParameterId() == id)
        {
            index = i;
            return &queues_[i];
        }
    }
    if (used_ >= static_cast<int32>(queues_.size()))
        return nullptr;
    index = used_;
    // Claiming a queue rewinds its points, which drops any left from the previous call.
    queues_[used_].reset(id);
    return &queues_[used_++];
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IParameterChanges)
    QUERY_INTERFACE(iid, obj, Vst::IParameterChanges::iid, Vst::IParameterChanges)
    *obj = nullptr;
    return kNoInterface;
}

} // namespace Hosting
} // namespace Tarnwick

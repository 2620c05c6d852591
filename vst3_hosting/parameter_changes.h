// Host-side parameter changes for one process call: fixed capacity, no allocation once built.
#pragma once

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <vector>

namespace Tarnwick
{
namespace Hosting
{

using Steinberg::int32;
using Steinberg::tresult;
using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParamValue;

// Owned by the host, not reference counted: addRef/release keep it alive.
class ParamValueQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit ParamValueQueue(int32 capacity);

    void reset(ParamID id);

    ParamID PLUGIN_API getParameterId() override { return id_; }
    int32 PLUGIN_API getPointCount() override { return count_; }
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct Point
    {
        int32 offset;
        ParamValue value;
    };
    ParamID id_ = 0;
    int32 count_ = 0;
    std::vector<Point> points_;
};

class ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    // At most `maxQueues` parameters per block, each with at most `pointsPerQueue` points.
    ParameterChanges(int32 maxQueues, int32 pointsPerQueue);

    void clear() { used_ = 0; }
    // Adds a point to the parameter's queue, making the queue when needed; false when full.
    bool add(ParamID id, int32 sampleOffset, ParamValue value);

    int32 PLUGIN_API getParameterCount() override { return used_; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id,
                                                                  int32& index) override;

    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<ParamValueQueue> queues_;
    int32 used_ = 0;
};

} // namespace Hosting
} // namespace Tarnwick

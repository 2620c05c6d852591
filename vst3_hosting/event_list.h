// Host-side event list for one process call: fixed capacity, no allocation once built.
#pragma once

#include <pluginterfaces/vst/ivstevents.h>

#include <vector>

namespace Tarnwick
{
namespace Hosting
{

class EventList : public Steinberg::Vst::IEventList
{
public:
    // A capacity of zero or less still makes one slot, so the list can hold at least one event.
    explicit EventList(Steinberg::int32 capacity) : events_(capacity > 0 ? capacity : 1) {}

    // Only the count is reset, so the old events stay in the array but getEvent can no longer
    // reach them.
    void clear() { count_ = 0; }

    Steinberg::int32 PLUGIN_API getEventCount() override { return count_; }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index,
                                           Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    // Reference counting does nothing: the owner keeps the list alive, and a plug-in's release
    // never deletes it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<Steinberg::Vst::Event> events_;
    Steinberg::int32 count_ = 0;
};

} // namespace Hosting
} // namespace Tarnwick

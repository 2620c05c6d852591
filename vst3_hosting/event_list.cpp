/*
 * Hands a plug-in a fixed array of VST3 events: addEvent fills the slots in order until the array
 * is full, and getEvent reads back only the filled ones.
 */
#include "vst3_hosting/event_list.h"

namespace Tarnwick
{
namespace Hosting
{

using namespace Steinberg;

tresult PLUGIN_API EventList::getEvent(int32 index, Vst::Event& e)
{
    if (index < 0 || index >= count_)
        return kResultFalse;
    e = events_[index];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Vst::Event& e)
{
    // When the array is full the event is dropped and the array never grows, so a process call
    // allocates nothing.
    if (count_ >= static_cast<int32>(events_.size()))
        return kResultFalse;
    events_[count_++] = e;
    return kResultOk;
}

tresult PLUGIN_API EventList::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IEventList)
    QUERY_INTERFACE(iid, obj, Vst::IEventList::iid, Vst::IEventList)
    *obj = nullptr;
    return kNoInterface;
}

} // namespace Hosting
} // namespace Tarnwick

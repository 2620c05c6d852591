// The block's MIDI events for the effect: the host's event list handed to the effect's MIDI
// operations at their sample offsets.
#pragma once

#include "framework/midi_event_list.h"

#include <pluginterfaces/vst/ivstevents.h>

class CPlugIn;

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

class CVSTMidiEventList : public IMidiEventList
{
public:
    explicit CVSTMidiEventList(CPlugIn* effect) : effect(effect) {}
    virtual ~CVSTMidiEventList() = default;

    // The block's input events (null: none), read from the first.
    void bind(IEventList* list)
    {
        hostList = list;
        readIndex = 0;
    }

    // Passes one event to the effect: note on, note off and poly pressure; other types are
    // ignored. True for note on and note off.
    static bool dispatch(CPlugIn& effect, const Event& event);

    //---IMidiEventList
    int32_t getEventCount() override;
    // Dispatches, in list order, every unread event whose offset is at or before sampleOffset;
    // false when no event is left or none of those was a note or poly-pressure event.
    bool fireMidiEvents(int32_t sampleOffset) override;

private:
    CPlugIn* effect = nullptr;      // not owned
    IEventList* hostList = nullptr; // not owned; valid during the process call only
    int32 readIndex = 0;
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

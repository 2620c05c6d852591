/*
 * Feeds the host's per-block event list to the effect. bind sets the list and resets the read
 * index. Each fireMidiEvents call then dispatches the events up to a sample offset, resuming where
 * the previous call stopped, so offsets within a block must rise from call to call.
 */
#include "wrapper/vst_midi_event_list.h"

#include "framework/plugin.h"

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

namespace
{

// A 0..1 host value as 0..127: the single-precision product truncated.
uint32_t times127(float value)
{
    // The negated test also sends NaN to 0.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 127;
    // For example, 0.5 gives 63.5, truncated to 63.
    return static_cast<uint32_t>(value * 127.0f);
}

uint32_t nonNegative(int32 value)
{
    return value > 0 ? static_cast<uint32_t>(value) : 0;
}

} // namespace

bool CVSTMidiEventList::dispatch(CPlugIn& effect, const Event& event)
{
    switch (event.type)
    {
        case Event::kNoteOnEvent:
            effect.onMidiNoteOn(nonNegative(event.noteOn.channel), nonNegative(event.noteOn.pitch),
                                times127(event.noteOn.velocity));
            return true;
        case Event::kNoteOffEvent:
            effect.onMidiNoteOff(nonNegative(event.noteOff.channel),
                                 nonNegative(event.noteOff.pitch), times127(event.noteOff.velocity),
                                 false);
            return true;
        case Event::kPolyPressureEvent:
            // Poly pressure is passed as a raw key pressure message (status 0xA0), with channel
            // and pitch cut to a byte.
            effect.onMidiMessage(static_cast<uint8_t>(event.polyPressure.channel), 0xA0,
                                 static_cast<uint8_t>(event.polyPressure.pitch),
                                 static_cast<uint8_t>(times127(event.polyPressure.pressure)));
            return false;
        default:
            return false;
    }
}

int32_t CVSTMidiEventList::getEventCount()
{
    return hostList ? hostList->getEventCount() : 0;
}

bool CVSTMidiEventList::fireMidiEvents(int32_t sampleOffset)
{
    if (!hostList || !effect)
        return false;
    Event event{};
    // When the list holds no event at readIndex, nothing fires.
    if (hostList->getEvent(readIndex, event) != kResultOk)
        return false;
    bool fired = false;
    // This relies on the host listing events in offset order: the first later event ends the loop.
    while (event.sampleOffset <= sampleOffset)
    {
        dispatch(*effect, event);
        fired = fired || event.type == Event::kNoteOnEvent || event.type == Event::kNoteOffEvent ||
                event.type == Event::kPolyPressureEvent;
        // The index moves only past dispatched events, so the event that stopped the loop is read
        // again on the next call.
        ++readIndex;
        if (hostList->getEvent(readIndex, event) != kResultOk)
            break;
    }
    return fired;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

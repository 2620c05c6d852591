/*
 * Checks how CVSTMidiEventList hands a host's event list to the effect. Before bind it has no
 * events. After bind, fireMidiEvents(offset) delivers every event due at or before that offset
 * that has not gone out yet, in list order, and returns whether any went out. The static dispatch
 * sends a single event to the effect's MIDI hooks, which CWrapperTestEffect records in midiCalls
 * for the asserts.
 */
#include "wrapper_test_effect.h"

#include "vst3_hosting/event_list.h"
#include "wrapper/vst_midi_event_list.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Vrel2VST3;

namespace
{

Event noteOn(int32 offset, int16 pitch)
{
    Event e{};
    e.type = Event::kNoteOnEvent;
    e.sampleOffset = offset;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = 1.0f;
    return e;
}

TEST(VSTMidiEventList, FiresTheEventsDueAtAnOffset)
{
    CWrapperTestEffect effect;
    Tarnwick::Hosting::EventList host(8);
    // Three notes share offset 10 and one comes later at 20, so one call to fireMidiEvents(10)
    // must fire exactly three.
    for (const auto& [offset, pitch] : {std::pair{10, 60}, {10, 61}, {10, 62}, {20, 63}})
    {
        Event e = noteOn(offset, static_cast<int16>(pitch));
        host.addEvent(e);
    }
    CVSTMidiEventList list(&effect);
    EXPECT_EQ(list.getEventCount(), 0);
    EXPECT_FALSE(list.fireMidiEvents(0));
    list.bind(&host);
    EXPECT_EQ(list.getEventCount(), 4);
    // No event is due at or before offset 5, so nothing fires and the result is false.
    EXPECT_FALSE(list.fireMidiEvents(5));
    EXPECT_TRUE(list.fireMidiEvents(10));
    EXPECT_EQ(effect.midiCallCount, 3);
    EXPECT_TRUE(list.fireMidiEvents(20));
    ASSERT_EQ(effect.midiCallCount, 4);
    EXPECT_EQ(effect.midiCalls[3].a, 63u);
    // With all four fired, a later offset finds nothing and returns false.
    EXPECT_FALSE(list.fireMidiEvents(30)); // none left
}

TEST(VSTMidiEventList, AnEventDueEarlierIsStillFiredInOrder)
{
    CWrapperTestEffect effect;
    Tarnwick::Hosting::EventList host(8);
    Event late = noteOn(3, 70);
    host.addEvent(late);
    Event due = noteOn(8, 71);
    host.addEvent(due);
    CVSTMidiEventList list(&effect);
    list.bind(&host);
    // The event at offset 3 was never fired at its own offset. Firing at 8 delivers it as well,
    // and before the event at 8.
    EXPECT_TRUE(list.fireMidiEvents(8));
    ASSERT_EQ(effect.midiCallCount, 2);
    EXPECT_EQ(effect.midiCalls[0].a, 70u);
    EXPECT_EQ(effect.midiCalls[1].a, 71u);
}

TEST(VSTMidiEventList, DispatchTable)
{
    CWrapperTestEffect effect;
    Event on = noteOn(0, 60);
    on.noteOn.channel = 3;
    on.noteOn.velocity = 0.5f;
    Event off{};
    off.type = Event::kNoteOffEvent;
    off.noteOff.channel = 1;
    off.noteOff.pitch = 61;
    off.noteOff.velocity = 0.25f;
    Event pressure{};
    pressure.type = Event::kPolyPressureEvent;
    pressure.polyPressure.channel = 2;
    pressure.polyPressure.pitch = 62;
    pressure.polyPressure.pressure = 1.0f;
    Event other{};
    other.type = Event::kDataEvent;

    EXPECT_TRUE(CVSTMidiEventList::dispatch(effect, on));
    EXPECT_TRUE(CVSTMidiEventList::dispatch(effect, off));
    // Poly pressure returns false, yet it still reaches the effect as a kMessage call, which the
    // three-call count below depends on.
    EXPECT_FALSE(CVSTMidiEventList::dispatch(effect, pressure));
    // A data event returns false and records no call.
    EXPECT_FALSE(CVSTMidiEventList::dispatch(effect, other));
    using Call = CWrapperTestEffect::MidiCall;
    ASSERT_EQ(effect.midiCallCount, 3);
    EXPECT_EQ(effect.midiCalls[0].kind, Call::kNoteOn);
    EXPECT_EQ(effect.midiCalls[0].channel, 3u);
    // The asserted 63 here and 31 below equal 0.5 × 127 = 63.5 and 0.25 × 127 = 31.75 with the
    // fraction dropped.
    EXPECT_EQ(effect.midiCalls[0].b, 63u);
    EXPECT_EQ(effect.midiCalls[1].kind, Call::kNoteOff);
    EXPECT_EQ(effect.midiCalls[1].b, 31u);
    EXPECT_FALSE(effect.midiCalls[1].allNotesOff);
    EXPECT_EQ(effect.midiCalls[2].kind, Call::kMessage);
    // The channel travels in its own field, so the status byte stays 0xA0 for channel 2. Pitch 62
    // and pressure 1.0 arrive as data bytes 62 and 127.
    EXPECT_EQ(effect.midiCalls[2].a, 0xA0u);
    EXPECT_EQ(effect.midiCalls[2].b, 62u);
    EXPECT_EQ(effect.midiCalls[2].c, 127u);
}

} // namespace

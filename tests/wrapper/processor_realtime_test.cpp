// The audio thread's road allocates nothing: parameter changes, MIDI, queued UI-thread changes
// and state restores, meters and bypass all run on memory made before processing starts.
#include "processor_fixture.h"

#include "common/allocation_counter.h"

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Vrel2VST3;
using namespace TestEffectLayout;

using RealTimeSafety = ProcessorFixture;

TEST_F(RealTimeSafety, ProcessAllocatesNothing)
{
    Processor* p = make();
    ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
    ASSERT_EQ(p->setupProcessing(setup), kResultOk);
    p->setActive(true);
    p->setProcessing(true);
    const std::vector<uint8_t> state = stateOf(p);

    HostBlock block;
    block.fill(0.25f, -0.25f);
    ASSERT_EQ(p->process(block.data), kResultOk); // first block outside the count

    for (int round = 0; round < 4; ++round)
    {
        block.renew();
        const double value = 0.1 + 0.27 * round;
        for (int32 id = 0; id < kFirstMeter; ++id)
            block.inChanges.add(id, 0, value);
        block.inChanges.add(kParamBypass, 0, round == 3 ? 1.0 : 0.0);
        Event note{};
        note.type = Event::kNoteOnEvent;
        note.sampleOffset = 5;
        note.noteOn.pitch = 60;
        note.noteOn.velocity = 0.5f;
        block.events.addEvent(note);
        // UI-thread work: handed over to the next process call.
        p->setParamNormalized(kFirstInt, 1.0 - value);
        if (round == 1)
        {
            ASSERT_EQ(setStateOf(p, state), kResultOk);
        }

        AllocationCounter counter;
        ASSERT_EQ(p->process(block.data), kResultOk);
        EXPECT_EQ(counter.count(), 0) << "round " << round;
    }
}

} // namespace

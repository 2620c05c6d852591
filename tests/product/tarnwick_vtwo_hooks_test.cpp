// The MIDI, joystick and message hooks change nothing the effect plays: an instance that receives
// them renders exactly what its untouched twin renders.
#include <gtest/gtest.h>

#include <memory>

#include "tarnwick_vtwo_probe.h"

namespace
{

// Reports no events and fires none, so its only use here is as an address the effect can keep and
// hand back.
struct NoEvents : IMidiEventList
{
    int32_t getEventCount() override { return 0; }
    bool fireMidiEvents(int32_t) override { return false; }
};

// Both twins are made this same way (initialised, rate 48000, prepared), so any difference between
// them later can only come from the hooks.
std::unique_ptr<CTarnwickVTwo> preparedEffect()
{
    auto effect = std::make_unique<CTarnwickVTwo>();
    effect->initialize();
    effect->sampleRate = 48000;
    effect->prepareForProcessing();
    return effect;
}

// Every hook gets edge or out-of-range values: channel 16, note 200, both pitch-bend extremes,
// entry count -1 and several GUI codes. Each must answer as expected without touching what the
// effect plays.
void sendEveryHook(CTarnwickVTwo& effect)
{
    EXPECT_TRUE(effect.onJoystickChanged(-1.0f, 2.0f, 0.5f, -0.25f, 7.0f, -3.0f));
    EXPECT_TRUE(effect.onMidiNoteOn(16, 200, 127));
    EXPECT_TRUE(effect.onMidiNoteOff(3, 60, 64, false));
    EXPECT_TRUE(effect.onMidiNoteOff(0, 0, 0, true));
    EXPECT_TRUE(effect.onMidiModWheel(0, 127));
    EXPECT_TRUE(effect.onMidiPitchBend(0, -8192, -1.0f));
    EXPECT_TRUE(effect.onMidiPitchBend(15, 8191, 1.0f));
    EXPECT_TRUE(effect.onMidiReserved());
    for (uint8_t controller : {7, 10, 11, 64, 123, 0xA0, 0xD0})
        EXPECT_TRUE(effect.onMidiMessage(0, controller, 100, 27));
    HostInfo info;
    info.samplePosition = 123456;
    info.tempo = 140.0;
    ProcessMessage hostInfo;
    hostInfo.hostInfo = &info;
    hostInfo.entryCount = -1;
    effect.handleMessage(kMessageHostInfo, &hostInfo);
    GuiMessage gui;
    for (int32_t code : {0, 1, 2, 3, 5, 6, 7, 13})
    {
        gui.code = code;
        EXPECT_EQ(effect.handleGuiMessage(&gui), nullptr);
    }
    // Starts null, and must still be null afterwards: the effect reports no linked updates for
    // control 35.
    CControlUpdateNode* updates = nullptr;
    EXPECT_FALSE(effect.collectLinkedControlUpdates(35, 50.0f, &updates, false));
    EXPECT_EQ(updates, nullptr);
}

TEST(TarnwickVTwoHooks, LeaveTheOutputBitIdenticalToATwin)
{
    auto touched = preparedEffect();
    auto twin = preparedEffect();
    const std::vector<double> noise = probeNoise(4096, 0.8);
    for (size_t i = 0; i < noise.size(); ++i)
    {
        // The hooks arrive every 512 frames, eight times over the 4096, between frames rather than
        // only before the first.
        if (i % 512 == 0)
            sendEveryHook(*touched);
        const float in[2] = {float(noise[i]), float(-0.5 * noise[i])};
        float a[2] = {}, b[2] = {};
        touched->processFrame(in, a, 2, 2);
        twin->processFrame(in, b, 2, 2);
        // Exact equality, not a tolerance: a hook may not change a single bit of the output.
        ASSERT_EQ(a[0], b[0]) << i;
        ASSERT_EQ(a[1], b[1]) << i;
    }
    // The frames agree, but state not yet audible could still differ. The fingerprint runs every
    // owned object, and the compressor meter is compared too.
    CTarnwickVTwoProbe touchedProbe(*touched), twinProbe(*twin);
    EXPECT_EQ(touchedProbe.fingerprint(noise), twinProbe.fingerprint(noise));
    EXPECT_EQ(touched->m_fMeterComp, twin->m_fMeterComp);
}

TEST(TarnwickVTwoHooks, OnlyTheMidiListMessageReplacesTheKeptList)
{
    auto effect = std::make_unique<CTarnwickVTwo>();
    NoEvents list;
    ProcessMessage attach;
    attach.midiEventList = &list;
    effect->handleMessage(kMessageSetMidiEventList, &attach);
    ASSERT_EQ(effect->midiEventList(), &list);

    // Other codes, including host info and -1, leave the kept list as it was.
    for (int32_t code : {kMessageHostInfo, 3, 4, 6, -1})
    {
        ProcessMessage other; // carries no list: must not clear the kept one
        effect->handleMessage(code, &other);
        EXPECT_EQ(effect->midiEventList(), &list) << code;
    }
    NoEvents second;
    attach.midiEventList = &second;
    effect->handleMessage(kMessageSetMidiEventList, &attach);
    EXPECT_EQ(effect->midiEventList(), &second);
    // A list message that carries no list clears the kept one.
    ProcessMessage empty;
    effect->handleMessage(kMessageSetMidiEventList, &empty);
    EXPECT_EQ(effect->midiEventList(), nullptr);
}

TEST(TarnwickVTwoHooks, InheritedListFreeingEmptiesAList)
{
    auto effect = std::make_unique<CTarnwickVTwo>();
    // Freeing an empty list must be harmless and leave the head null.
    CControlUpdateNode* head = nullptr;
    effect->freeLinkedControlUpdates(&head);
    EXPECT_EQ(head, nullptr);
    for (int k = 0; k < 3; ++k)
    {
        // Each new node is pushed onto the front, giving a three-node list for the effect to free.
        auto* node = new CControlUpdateNode;
        node->next = head;
        head = node;
    }
    effect->freeLinkedControlUpdates(&head); // LSan reports any node left over
    EXPECT_EQ(head, nullptr);
}

} // namespace

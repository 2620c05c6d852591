/*
 * Implements CTarnwickVTwo's buffer entry points and the handlers that need no processing of their
 * own. The interleaved path only advances control smoothing once per sample and copies input to
 * output. The channel-buffer path does more for each frame: it fires the MIDI events due at that
 * frame, polls value sources and smooths controls, then copies the input across. The MIDI list it
 * uses is the one handleMessage stored, and setAuxInputInfo keeps side-chain values for the chain.
 * Joystick and MIDI handlers return true and do nothing.
 */
#include "product/tarnwick_vtwo.h"

bool CTarnwickVTwo::processInterleavedBuffer(const float* inputs, float* outputs,
                                             uint32_t /*inputCount*/, uint32_t /*outputCount*/,
                                             uint32_t sampleCount)
{
    for (uint32_t i = 0; i < sampleCount; ++i)
    {
        // Smoothing advances even when either buffer is null, so glides keep their timing.
        smoothControls();
        if (inputs && outputs)
            outputs[i] = inputs[i];
    }
    return true;
}

bool CTarnwickVTwo::processChannelBuffers(float** inputs, float** outputs, uint32_t channelCount,
                                          uint32_t frameCount)
{
    // The count is signed on the wire: a negative one means no frames.
    const int32_t frames = static_cast<int32_t>(frameCount);
    // For example, a frameCount of 0xFFFFFFFF becomes -1 and returns before any buffer is read.
    if (frames <= 0 || channelCount == 0)
        return true;

    const float* in0 = inputs ? inputs[0] : nullptr;
    float* out0 = outputs ? outputs[0] : nullptr;
    const float* in1 = (inputs && channelCount >= 2) ? inputs[1] : nullptr;
    float* out1 = (outputs && channelCount >= 2) ? outputs[1] : nullptr;
    if (!in1)
        in1 = in0; // a mono input feeds both outputs

    for (int32_t f = 0; f < frames; ++f)
    {
        // The frame's due events fire before polling and smoothing for that frame.
        if (m_pMidiEventList)
            m_pMidiEventList->fireMidiEvents(f);
        pollValueSources();
        smoothControls();
        // Read both channels before writing: input and output may share buffers.
        const float left = in0 ? in0[f] : 0.0f;
        if (out1)
            out1[f] = in1 ? in1[f] : 0.0f;
        if (out0)
            out0[f] = left;
    }
    return true;
}

bool CTarnwickVTwo::onJoystickChanged(float, float, float, float, float, float)
{
    return true;
}

bool CTarnwickVTwo::onMidiNoteOn(uint32_t, uint32_t, uint32_t)
{
    return true;
}

bool CTarnwickVTwo::onMidiNoteOff(uint32_t, uint32_t, uint32_t, bool)
{
    return true;
}

bool CTarnwickVTwo::onMidiModWheel(uint32_t, uint32_t)
{
    return true;
}

bool CTarnwickVTwo::onMidiPitchBend(uint32_t, int32_t, float)
{
    return true;
}

bool CTarnwickVTwo::onMidiReserved()
{
    return true;
}

bool CTarnwickVTwo::onMidiMessage(uint8_t, uint8_t, uint8_t, uint8_t)
{
    return true;
}

void CTarnwickVTwo::handleMessage(int32_t code, ProcessMessage* message)
{
    CPlugIn::handleMessage(code, message);
    // The list pointer changes only on this code with a non-null message and then stays until the
    // next one.
    if (code == kMessageSetMidiEventList && message)
        m_pMidiEventList = message->midiEventList;
}

bool CTarnwickVTwo::collectLinkedControlUpdates(int32_t, float, CControlUpdateNode**, bool)
{
    return false; // no control moves another
}

void* CTarnwickVTwo::handleGuiMessage(GuiMessage* message)
{
    return CPlugIn::handleGuiMessage(message);
}

bool CTarnwickVTwo::setAuxInputInfo(AuxInputInfo* info)
{
    // A null info or any kind other than 1 keeps the previous side-chain values and still reports
    // success.
    if (!info || info->kind != 1)
        return true;
    m_pAuxFrameValues = info->frameValues;
    m_bAuxValid = info->valid;
    m_nAuxChannelCount = info->channelCount;
    return true;
}

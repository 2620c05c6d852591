#pragma once

#include <cstdint>

// The current block's MIDI events, implemented by the host wrapper, which owns the object.
class IMidiEventList
{
public:
    virtual int32_t getEventCount() = 0;
    // Dispatches the events due at sampleOffset to the effect's MIDI operations; true when any was.
    virtual bool fireMidiEvents(int32_t sampleOffset) = 0;

protected:
    ~IMidiEventList() = default;
};

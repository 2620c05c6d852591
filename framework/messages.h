#pragma once

#include <cstdint>

#include "framework/midi_event_list.h"

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{
class CVSTParameterConnector;
} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

// Process message codes (CPlugIn::handleMessage).
constexpr int32_t kMessageApplyValues = 0;
constexpr int32_t kMessageReadMeters = 1;
constexpr int32_t kMessageHostInfo = 2;
constexpr int32_t kMessageSetMidiEventList = 5;

// GUI message codes (CPlugIn::handleGuiMessage).
constexpr int32_t kGuiEditorOpened = 0;
constexpr int32_t kGuiEditorClosing = 1;
constexpr int32_t kGuiTimerPing = 2;
constexpr int32_t kGuiCreateCustomView = 3;
constexpr int32_t kGuiQueryOwnEditor = 5;
constexpr int32_t kGuiOpenOwnEditor = 6;
constexpr int32_t kGuiCloseOwnEditor = 7;
constexpr int32_t kGuiParameterChanged = 13;

// One entry of the value-exchange table (CPlugIn::syncTable).
struct CControlSyncEntry
{
    int32_t index = 0; // list index of the entry's record
    int32_t controlID = 0;
    float normalizedValue = 0.0f; // code 0: new normalised value; code 1: the meter reading
    float actualValue = 0.0f;     // joystick entries: axis value; update nodes: new plain value
    bool changed = false;
    bool joystickRotated = false; // joystick X entry: frame flag for both axes
    int32_t reservedInt = 0;
};

// Host transport information, copied by process messages 0 and 2.
struct HostInfo
{
    uint64_t samplePosition = 0;
    double timeSeconds = 0.0;
    double tempo = 0.0;
    float timeSigNumerator = 0.0f;
    int32_t timeSigDenominator = 0;
};

// Side-chain input handed to CPlugIn::setAuxInputInfo.
struct AuxInputInfo
{
    int32_t kind = 0;             // 1: side-chain input
    float* frameValues = nullptr; // frame mode: the current frame's two samples
    void* reservedPointer = nullptr;
    float** channelBuffers = nullptr; // buffer mode: the whole block
    int32_t channelCount = 0;
    bool valid = false;
};

// Frames processed as one run: frame i takes inputs[ch][i] and writes outputs[ch][i]; with a side
// chain, its samples of frame i are side[0][i] and, from a two-channel bus, side[1][i].
struct FrameRun
{
    const float* const* inputs = nullptr;
    float* const* outputs = nullptr;
    uint32_t channelCount = 0;
    uint32_t frameCount = 0;
    const float* const* side = nullptr;
    int32_t sideChannelCount = 0;
};

struct ProcessMessage
{
    CControlSyncEntry* valueEntries = nullptr; // code 0: controlCount + 2 entries
    CControlSyncEntry* meterEntries = nullptr; // code 1 out: the effect's syncTable
    HostInfo* hostInfo = nullptr;              // codes 0 and 2
    IMidiEventList* midiEventList = nullptr;   // code 5
    int32_t entryCount = 0;                    // codes 0 and 1: must be controlCount + 2
    bool applyImmediately = false;             // code 0: write values, bypassing smoothing
};

struct GuiMessage
{
    int32_t code = 0;
    const char* customViewName = nullptr;
    int32_t controlTag = 0;
    int32_t viewLeft = 0;
    int32_t viewTop = 0;
    int32_t viewBottom = 0;
    int32_t viewRight = 0;
    int32_t backgroundOffsetX = 0;
    int32_t backgroundOffsetY = 0;
    const char* bitmapName = nullptr;
    const char* handleBitmapName = nullptr;
    const char* offBitmapName = nullptr;
    const char* orientation = nullptr;
    const void* backColor = nullptr;
    const void* frameColor = nullptr;
    const void* fontColor = nullptr;
    int32_t frameWidth = 0;
    int32_t roundRectRadius = 0;
    bool styleNoFrame = false;
    bool styleRoundRect = false;
    int32_t heightOfOneImage = 0;
    int32_t subPixmaps = 0;
    const char* reservedText = nullptr;
    void* editorView = nullptr;
    void* parentWindow = nullptr;
    void* controlListener = nullptr;
    int32_t platformType = 0;
    double normalizedValue = 0.0;
    int32_t parameterIndex = 0;
    void* reservedPointer = nullptr;
    void* moduleHandle = nullptr;
    Steinberg::Vst::Vrel2VST3::CVSTParameterConnector* parameterConnector = nullptr;
    bool replyHandled = false;
    int32_t replyWidth = 0;
    int32_t replyHeight = 0;
};

// A control the effect moved as a consequence of another: controlID and actualValue (plain).
struct CControlUpdateNode : CControlSyncEntry
{
    CControlUpdateNode* next = nullptr;
};

// Deletes every node of the list and leaves the head null.
void freeControlUpdateNodes(CControlUpdateNode** list);

// Owns one update list and frees it on destruction.
class CControlUpdateList
{
public:
    CControlUpdateNode* head = nullptr;

    CControlUpdateList() = default;
    ~CControlUpdateList() { freeControlUpdateNodes(&head); }
    CControlUpdateList(const CControlUpdateList&) = delete;
    CControlUpdateList& operator=(const CControlUpdateList&) = delete;
};

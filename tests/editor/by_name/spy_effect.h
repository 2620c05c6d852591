// A small effect that records every GUI message it gets (with copies of the texts and colours
// it points at, taken during the call) and answers as the test scripts it.
#pragma once

#include "framework/plugin.h"

#include "editor/toolkit/color.h"

#include <optional>
#include <string>
#include <vector>

class SpyEffect : public CPlugIn
{
public:
    // List indexes (also the host parameter IDs and the UI tags) of the effect's records.
    enum Index : int32_t
    {
        kGain,      // units "dB"
        kThreshold, // units "dB", a tab, a blank and a line feed
        kDelay,     // units with two leading blanks
        kBlanks,    // units of three blanks
        kComp,      // meter: attack 10, release 200, RMS, linear
        kInl,       // meter: log scale
        kLevel,     // no meter variable, with meter settings of its own
        kTwinA,     // meter "Twin": attack 5
        kTwinB,     // meter "Twin": attack 7
        kRecordCount
    };

    struct Received
    {
        GuiMessage message;
        std::string customViewName, bitmapName, handleBitmapName, offBitmapName, orientation;
        std::optional<VSTGUI::CColor> backColor, frameColor, fontColor;
    };

    SpyEffect();
    ~SpyEffect() override;

    bool buildControlList() override;
    void* handleGuiMessage(GuiMessage* message) override;

    std::vector<Received> received;
    std::vector<std::string>* sequence = nullptr; // shared event log: "effect 13 <id> <value>"
    void* customViewAnswer = nullptr;             // code 3 answer (its reference passes on)
    bool ownEditor = false;                       // code 5: replyHandled
    bool openAnswer = true;                       // code 6: non-null answer
    int32_t replyWidth = 0;                       // code 6 size
    int32_t replyHeight = 0;
    float meters[4] = {};
    float controls[kRecordCount] = {};
};

// How the next createProductEffect behaves.
struct SpyEffectOptions
{
    bool failCreation = false;
};
SpyEffectOptions& nextSpyEffectOptions();

/*
 * Builds a small test effect and its factory. The control list holds four plain float controls,
 * meters and two records that share a name. Every GUI message is recorded along with copies of the
 * texts and colours it points at, and the reply follows the public fields the test sets. The
 * wrapper calls createProductEffect to make the effect, and it returns null while
 * nextSpyEffectOptions().failCreation is set. When sequence is set, parameter changes are also
 * written into the shared log in the same "effect 13 <id> <value>" form the component handler spy
 * uses for its own entries.
 */
#include "spy_effect.h"

#include "wrapper/create_product_effect.h"

#include <cstdio>
#include <new>

namespace
{

// Every record starts as a variable float control with a maximum of 1. Names and units are copied
// into the record's own buffers, so the string literals are not kept.
CControlRecord makeRecord(int32_t id, const char* name, const char* units)
{
    CControlRecord r;
    r.controlType = kControlTypeVariable;
    r.controlID = id;
    r.dataType = kDataTypeFloat;
    r.maxValue = 1.0f;
    CControlRecord::copyText(r.displayNameBuffer, name);
    CControlRecord::copyText(r.unitsBuffer, units);
    return r;
}

// A meter record gets a release of 200 ms, and its attack is left at the record's default. It
// reads its level from the float the caller passes in.
CControlRecord makeMeter(int32_t id, const char* name, float* variable)
{
    CControlRecord r = makeRecord(id, name, "");
    r.controlType = kControlTypeMeter;
    r.meterVariable = variable;
    r.meterReleaseMs = 200.0f;
    return r;
}

// The colour is copied during the call, so the stored Received stays valid after the message is
// gone. A null pointer gives nullopt rather than a colour.
std::optional<VSTGUI::CColor> colorAt(const void* pointer)
{
    if (!pointer)
        return std::nullopt;
    return *static_cast<const VSTGUI::CColor*>(pointer);
}

// "<null>" lets a test tell a null pointer apart from an empty text.
std::string textAt(const char* text)
{
    return text ? text : "<null>";
}

} // namespace

// The control list is built in the constructor, so every SpyEffect has its nine records before a
// wrapper sees it.
SpyEffect::SpyEffect()
{
    buildControlList();
    hasEditor = true;
    pluginIntSettings[kIntSettingKnobMode] = 2;
}

SpyEffect::~SpyEffect() = default;

// Controls get IDs 100 plus their index. The units strings vary their whitespace on purpose: tab
// and line feed, leading blanks, and blanks only.
bool SpyEffect::buildControlList()
{
    const char* names[] = {"Gain", "Threshold", "Delay", "Blanks"};
    const char* units[] = {"dB", "dB\t \n", "  mSec", "   "};
    for (int32_t i = 0; i < 4; ++i)
    {
        CControlRecord r = makeRecord(100 + i, names[i], units[i]);
        r.floatVariable = &controls[i];
        controlList.append(r);
    }
    controlList.append(makeMeter(104, "Comp", &meters[0]));
    CControlRecord inl = makeMeter(105, "INL", &meters[1]);
    inl.meterLogScale = true;
    controlList.append(inl);
    CControlRecord level = makeRecord(106, "Level", "");
    // Level is a plain control that has meter timings but no meter variable.
    level.floatVariable = &controls[kLevel];
    level.meterAttackMs = 33.0f;
    level.meterReleaseMs = 44.0f;
    level.meterDetectMode = 1;
    controlList.append(level);
    CControlRecord twinA = makeMeter(107, "Twin", &meters[2]);
    twinA.meterAttackMs = 5.0f;
    controlList.append(twinA);
    // The second "Twin" has the same name as the first and differs only in its attack, 7 against
    // 5.
    CControlRecord twinB = makeMeter(108, "Twin", &meters[3]);
    twinB.meterAttackMs = 7.0f;
    controlList.append(twinB);
    // The tables are built only after every record has been appended.
    buildControlTables();
    return true;
}

void* SpyEffect::handleGuiMessage(GuiMessage* message)
{
    // A null message is neither recorded nor answered.
    if (!message)
        return nullptr;
    Received r{*message,
               textAt(message->customViewName),
               textAt(message->bitmapName),
               textAt(message->handleBitmapName),
               textAt(message->offBitmapName),
               textAt(message->orientation),
               colorAt(message->backColor),
               colorAt(message->frameColor),
               colorAt(message->fontColor)};
    received.push_back(r);
    // Only parameter changes reach the shared log, so its entries interleave with the host's
    // "perform" lines in call order.
    if (sequence && message->code == kGuiParameterChanged)
    {
        char line[64];
        std::snprintf(line, sizeof line, "effect 13 %d %.6g", message->parameterIndex,
                      message->normalizedValue);
        sequence->push_back(line);
    }
    switch (message->code)
    {
        case kGuiCreateCustomView:
            return customViewAnswer;
        case kGuiQueryOwnEditor:
            message->replyHandled = ownEditor;
            return nullptr;
        case kGuiOpenOwnEditor:
            message->replyWidth = replyWidth;
            message->replyHeight = replyHeight;
            // The effect itself serves as the non-null answer, and null is returned when
            // openAnswer is false.
            return openAnswer ? this : nullptr;
        default:
            return nullptr;
    }
}

SpyEffectOptions& nextSpyEffectOptions()
{
    // The function-local static means one options object is shared by every call, and a set
    // failCreation stays set until a test clears it.
    static SpyEffectOptions options;
    return options;
}

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

CPlugIn* createProductEffect()
{
    if (nextSpyEffectOptions().failCreation)
        return nullptr;
    // The nothrow form of new yields null instead of throwing when allocation fails.
    return new (std::nothrow) SpyEffect();
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

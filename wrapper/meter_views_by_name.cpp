/*
 * Builds the meter views that the editor creates by name. Each factory first checks that the
 * element has every attribute a meter needs. It then makes a CVuMeterQX from the element's
 * rectangle, on and off bitmaps and LED count. Finally it binds the meter's detector to the
 * effect's control records whose display name equals the element's control tag. The analog branch
 * also reads frame height and zero frame from the numbers in the view name, and takes its frame
 * count from the num-led text.
 */
#include "wrapper/meter_views_by_name.h"

#include "editor/views/vu_meter_qx.h"
#include "framework/plugin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

using namespace VSTGUI;

namespace
{

constexpr float kDetectorRate = 20.0f; // the editor draws its meters 20 times a second

// ledCount, makeMeter and the analog frame count read num-led, bitmap and off-bitmap through
// text() without a null check, so this test must pass first.
bool hasMeterAttributes(const CustomViewAttributes& attributes)
{
    for (const char* name : {"size", "origin", "bitmap", "off-bitmap", "num-led"})
    {
        if (!attributes.has(name))
            return false;
    }
    return true;
}

// Every record named by the control tag sets the detector up, in list order; without a tag no
// record is named.
void bindDetector(CVuMeterQX& meter, const CustomViewAttributes& attributes, const CPlugIn& effect,
                  bool meterRecordsOnly)
{
    const std::string* tag = attributes.text("control-tag");
    if (!tag)
        return;
    const int32 count = effect.controlList.count();
    for (int32 i = 0; i < count; ++i)
    {
        const CControlRecord* record = effect.controlList.getAt(i);
        if (!record || !record->displayName || *tag != record->displayName)
            continue;
        // Analog meters take only records that have a meter variable; LED meters take any record
        // with the matching name.
        if (meterRecordsOnly && !record->meterVariable)
            continue;
        meter.initDetector(kDetectorRate, record->meterAttackMs, record->meterReleaseMs, true,
                           record->meterDetectMode, record->meterLogScale);
    }
}

// A meter of at least one LED: the LED bar divides by the count.
int32 ledCount(const CustomViewAttributes& attributes)
{
    // Clamped to [1, 2^20]: "0" or non-numeric text gives 1 LED, and "5000000" gives 1048576.
    const long count = std::strtol(attributes.text("num-led")->c_str(), nullptr, 10);
    return static_cast<int32>(std::max(1L, std::min(count, 1L << 20)));
}

CVuMeterQX* makeMeter(const CustomViewAttributes& attributes, bool inverted, bool analog)
{
    const SharedPointer<CBitmap> on = attributes.bitmap("bitmap");
    const SharedPointer<CBitmap> off = attributes.bitmap("off-bitmap");
    return new CVuMeterQX(attributes.viewRect(), on, off, ledCount(attributes), inverted, analog,
                          kVertical);
}

} // namespace

void readAnalogMeterGeometry(const char* name, double& frameHeight, double& zeroFrame)
{
    // For a name without a marker, the number is read from the second character on, so "X12" reads
    // as 12.
    const char* fallback = name[0] != '\0' ? name + 1 : name;
    const char* h = std::strstr(name, "_H");
    const char* z = std::strstr(name, "_Z");
    const char* hText = h ? h + 2 : fallback;
    const char* zText = z ? z + 2 : fallback;
    // For "AnalogMeterView_H40_Z12" the H text is "40", ending at "_Z", and the Z text is "12", so
    // frameHeight is 40 and zeroFrame is 12.
    const char* hEnd = z && z >= hText ? z : hText + std::strlen(hText);
    frameHeight = std::atof(std::string(hText, hEnd).c_str());
    zeroFrame = std::atof(zText);
}

CView* makeAnalogMeterView(const char* name, const CustomViewAttributes& attributes,
                           const CPlugIn& effect)
{
    if (!hasMeterAttributes(attributes))
        return nullptr;
    // Here the inverted flag is a substring test, whereas the LED branch needs the exact name
    // "InvertedMeterView".
    const bool inverted = std::strstr(name, "InvertedAnalogMeterView") != nullptr;
    CVuMeterQX* meter = makeMeter(attributes, inverted, true);
    readAnalogMeterGeometry(name, meter->frameHeight, meter->zeroFrame);
    // Unlike the LED count, the frame count is the raw atof of num-led, with no clamping.
    meter->frameCount = std::atof(attributes.text("num-led")->c_str());
    bindDetector(*meter, attributes, effect, true);
    return meter;
}

CView* makeLedMeterView(const char* name, const CustomViewAttributes& attributes,
                        const CPlugIn& effect)
{
    if (!hasMeterAttributes(attributes))
        return nullptr;
    CVuMeterQX* meter = makeMeter(attributes, std::strcmp(name, "InvertedMeterView") == 0, false);
    bindDetector(*meter, attributes, effect, false);
    return meter;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

#include "wrapper/processor.h"

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

VSTGUI::CView* Processor::createCustomView(VSTGUI::UTF8StringPtr /*name*/,
                                           const VSTGUI::UIAttributes& /*attributes*/,
                                           const VSTGUI::IUIDescription* /*description*/,
                                           VSTGUI::VST3Editor* /*editor*/)
{
    return nullptr;
}

VSTGUI::IController* Processor::createSubController(VSTGUI::UTF8StringPtr /*name*/,
                                                    const VSTGUI::IUIDescription* /*description*/,
                                                    VSTGUI::VST3Editor* /*editor*/)
{
    return nullptr;
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

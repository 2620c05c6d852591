#include "wrapper/processor.h"

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

IPlugView* PLUGIN_API Processor::createView(FIDString /*name*/)
{
    return nullptr;
}

void Processor::didOpen(VSTGUI::VST3Editor* /*editor*/) {}

void Processor::willClose(VSTGUI::VST3Editor* /*editor*/) {}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg

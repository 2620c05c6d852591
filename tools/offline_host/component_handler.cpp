/*
 * Records the controller's performEdit calls for the host to forward, answers begin and end of an
 * edit gesture without doing anything, and can trace restart requests. The render session drains
 * the record once per block through takeEdits.
 */
#include "tools/offline_host/component_handler.h"

#include <cstdio>

namespace offline_host
{

using namespace Steinberg;
using namespace Steinberg::Vst;

std::vector<CComponentHandler::Edit> CComponentHandler::takeEdits()
{
    std::vector<Edit> taken;
    // Swapping leaves edits empty, so each edit is handed out exactly once.
    taken.swap(edits);
    return taken;
}

tresult PLUGIN_API CComponentHandler::beginEdit(ParamID)
{
    return kResultOk;
}

tresult PLUGIN_API CComponentHandler::performEdit(ParamID id, ParamValue valueNormalized)
{
    edits.push_back({id, valueNormalized});
    return kResultOk;
}

tresult PLUGIN_API CComponentHandler::endEdit(ParamID)
{
    return kResultOk;
}

tresult PLUGIN_API CComponentHandler::restartComponent(int32 flags)
{
    if (trace)
    {
        char line[48];
        std::snprintf(line, sizeof line, "restart flags 0x%X\n", static_cast<unsigned>(flags));
        *trace << line;
    }
    return kResultOk;
}

tresult PLUGIN_API CComponentHandler::queryInterface(const TUID iid, void** obj)
{
    // Answers only for FUnknown and IComponentHandler; any other interface gets null and
    // kNoInterface.
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IComponentHandler)
    QUERY_INTERFACE(iid, obj, IComponentHandler::iid, IComponentHandler)
    *obj = nullptr;
    return kNoInterface;
}

} // namespace offline_host

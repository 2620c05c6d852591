// The host's side of the controller's edits: what the plug-in's controller performs (a linked
// control, a preset's values) goes to the processor with the next block, as a DAW forwards it.
#pragma once

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <ostream>
#include <vector>

namespace offline_host
{

class CComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    struct Edit
    {
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };

    // Restart requests are printed to `trace` when it is given.
    explicit CComponentHandler(std::ostream* trace) : trace(trace) {}

    // The edits performed since the last call, oldest first.
    std::vector<Edit> takeEdits();

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    // Owned by the host and outlives the instance: not reference counted.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::ostream* trace;
    std::vector<Edit> edits;
};

} // namespace offline_host

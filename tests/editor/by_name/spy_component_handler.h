// A host's component handler that writes every call into a shared event log.
#pragma once

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <cstdio>
#include <string>
#include <vector>

// Both handler interfaces are implemented, so group edits are logged as well as single edits. The
// log is held by reference and must outlive the handler.
class SpyComponentHandler : public Steinberg::Vst::IComponentHandler,
                            public Steinberg::Vst::IComponentHandler2
{
public:
    explicit SpyComponentHandler(std::vector<std::string>& log) : log(log) {}
    virtual ~SpyComponentHandler() = default;

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override
    {
        return add("begin", id);
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override
    {
        char line[64];
        // Using %.6g keeps the values short: 0.5 prints as "0.5", and 0.2 held as a double from
        // float math prints as "0.2", which matches what the tests compare against.
        std::snprintf(line, sizeof line, "perform %u %.6g", id, value);
        log.push_back(line);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override
    {
        return add("end", id);
    }
    // The restart, dirty and open-editor calls succeed without logging, so the log holds only edit
    // traffic.
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API startGroupEdit() override
    {
        // Group markers carry no ID, so tests check them by their position between the begin and
        // end lines.
        log.push_back("startGroup");
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API finishGroupEdit() override
    {
        log.push_back("finishGroup");
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        // A request for FUnknown answers through the IComponentHandler base. Any other unknown ID
        // clears *obj and reports kNoInterface.
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IComponentHandler)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IComponentHandler::iid,
                        Steinberg::Vst::IComponentHandler)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IComponentHandler2::iid,
                        Steinberg::Vst::IComponentHandler2)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // Lives on the test's stack.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    // The count is fixed, so a caller's release never frees the handler.
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Steinberg::tresult add(const char* what, Steinberg::Vst::ParamID id)
    {
        // The line has the form "<what> <id>", for example "begin 2".
        log.push_back(std::string(what) + " " + std::to_string(id));
        return Steinberg::kResultOk;
    }

    std::vector<std::string>& log;
};

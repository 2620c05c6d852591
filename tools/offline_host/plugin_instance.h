// One instance of a module's audio-effect class, set up as a host does: create the component,
// find its controller (the same object for a single-component effect), initialise both with the
// host context and connect them. Terminates and releases everything on destruction.
#pragma once

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <memory>
#include <string>

namespace offline_host
{

class CPluginInstance
{
public:
    // Null with a reason in `error` when the class cannot be instantiated and initialised.
    static std::unique_ptr<CPluginInstance> create(Steinberg::IPluginFactory* factory,
                                                   const Steinberg::TUID classID,
                                                   Steinberg::FUnknown* hostContext,
                                                   std::string& error);
    ~CPluginInstance();

    CPluginInstance(const CPluginInstance&) = delete;
    CPluginInstance& operator=(const CPluginInstance&) = delete;

    Steinberg::Vst::IComponent* component() const { return componentPtr; }
    Steinberg::Vst::IAudioProcessor* processor() const { return processorPtr; }
    Steinberg::Vst::IEditController* controller() const { return controllerPtr; }
    bool isSingleComponent() const { return singleComponent; }

private:
    CPluginInstance() = default;

    Steinberg::Vst::IComponent* componentPtr = nullptr;
    Steinberg::Vst::IAudioProcessor* processorPtr = nullptr;
    Steinberg::Vst::IEditController* controllerPtr = nullptr;
    bool componentInitialized = false;
    bool controllerInitialized = false;
    bool connected = false;
    bool singleComponent = false;
};

} // namespace offline_host

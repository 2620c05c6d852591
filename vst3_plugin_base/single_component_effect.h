// An effect whose audio processor and edit controller are one object with one reference count.
#pragma once

#include <public.sdk/source/vst/vstbus.h>
#include <public.sdk/source/vst/vsteditcontroller.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

namespace Steinberg
{
namespace Vst
{

// EditControllerEx1 is the base whose reference count and interface lookup the macros below extend
// with IComponent and IAudioProcessor, so both faces share one object.
class SingleComponentEffect : public EditControllerEx1, public IComponent, public IAudioProcessor
{
public:
    SingleComponentEffect();
    ~SingleComponentEffect() override;

    //---Buses
    AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arrangement, BusType type = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arrangement,
                             BusType type = kMain, int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType type = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventOutput(const TChar* name, int32 channels = 16, BusType type = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    // Each removal empties both directions of one media type and always returns kResultOk.
    tresult removeAudioBusses();
    tresult removeEventBusses();
    tresult removeAllBusses();
    // Null for a media type or direction that has no list; otherwise a pointer to a member list,
    // valid as long as the effect lives.
    BusList* getBusList(MediaType type, BusDirection dir);

    // The set-up of the last accepted setupProcessing call (realtime, 32-bit, 1024, 44100 before).
    const ProcessSetup& getProcessSetup() const { return processSetup; }

    //---IPluginBase (reached through both the controller and the component)
    tresult PLUGIN_API initialize(FUnknown* context) SMTG_OVERRIDE;
    // Also empties the bus lists and the parameters before the controller terminates.
    tresult PLUGIN_API terminate() SMTG_OVERRIDE;

    //---IComponent
    tresult PLUGIN_API getControllerClassId(TUID classId) SMTG_OVERRIDE;
    tresult PLUGIN_API setIoMode(IoMode mode) SMTG_OVERRIDE;
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) SMTG_OVERRIDE;
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                  BusInfo& info) SMTG_OVERRIDE;
    // Routing and I/O modes are not supported; both calls return kNotImplemented.
    tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) SMTG_OVERRIDE;
    tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index,
                                   TBool state) SMTG_OVERRIDE;
    // Accepts either state without doing any work.
    tresult PLUGIN_API setActive(TBool state) SMTG_OVERRIDE;
    // One pair for both faces: the component's state is the controller's.
    tresult PLUGIN_API setState(IBStream* state) SMTG_OVERRIDE;
    tresult PLUGIN_API getState(IBStream* state) SMTG_OVERRIDE;

    //---IAudioProcessor
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) SMTG_OVERRIDE;
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index,
                                         SpeakerArrangement& arrangement) SMTG_OVERRIDE;
    // Accepts kSample32 only; setupProcessing relies on it to refuse other sample sizes.
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) SMTG_OVERRIDE;
    // Zero latency; getTailSamples likewise reports no tail.
    uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE;
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) SMTG_OVERRIDE;
    tresult PLUGIN_API setProcessing(TBool state) SMTG_OVERRIDE;
    uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE;

    //---Interface
    OBJ_METHODS(SingleComponentEffect, EditControllerEx1)
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponent)
    DEF_INTERFACE(IAudioProcessor)
    END_DEFINE_INTERFACES(EditControllerEx1)
    REFCOUNT_METHODS(EditControllerEx1)

protected:
    // Replaced as a whole by each accepted setupProcessing call.
    ProcessSetup processSetup;
    // A bus's position in its list is the index hosts pass to the bus calls.
    BusList audioInputs;
    BusList audioOutputs;
    BusList eventInputs;
    BusList eventOutputs;

private:
    // The bus at index in the chosen list, or null when the list or the index does not exist.
    Bus* busAt(MediaType type, BusDirection dir, int32 index);
};

} // namespace Vst
} // namespace Steinberg

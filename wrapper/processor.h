// The plug-in's one VST3 class: a single-component effect that owns the product effect and
// translates between the host and it.
#pragma once

#include "vst3_plugin_base/single_component_effect.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <vector>

class CControlRecord;
class CPlugIn;

namespace Steinberg {
namespace Vst {
namespace Vrel2VST3 {

class Processor : public SingleComponentEffect, public IMidiMapping
{
public:
	Processor ();
	~Processor () override;

	// The factory's create function; returns the new object's IAudioProcessor face, or null.
	static FUnknown* createInstance (void* context);

	//---IPluginBase
	tresult PLUGIN_API initialize (FUnknown* context) SMTG_OVERRIDE;
	tresult PLUGIN_API terminate () SMTG_OVERRIDE;

	//---IComponent
	tresult PLUGIN_API setActive (TBool state) SMTG_OVERRIDE;

	//---IAudioProcessor
	tresult PLUGIN_API setupProcessing (ProcessSetup& setup) SMTG_OVERRIDE;
	tresult PLUGIN_API setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
	                                       SpeakerArrangement* outputs, int32 numOuts) SMTG_OVERRIDE;
	tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) SMTG_OVERRIDE;
	uint32 PLUGIN_API getLatencySamples () SMTG_OVERRIDE;
	uint32 PLUGIN_API getTailSamples () SMTG_OVERRIDE;
	tresult PLUGIN_API process (ProcessData& data) SMTG_OVERRIDE;

	//---IMidiMapping
	tresult PLUGIN_API getMidiControllerAssignment (int32 busIndex, int16 channel,
	                                                CtrlNumber midiControllerNumber,
	                                                ParamID& id) SMTG_OVERRIDE;

	//---Interface
	OBJ_METHODS (Processor, SingleComponentEffect)
	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) SMTG_OVERRIDE;
	REFCOUNT_METHODS (SingleComponentEffect)

	CPlugIn* getProduct () const { return product; }
	const std::vector<int32>& getMeterIndexes () const { return meterIndexes; }
	bool isBypassed () const { return bypass; }

protected:
	uint32 latencySamples = 0;
	CPlugIn* product = nullptr;          // owned; lives from initialize to the destructor
	bool bypass = false;
	std::vector<int32> meterIndexes;     // list indexes of the meter records, in list order
	bool sideChainEnabled = false;
	bool unitsViewsEnabled = true;
	int32 automationGranularity = 1;
	bool sampleAccurateAutomation = false;

private:
	void releaseProduct ();
	void readProductSettings ();
	void addBusses ();
	void addControlParameters ();
	void addControlParameter (int32 index, const CControlRecord& record);
	void addFixedParameters ();
	void addUnitsAndPresets ();
	void prepareProduct ();
	void useStereoBusses (SpeakerArrangement in, SpeakerArrangement out);
};

}  // namespace Vrel2VST3
}  // namespace Vst
}  // namespace Steinberg

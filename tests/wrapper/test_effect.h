// A test effect of the product's shape: 73 float, 42 list, 2 int and 1 double controls, then
// 5 meters; assign buttons "B1".."B3" and one preset name. The host sees 138 parameters.
#pragma once

#include "framework/plugin.h"

#include <atomic>
#include <cstdint>

struct TestEffectOptions
{
	bool failCreation = false;         // createProductEffect returns null
	bool noAudioInput = false;
	int32_t sideChainEnabled = 1;
	int32_t infiniteTail = 0;
	float tailTimeMs = 500.0f;
	float latencySamples = 0.0f;
	int32_t leadingRecordType = 0;     // when set, one more record of this type at list index 0
	const char* assignButtonNames[3] = {"B1", "B2", "B3"};
	const char* presetNames[16] = {"Factory Preset"};
};

class CTestEffect : public CPlugIn
{
public:
	static constexpr int kFloatCount = 73;
	static constexpr int kListCount = 42;
	static constexpr int kIntCount = 2;
	static constexpr int kMeterCount = 5;
	static constexpr int kControlCount = kFloatCount + kListCount + kIntCount + 1;

	explicit CTestEffect (const TestEffectOptions& options = {});
	~CTestEffect () override;

	bool buildControlList () override;
	bool prepareForProcessing () override;
	void handleMessage (int32_t code, ProcessMessage* message) override;

	int prepareCount = 0;
	int32_t preparedRate = 0;
	IMidiEventList* keptMidiEventList = nullptr;

	float floats[kFloatCount] = {};
	uint32_t lists[kListCount] = {};
	int32_t ints[kIntCount] = {};
	double brightness = 0.0;
	float meters[kMeterCount] = {};

	static std::atomic<int> liveCount;

private:
	TestEffectOptions options;
};

// What the next createProductEffect of the test programs makes; tests reset it when done.
TestEffectOptions& nextTestEffectOptions ();

/*
 * Checks the processor's state stream: its byte layout, round trips into a fresh instance and into
 * the host parameters, refusal of malformed or out-of-range streams with nothing changed, and the
 * shorter version 0 layout. The offsets below follow the stream's order: an 8-byte version, the
 * float, list and int fields, a double, a 16-bit bypass and two joystick floats. put and get patch
 * or read raw values at those offsets, so each test can build a stream by hand. Many tests set two
 * paths side by side and require byte-identical state from each: an active processor against an
 * inactive twin given the same calls, or restoreChanges against a restore of what
 * getStateWithChanges writes. Other tests cover values that a smoother or the audio thread cannot
 * hold, which are flushed to 0 on restore.
 */
#include "processor_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Vrel2VST3;
using namespace TestEffectLayout;

namespace
{

// Byte offsets of the test effect's fields in the stream.
constexpr size_t kFloatsAt = 8;
// Each float, list entry and int takes 4 bytes, so each block starts where the one before it ends.
// For example, the lists start at 8 + 4 * kFloatCount.
constexpr size_t kListsAt = kFloatsAt + 4 * CWrapperTestEffect::kFloatCount;
constexpr size_t kIntsAt = kListsAt + 4 * CWrapperTestEffect::kListCount;
constexpr size_t kDoubleAt = kIntsAt + 4 * CWrapperTestEffect::kIntCount;
// The double takes 8 bytes. The bypass then takes 2 bytes (an int16), so the joystick's X and Y
// floats start 2 bytes after the bypass and fill the last 8 bytes of the stream.
constexpr size_t kBypassAt = kDoubleAt + 8;
constexpr size_t kJoystickAt = kBypassAt + 2;

using Bytes = std::vector<uint8_t>;

// Writes value's raw bytes at offset at. Because of the ASSERT_LE, a write that would run past the
// end fails the test instead of growing the stream. The gtest ASSERT macros can only be used in
// functions that return void, which is why put returns nothing.
template <typename T>
void put(Bytes& bytes, size_t at, T value)
{
    ASSERT_LE(at + sizeof value, bytes.size());
    std::memcpy(bytes.data() + at, &value, sizeof value); // the test machine is little-endian
}

// Reads sizeof(T) raw bytes starting at offset at. Nothing checks the bounds here, so callers must
// pass offsets that lie inside the stream.
template <typename T>
T get(const Bytes& bytes, size_t at)
{
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Fixture for the state tests. changeEverything gives each test a source whose stream differs from
// the defaults in every field kind.
class StateStream : public ProcessorFixture
{
protected:
    // Moves every kind of value of p's effect away from its default.
    void changeEverything(Processor* p)
    {
        // Sets each kind of value directly on the effect: a float, a list, an int, the double and
        // both joystick axes. The bypass goes through a process block, because it lives in the
        // processor and not in the effect.
        CWrapperTestEffect& fx = effectOf(p);
        fx.floats[kLevel0] = 0.25f; // smoothed: a set would move only its target
        fx.setControlValue(kVoltOctRate, 2.5f);
        fx.setControlValue(kFirstList + 1, 1.0f);
        fx.setControlValue(kAmpList, 3.0f);
        fx.setControlValue(kFirstInt + 1, 777.9f);
        fx.setControlValue(kBrightness, 0.75f);
        fx.setJoystickX(0.5f, true);
        fx.setJoystickY(-0.25f, true);
        // A one-sample block that carries only the bypass change. It is enough for the processor
        // to take the bypass as on.
        HostBlock block(1);
        block.inChanges.add(kParamBypass, 0, 1.0);
        p->process(block.data);
    }
};

// Pins the byte layout of a default effect with two changes made on top: level 0 at 0.25 and the
// amp list at entry 2.
TEST_F(StateStream, LayoutOfTheProductShapedEffect)
{
    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    fx.floats[kLevel0] = 0.25f;
    fx.setControlValue(kAmpList, 2.0f);
    const Bytes bytes = stateOf(p);
    ASSERT_EQ(bytes.size(), kStateBytes);
    // Compares the first 12 bytes literally: the version as a little-endian int64, then the
    // leading bytes of the first float.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12),
              (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3E}));
    // The untouched fields keep their defaults: 1000 for the log frequency, 12345 and 24690 for
    // the first two ints, and 0 for the bypass and both joystick axes.
    EXPECT_EQ(get<float>(bytes, kFloatsAt + 4 * kLogFreq), 1000.0f);
    EXPECT_EQ(get<uint32_t>(bytes, kListsAt + 4 * 2), 2u);
    EXPECT_EQ(get<int32_t>(bytes, kIntsAt), 12345);
    EXPECT_EQ(get<int32_t>(bytes, kIntsAt + 4), 24690);
    // The double field holds 0.25 here even though the test never sets it, so 0.25 is its default.
    EXPECT_EQ(get<double>(bytes, kDoubleAt), 0.25);
    EXPECT_EQ(get<int16_t>(bytes, kBypassAt), 0);
    EXPECT_EQ(get<float>(bytes, kJoystickAt), 0.0f);
    EXPECT_EQ(get<float>(bytes, kJoystickAt + 4), 0.0f);
}

// State saved from a changed instance and loaded into a fresh one must save back the same bytes.
// Every field must also land in the effect, the bypass and the host parameters.
TEST_F(StateStream, RoundTripIntoAFreshInstance)
{
    Processor* a = make();
    changeEverything(a);
    const Bytes saved = stateOf(a);

    Processor* b = make();
    ASSERT_EQ(setStateOf(b, saved), kResultOk);
    EXPECT_EQ(stateOf(b), saved);
    CWrapperTestEffect& fx = effectOf(b);
    EXPECT_EQ(fx.floats[kLevel0], 0.25f);
    EXPECT_EQ(fx.floats[kVoltOctRate], 2.5f);
    EXPECT_EQ(fx.lists[1], 1u);
    EXPECT_EQ(fx.lists[2], 3u);
    EXPECT_EQ(fx.ints[1], 777);
    EXPECT_EQ(fx.brightness, 0.75);
    EXPECT_TRUE(b->isBypassed());
    float x = 0, y = 0;
    fx.getJoystickValues(&x, &y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, -0.25f);

    // The controller side takes the same bytes into the host parameters.
    ASSERT_EQ(setComponentStateOf(b, saved), kResultOk);
    // Level 0 spans -12..12, so 0.25 normalizes to (0.25 + 12) / 24 ≈ 0.5104. The int field spans
    // 0..100000, so 777 gives 0.00777.
    EXPECT_DOUBLE_EQ(b->getParamNormalized(kLevel0), (0.25 + 12.0) / 24.0);
    EXPECT_DOUBLE_EQ(b->getParamNormalized(kAmpList), 1.0);
    EXPECT_DOUBLE_EQ(b->getParamNormalized(kFirstInt + 1), 777.0 / 100000.0);
    EXPECT_DOUBLE_EQ(b->getParamNormalized(kParamBypass), 1.0);
    // The joystick axes map -1..1 onto 0..1 as (v + 1) / 2. X at 0.5 gives 0.75 and Y at -0.25
    // gives 0.375.
    EXPECT_FLOAT_EQ(static_cast<float>(b->getParamNormalized(kParamJoystickX)), 0.75f);
    EXPECT_FLOAT_EQ(static_cast<float>(b->getParamNormalized(kParamJoystickY)), 0.375f);
}

// Each malformed stream must be refused by both the processor and the controller side. Neither the
// saved state, the bypass, any host parameter nor the effect may change.
TEST_F(StateStream, UntrustedStreamsAreRefusedWithNothingChanged)
{
    Processor* source = make();
    changeEverything(source);
    const Bytes good = stateOf(source);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // Builds a case from a copy of the good stream with a single edit. Each case therefore breaks
    // exactly one rule.
    auto with = [&](const char* name, auto edit)
    {
        Bytes bytes = good;
        edit(bytes);
        cases.push_back({name, bytes});
    };
    cases.push_back({"empty", {}});
    // Streams cut short at any point must be refused. The 8 bytes hold only the version, 200 bytes
    // stops partway through the fields, and dropping the final 2 bytes cuts the last joystick
    // float in half.
    cases.push_back({"version only", Bytes(good.begin(), good.begin() + 8)});
    cases.push_back({"cut inside the values", Bytes(good.begin(), good.begin() + 200)});
    cases.push_back({"cut inside the joystick", Bytes(good.begin(), good.end() - 2)});
    with("one byte too many", [](Bytes& b) { b.push_back(0); });
    with("version 2", [](Bytes& b) { put<int64_t>(b, 0, 2); });
    with("version -1", [](Bytes& b) { put<int64_t>(b, 0, -1); });
    // Version 0 has no joystick block, so a version 0 stream of full length carries 8 bytes too
    // many and is refused.
    with("version 0 with the joystick", [](Bytes& b) { put<int64_t>(b, 0, 0); });
    with("NaN float", [&](Bytes& b) { put(b, kFloatsAt, nan); });
    with("infinite float", [&](Bytes& b) { put(b, kFloatsAt + 4, inf); });
    with("float above its range", [](Bytes& b) { put(b, kFloatsAt, 12.5f); });
    // 19 is under the log frequency's lower bound. The int field rejects -1 and 100001 on either
    // side of its 0..100000 range.
    with("float below its range", [](Bytes& b) { put(b, kFloatsAt + 4 * kLogFreq, 19.0f); });
    // 2 lies past the last entry of list 0, so the list index is out of range.
    with("list entry past the last", [](Bytes& b) { put<uint32_t>(b, kListsAt, 2); });
    with("int below its range", [](Bytes& b) { put<int32_t>(b, kIntsAt, -1); });
    with("int above its range", [](Bytes& b) { put<int32_t>(b, kIntsAt, 100001); });
    with("double above its range", [](Bytes& b) { put(b, kDoubleAt, 1.5); });
    with("NaN double",
         [](Bytes& b) { put(b, kDoubleAt, std::numeric_limits<double>::quiet_NaN()); });
    with("joystick outside -1..1", [](Bytes& b) { put(b, kJoystickAt, 1.5f); });
    with("NaN joystick", [&](Bytes& b) { put(b, kJoystickAt + 4, nan); });

    Processor* p = make();
    // Snapshots the untouched processor: its stream, and every host parameter read through the
    // parameter index. Each refused case must leave all of these exactly as they were.
    const Bytes before = stateOf(p);
    std::vector<ParamValue> hostBefore;
    for (int32 i = 0; i < p->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        p->getParameterInfo(i, info);
        hostBefore.push_back(p->getParamNormalized(info.id));
    }
    // The effect's change counter at index 1 must not move across all the cases. This shows that a
    // refused stream never reaches the effect's setters, not even for the fields that came before
    // the bad one.
    const int changesBefore = effectOf(p).controlChangeCounts[1];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(setStateOf(p, c.bytes), kResultFalse);
        EXPECT_EQ(setComponentStateOf(p, c.bytes), kResultFalse);
        EXPECT_EQ(stateOf(p), before);
        EXPECT_FALSE(p->isBypassed());
        for (int32 i = 0; i < p->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            p->getParameterInfo(i, info);
            EXPECT_EQ(p->getParamNormalized(info.id), hostBefore[static_cast<size_t>(i)])
                << info.id;
        }
    }
    EXPECT_EQ(effectOf(p).controlChangeCounts[1], changesBefore);
    // A null stream is refused as well.
    EXPECT_EQ(p->setState(nullptr), kResultFalse);
}

// Version 0 streams end right after the bypass: 8 bytes shorter than version 1, with no joystick
// block.
TEST_F(StateStream, VersionZeroEndsAfterTheBypass)
{
    Processor* source = make();
    changeEverything(source);
    Bytes old = stateOf(source);
    old.resize(old.size() - 8);
    put<int64_t>(old, 0, 0);
    // Writing 2 instead of 1 shows that the bypass reads any non-zero int16 as on.
    put<int16_t>(old, kBypassAt, 2); // any non-zero value is on

    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    // The restore must leave the X axis where it already was, because a version 0 stream carries
    // no joystick value. Y reads 0 here, since the fresh instance never moved it.
    fx.setJoystickX(-0.5f, true);
    ASSERT_EQ(setStateOf(p, old), kResultOk);
    EXPECT_TRUE(p->isBypassed());
    EXPECT_EQ(fx.ints[1], 777);
    float x = 0, y = 0;
    fx.getJoystickValues(&x, &y);
    EXPECT_EQ(x, -0.5f); // kept
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(setComponentStateOf(p, old), kResultOk);
}

// A restore must place each smoother at the restored value, not start a glide towards it from
// where activation left it.
TEST_F(StateStream, SmoothedControlsSitAtTheRestoredValue)
{
    Processor* source = make();
    effectOf(source).floats[kLevel0] = 6.0f;
    effectOf(source).joystickXControl.smoothingEnabled = true;
    effectOf(source).setJoystickX(0.5f, true); // smoothed: only the target moves
    Bytes saved = stateOf(source);
    // With smoothing on, setJoystickX moves only the target, so the saved stream would still hold
    // the old axis. This line writes 0.5 into the stream directly.
    put(saved, kJoystickAt, 0.5f);

    Processor* p = make();
    CWrapperTestEffect& fx = effectOf(p);
    fx.joystickXControl.smoothingEnabled = true;
    p->setActive(true); // smoothers prepared at 0 dB and the centre
    ASSERT_EQ(setStateOf(p, saved), kResultOk);
    HostBlock block;
    block.fill(0.5f, 0.5f);
    for (int b = 0; b < 4; ++b)
        ASSERT_EQ(p->process(block.data), kResultOk);
    const CControlRecord& level = *fx.controlTable[kLevel0];
    EXPECT_TRUE(level.smoothingEnabled);
    EXPECT_EQ(fx.floats[kLevel0], 6.0f);
    EXPECT_EQ(level.smoothingTarget, 6.0f);
    // After four blocks, the last sample equals the 0.5 input times 10^(6/20) ≈ 1.995, which is
    // about 0.998. That is the full 6 dB gain with no ramp remaining.
    EXPECT_FLOAT_EQ(block.outL[63], 0.5f * std::pow(10.0f, 6.0f / 20.0f));
    EXPECT_TRUE(fx.joystickXControl.smoothingEnabled);
    EXPECT_EQ(fx.joystickXControl.joystickValue, 0.5f);
}

// While active, getState must read the values the audio thread applied in the last block. Here the
// int at normalized 1.0 saves as 100000 and the bypass saves as 1.
TEST_F(StateStream, WhileActiveGetStateReadsWhatTheAudioThreadPublished)
{
    Processor* p = make();
    p->setActive(true);
    const Bytes before = stateOf(p);
    HostBlock block;
    block.inChanges.add(kFirstInt, 0, 1.0);
    block.inChanges.add(kParamBypass, 0, 1.0);
    ASSERT_EQ(p->process(block.data), kResultOk);
    const Bytes after = stateOf(p);
    EXPECT_NE(after, before);
    EXPECT_EQ(get<int32_t>(after, kIntsAt), 100000);
    EXPECT_EQ(get<int16_t>(after, kBypassAt), 1);
}

// While process calls pause the host may restore as often as it likes: nothing is refused, the
// host reads back the last state it set, and the next block applies it.
TEST_F(StateStream, RestoresWhileProcessingPausesAreTakenAndReadBack)
{
    // Two source streams that differ in the first int (1 against 2) and in the joystick X axis.
    Processor* source = make();
    effectOf(source).setControlValue(kFirstInt, 1.0f);
    const Bytes first = stateOf(source);
    effectOf(source).setControlValue(kFirstInt, 2.0f);
    effectOf(source).setJoystickX(0.5f, true);
    const Bytes second = stateOf(source);
    Processor* p = make();
    p->setActive(true);
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ(setStateOf(p, n % 2 ? second : first), kResultOk) << n;
    EXPECT_EQ(stateOf(p), second);
    // The default 12345 stays in the effect until a block takes the restore in. After that block,
    // the int is 2.
    EXPECT_EQ(effectOf(p).ints[0], 12345); // the audio thread has not taken it yet
    HostBlock block;
    ASSERT_EQ(p->process(block.data), kResultOk);
    EXPECT_EQ(effectOf(p).ints[0], 2);
    EXPECT_EQ(stateOf(p), second);
}

// getState right after a restore or a preset change, with processing active and no block since,
// reads what an inactive twin given the same calls reads (it applies them at once).
TEST_F(StateStream, GetStateWhileActiveReadsTheLastChangeSet)
{
    // A restore sets the saved stream. A preset step selects factory preset 0 through its host
    // parameter.
    enum Step
    {
        kRestore,
        kPreset
    };
    const std::vector<std::vector<Step>> rows = {
        {kRestore}, {kPreset}, {kRestore, kPreset}, {kPreset, kRestore}, {kPreset, kPreset}};
    Processor* source = make();
    effectOf(source).setControlValue(kFirstInt, 77.0f);
    effectOf(source).setControlValue(kLevel0, -6.0f);
    effectOf(source).setControlValue(kBrightness, 0.3f);
    effectOf(source).setJoystickY(-0.25f, true);
    const Bytes saved = stateOf(source);
    auto give = [&](Processor* p, Step step)
    {
        if (step == kRestore)
            ASSERT_EQ(setStateOf(p, saved), kResultOk);
        else
            ASSERT_EQ(p->setParamNormalized(kParamFactoryPresets, 0.0), kResultOk);
    };
    for (const auto& steps : rows)
    {
        SCOPED_TRACE(::testing::Message() << steps.size() << " steps, first " << steps[0]);
        Processor* live = make();
        Processor* twin = make();
        // Both processors get the same preset 0 values, so a preset step leads to the same result
        // on each.
        for (Processor* p : {live, twin})
        {
            CWrapperTestEffect& fx = effectOf(p);
            fx.controlTable[kFirstInt]->presetValues[0] = 500.0;
            fx.controlTable[kLevel0]->presetValues[0] = 6.0; // smoothed: only its target moves
            fx.controlTable[kAmpList]->presetValues[0] = 2.0;
            fx.joystickXControl.presetValues[0] = 0.5;
            fx.joystickYControl.presetValues[0] = 0.1;
        }
        // Only live is activated and given a block. The twin stays inactive, so it applies each
        // step at once and its getState is the expected reading.
        live->setActive(true);
        HostBlock block;
        ASSERT_EQ(live->process(block.data), kResultOk); // processing has run before
        // Prepared as activation prepares, yet inactive: a glide's target is the effect's aim.
        ProcessSetup setup{kRealtime, kSample32, 64, 44100.0};
        ASSERT_EQ(twin->setupProcessing(setup), kResultOk);
        const Bytes before = stateOf(live);
        for (Step step : steps)
        {
            give(live, step);
            give(twin, step);
        }
        const Bytes expected = stateOf(twin);
        // Every row must change the state, so that a live processor stuck on its old bytes cannot
        // pass.
        EXPECT_NE(expected, before);
        EXPECT_EQ(stateOf(live), expected);
    }
}

// While active, getState after each block reads what the effect holds, as an inactive twin
// given the same blocks reads it from the effect directly: automation, glides, bypass and
// blocks where nothing changes.
TEST_F(StateStream, GetStateWhileActiveFollowsTheBlocks)
{
    // Host automation given to both processors at block `block`. The values drive an int, level 0
    // in two steps, the amp list and the bypass on and then off.
    struct Change
    {
        int block;
        ParamID id;
        double value;
    };
    const Change changes[] = {
        {1, kFirstInt, 0.3}, {2, kLevel0, 0.9}, {4, kParamBypass, 1.0},
        {5, kAmpList, 1.0},  {6, kLevel0, 0.1}, {7, kParamBypass, 0.0},
    };
    Processor* live = make();
    Processor* twin = make();
    ProcessSetup setup{kRealtime, kSample32, 64, 44100.0};
    twin->setupProcessing(setup); // prepared as activation prepares, yet inactive
    live->setActive(true);
    HostBlock liveBlock, twinBlock;
    // 40 blocks let the level glides settle, so the comparison also covers plain blocks after each
    // change.
    for (int block = 0; block < 40; ++block)
    {
        liveBlock.renew();
        twinBlock.renew();
        for (const Change& change : changes)
            if (change.block == block)
            {
                liveBlock.inChanges.add(change.id, 0, change.value);
                twinBlock.inChanges.add(change.id, 0, change.value);
            }
        liveBlock.fill(0.1f, -0.1f);
        twinBlock.fill(0.1f, -0.1f);
        ASSERT_EQ(live->process(liveBlock.data), kResultOk);
        ASSERT_EQ(twin->process(twinBlock.data), kResultOk);
        // After every block, both processors must hold the same state, byte for byte.
        ASSERT_EQ(stateOf(live), stateOf(twin)) << "block " << block;
    }
}

// Host values a caller has not yet delivered, laid over the state, read as the block that takes
// them in leaves it: every kind of control and taper, the bypass and the joystick, one value
// after another for the same parameter, while a preset and a glide are under way; parameters
// outside the state change nothing.
TEST_F(StateStream, PendingChangesReadAsTheBlockThatTakesThemInLeavesTheState)
{
    // All of a change's points are queued at offset 0, and the processor keeps only the last one.
    // For example, the amp list at 0.2 and then 0.55 ends at 0.55.
    struct Change
    {
        ParamID id;
        std::vector<double> points; // the last one counts
    };
    // The last row mixes out-of-range values: a NaN log frequency and an amp list at 1.5. The mod
    // wheel row touches a parameter that has no field in the state, so it must leave the state as
    // it is.
    const std::vector<std::vector<Change>> rows = {
        {{kLevel0, {0.9}}},
        {{kLogFreq, {0.37}}, {kVoltOctRate, {0.61}}, {kBrightness, {0.3}}},
        {{kFirstInt, {0.123457}}, {kAmpList, {0.2, 0.55}}, {kFirstList, {0.49}}},
        {{kParamBypass, {0.7}}, {kParamJoystickX, {0.8}}, {kParamJoystickY, {0.1}}},
        {{kParamMidiModWheel, {0.5}}},
        {{kLevel0, {0.2}}, {kLogFreq, {std::nan("")}}, {kAmpList, {1.5}}},
    };
    Processor* p = make();
    effectOf(p).controlTable[kLevel0]->presetValues[0] = 6.0;
    p->setActive(true);
    HostBlock block;
    ASSERT_EQ(p->process(block.data), kResultOk);
    // Selecting preset 0 after a block leaves it pending, so the first row's changes are laid over
    // a preset that has not been taken in yet. Level 0's preset value of 6 also starts a glide.
    ASSERT_EQ(p->setParamNormalized(kParamFactoryPresets, 0.0), kResultOk); // handed off
    for (const auto& changes : rows)
    {
        SCOPED_TRACE(::testing::Message() << "row from parameter " << changes[0].id);
        block.renew();
        for (const Change& change : changes)
            for (double value : change.points)
                block.inChanges.add(change.id, 0, value);
        MemoryStream stream;
        // Writes the state as it will be once these changes are applied, before the block applies
        // them. The block then runs, and its state must match those bytes.
        ASSERT_EQ(p->getStateWithChanges(&stream, &block.inChanges), kResultOk);
        const auto* bytes = reinterpret_cast<const uint8_t*>(stream.getData());
        const Bytes pending(bytes, bytes + stream.getSize());
        ASSERT_EQ(p->process(block.data), kResultOk);
        EXPECT_EQ(pending, stateOf(p));
    }
    MemoryStream stream;
    // With no changes, getStateWithChanges writes the current state.
    EXPECT_EQ(p->getStateWithChanges(&stream, nullptr), kResultOk);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.getData());
    EXPECT_EQ(Bytes(bytes, bytes + stream.getSize()), stateOf(p));
}

// Everything a restore writes into p's effect: each control's variable and, where it glides,
// where its smoother stands and aims; the joystick axes likewise; the bypass.
std::vector<double> restoredValuesOf(Processor* p)
{
    // Collects the effect's plain values in a fixed order. For each smoothed record it adds the
    // target and both smoother states, then each joystick axis with its smoother, then the bypass
    // as 1 or 0. Two processors compare equal only if all of these match.
    const CWrapperTestEffect& fx = *static_cast<CWrapperTestEffect*>(p->getProduct());
    std::vector<double> values(std::begin(fx.floats), std::end(fx.floats));
    values.insert(values.end(), std::begin(fx.lists), std::end(fx.lists));
    values.insert(values.end(), std::begin(fx.ints), std::end(fx.ints));
    values.push_back(fx.brightness);
    auto addSmoother = [&values](const CControlRecord& record)
    {
        if (record.smoothingEnabled)
            values.insert(values.end(), {record.smoothingTarget, record.smoother.floatState,
                                         record.smoother.doubleState});
    };
    for (int32 i = 0; i < fx.controlCount; ++i)
        if (const CControlRecord* record = fx.controlTable[i])
            addSmoother(*record);
    for (const CControlRecord* axis : {&fx.joystickXControl, &fx.joystickYControl})
    {
        values.push_back(axis->joystickValue);
        addSmoother(*axis);
    }
    values.push_back(p->isBypassed() ? 1.0 : 0.0);
    return values;
}

// Host values taken in while inactive (as the VST 2.4 entry takes in those set while suspended)
// leave the effect as a restore of the stream getStateWithChanges writes with them would: at
// once, not gliding there, over every field type and taper, the range ends, clamped and NaN
// values, values the audio thread cannot hold (which the restore flushes to 0), gliding and
// jumping smoothers and joystick axes; parameters outside the state change nothing.
TEST_F(StateStream, RestoredChangesLeaveWhatARestoreOfTheirStreamWould)
{
    struct Change
    {
        ParamID id;
        double value;
    };
    struct Row
    {
        std::vector<Change> changes;
        bool flushed; // the stream carries a value that the restore flushes to 0
        bool flushedWhenGliding;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // flushed marks a value that the restore turns to 0, so the saved stream then differs from the
    // one that was written. 1e-40 is subnormal as a float and is flushed in both modes. 1e-36 is a
    // normal float but too small for a glide to hold, so only the gliding run flushes it.
    const Row rows[] = {
        {{{kLevel0, 0.0}}, false, false},
        {{{kLevel0, 1.0}}, false, false},
        {{{kLevel0, 0.8}}, false, false},
        {{{kLogFreq, 0.0}}, false, false},
        {{{kLogFreq, 1.0}}, false, false},
        {{{kLogFreq, 0.37}}, false, false},
        {{{kVoltOctRate, 0.0}}, false, false},
        {{{kVoltOctRate, 1.0}}, false, false},
        {{{kVoltOctRate, 0.61}}, false, false},
        {{{kFirstList, 1.0}}, false, false},
        {{{kFirstList, 0.49}}, false, false},
        {{{kAmpList, 0.0}}, false, false},
        {{{kAmpList, 0.55}}, false, false},
        {{{kFirstInt, 0.0}}, false, false},
        {{{kFirstInt, 1.0}}, false, false},
        {{{kFirstInt, 0.123457}}, false, false},
        {{{kBrightness, 0.0}}, false, false},
        {{{kBrightness, 1.0}}, false, false},
        {{{kBrightness, 0.3}}, false, false},
        {{{kBrightness, 1e-40}}, true, true},  // subnormal as a float
        {{{kBrightness, 1e-36}}, false, true}, // normal, but under what a glide holds
        {{{kBrightness, 1e-30}}, false, false},
        {{{kParamBypass, 0.0}}, false, false},
        {{{kParamBypass, 0.7}}, false, false},
        {{{kParamJoystickX, 0.0}}, false, false},
        {{{kParamJoystickX, 1.0}}, false, false},
        {{{kParamJoystickY, 0.1}}, false, false},
        {{{kParamJoystickY, 0.5}}, false, false},
        {{{kParamMidiModWheel, 0.5}, {kParamFactoryPresets, 0.0}}, false, false},
        {{{kLevel0, 1.5}, {kLogFreq, -0.5}, {kFirstInt, nan}, {kAmpList, 0.9}}, false, false},
        {{{kLevel0, 0.2},
          {kAmpList, 1.0},
          {kFirstInt, 0.5},
          {kBrightness, 0.9},
          {kParamJoystickX, 0.25},
          {kParamJoystickY, 0.75},
          {kParamBypass, 0.0}},
         false,
         false},
    };
    // Each row runs twice: once with brightness and the joystick jumping, once with both gliding.
    for (bool gliding : {false, true})
    {
        TestEffectOptions options;
        options.smoothBrightness = gliding;
        options.smoothJoystick = gliding;
        // Every kind of value away from its default, as a restore leaves it.
        Bytes base = stateOf(make(options));
        put(base, kFloatsAt + 4 * kLevel0, 0.25f);
        put(base, kListsAt + 4 * 2, uint32_t{3});
        put(base, kIntsAt + 4, int32_t{777});
        put(base, kDoubleAt, 0.75);
        put(base, kBypassAt, int16_t{1});
        put(base, kJoystickAt, 0.5f);
        put(base, kJoystickAt + 4, -0.25f);
        for (const Row& row : rows)
        {
            SCOPED_TRACE(::testing::Message()
                         << (gliding ? "gliding, " : "") << "row from parameter "
                         << row.changes[0].id << " at " << row.changes[0].value);
            Tarnwick::Hosting::ParameterChanges changes(16, 1);
            for (const Change& change : row.changes)
                ASSERT_TRUE(changes.add(change.id, 0, change.value));
            Processor* restored = make(options);
            Processor* taken = make(options);
            // Both processors are set up but never activated. restoreChanges works only while
            // inactive, and setupProcessing gives the smoothers a rate.
            for (Processor* p : {restored, taken})
            {
                ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
                ASSERT_EQ(p->setupProcessing(setup), kResultOk);
                ASSERT_EQ(setStateOf(p, base), kResultOk);
            }
            MemoryStream stream;
            // restored gets the stream that getStateWithChanges wrote with the changes and loads
            // it. taken gets the same changes through restoreChanges. Their effect values and
            // saved state must be identical.
            ASSERT_EQ(restored->getStateWithChanges(&stream, &changes), kResultOk);
            const auto* bytes = reinterpret_cast<const uint8_t*>(stream.getData());
            const Bytes withChanges(bytes, bytes + stream.getSize());
            ASSERT_EQ(setStateOf(restored, withChanges), kResultOk);

            ASSERT_EQ(taken->restoreChanges(&changes), kResultOk);
            EXPECT_EQ(restoredValuesOf(taken), restoredValuesOf(restored));
            const Bytes saved = stateOf(taken);
            EXPECT_EQ(saved, stateOf(restored));
            if (gliding ? row.flushedWhenGliding : row.flushed)
                EXPECT_NE(saved, withChanges);
            else
                EXPECT_EQ(saved, withChanges);
        }
    }
}

// Only an inactive component takes changes in so; while active the block does.
TEST_F(StateStream, ChangesAreRestoredOnlyWhileInactive)
{
    // A single change that sets level 0 to normalized 1.0. That maps to the top of its -12..12
    // range, so the effect must then hold 12.
    Tarnwick::Hosting::ParameterChanges changes(1, 1);
    ASSERT_TRUE(changes.add(kLevel0, 0, 1.0));
    Processor* p = make();
    ASSERT_EQ(p->setActive(true), kResultOk);
    HostBlock block;
    ASSERT_EQ(p->process(block.data), kResultOk);
    const Bytes before = stateOf(p);
    // While active, the block owns the changes, so restoreChanges refuses and the state stays
    // unchanged.
    EXPECT_EQ(p->restoreChanges(&changes), kResultFalse);
    EXPECT_EQ(stateOf(p), before);
    ASSERT_EQ(p->setActive(false), kResultOk);
    // Once inactive, a null change list is accepted and changes nothing. A real list is applied at
    // once.
    EXPECT_EQ(p->restoreChanges(nullptr), kResultOk);
    EXPECT_EQ(stateOf(p), before);
    EXPECT_EQ(p->restoreChanges(&changes), kResultOk);
    EXPECT_EQ(effectOf(p).floats[kLevel0], 12.0f);
    // A processor without an effect has nowhere to put the changes, so restoreChanges refuses
    // them.
    EXPECT_EQ(makeWithoutEffect()->restoreChanges(&changes), kResultFalse);
}

// Restores, runs a few blocks and saves, as a host's session reload does.
Bytes restoreRunAndSave(Processor* p, const Bytes& state)
{
    // The state is read back through componentStateOf after the component is deactivated again.
    // What it returns is what a host would save at the end of the session.
    EXPECT_EQ(setComponentStateFrom(p, state), kResultOk);
    EXPECT_EQ(p->setActive(true), kResultOk);
    HostBlock block(256);
    block.fill(0.5f, -0.5f);
    // Eight blocks of 256 samples each give any smoother time to move if it were not already
    // holding still.
    for (int b = 0; b < 8; ++b)
    {
        block.renew();
        EXPECT_EQ(p->process(block.data), kResultOk);
    }
    EXPECT_EQ(p->setActive(false), kResultOk);
    return componentStateOf(p);
}

// A smoothed control restored at any accepted value holds it: the state saves back byte for
// byte, except that magnitudes the smoother cannot hold still (a few times the smallest normal
// float, up to about 3.6e-35 for a 100 ms glide) are flushed to 0 on restore, and from then on
// also save back unchanged.
TEST_F(StateStream, SmoothedValuesRestoreToThemselves)
{
    // The smallest normal float, about 1.18e-38. The flushed cases run from below it up to 3e-35.
    // 1e-34 and everything larger are kept.
    constexpr float kMin = std::numeric_limits<float>::min();
    struct Case
    {
        float value;
        bool flushed;
    };
    // Each case is tried only on the fields whose range holds it. For example, -3.25 fits level
    // 0's -12..12 range but is skipped for brightness (0..1) and for the joystick axes (-1..1).
    const Case cases[] = {
        {1e-37f, true},    {-1e-37f, true}, {kMin, true},    {-kMin, true},    {kMin / 8, true},
        {5e-37f, true},    {3e-35f, true},  {1e-34f, false}, {1e-30f, false},  {-1e-30f, false},
        {2.5e-29f, false}, {0.0f, false},   {-0.0f, false},  {1e-7f, false},   {0.1f, false},
        {-0.75f, false},   {1.0f, false},   {-3.25f, false}, {11.999f, false}, {-12.0f, false},
    };
    struct Field
    {
        const char* name;
        size_t at;
        bool isDouble;
        float low, high;
    };
    const Field fields[] = {
        {"float Level 0", kFloatsAt + 4 * kLevel0, false, -12.0f, 12.0f},
        {"double Brightness", kDoubleAt, true, 0.0f, 1.0f},
        {"joystick X", kJoystickAt, false, -1.0f, 1.0f},
        {"joystick Y", kJoystickAt + 4, false, -1.0f, 1.0f},
    };
    // The flush threshold depends on the glide's length in samples, so three sample rates are
    // tried.
    for (double rate : {22050.0, 48000.0, 192000.0})
    {
        for (const Field& field : fields)
        {
            for (const Case& c : cases)
            {
                if (c.value < field.low || c.value > field.high)
                    continue;
                SCOPED_TRACE(testing::Message() << rate << " Hz, " << field.name << " " << c.value);
                TestEffectOptions options;
                options.smoothBrightness = true;
                options.smoothJoystick = true;
                Processor* p = make(options);
                ProcessSetup setup{kRealtime, kSample32, 256, rate};
                ASSERT_EQ(p->setupProcessing(setup), kResultOk);
                Bytes restored = stateOf(p);
                if (field.isDouble)
                    put(restored, field.at, static_cast<double>(c.value));
                else
                    put(restored, field.at, c.value);
                // Three reload cycles in a row. The first may flush a value, and every later cycle
                // must save back exactly what it loaded, so a flushed value stays at 0.
                const Bytes first = restoreRunAndSave(p, restored);
                const Bytes second = restoreRunAndSave(p, first);
                const Bytes third = restoreRunAndSave(p, second);
                EXPECT_EQ(second, first);
                EXPECT_EQ(third, second);
                if (c.flushed)
                {
                    Bytes zeroed = restored;
                    if (field.isDouble)
                        put(zeroed, field.at, 0.0);
                    else
                        put(zeroed, field.at, 0.0f);
                    EXPECT_EQ(first, zeroed);
                }
                else
                    EXPECT_EQ(first, restored);
            }
        }
    }
}

// A control without a glide restored at a subnormal value holds 0 from the restore on: the
// audio thread would flush it at the first block, so the state saves back the same before
// processing and after. Normal values, however small, are kept.
TEST_F(StateStream, UnsmoothedSubnormalValuesRestoreAsZero)
{
    // Without smoothing, only subnormals are flushed. kMin itself and anything larger is kept.
    // kTiniest is the smallest positive subnormal.
    constexpr float kMin = std::numeric_limits<float>::min();
    constexpr float kTiniest = std::numeric_limits<float>::denorm_min();
    struct Case
    {
        float value;
        bool flushed;
    };
    const Case cases[] = {
        {3.57e-43f, true}, {-3.57e-43f, true}, {kTiniest, true}, {kMin / 2, true},
        {-kMin / 8, true}, {kMin, false},      {-kMin, false},   {1e-37f, false},
        {1e-30f, false},   {0.0f, false},      {0.5f, false},
    };
    struct Field
    {
        const char* name;
        size_t at;
        bool isDouble;
        float low;
    };
    const Field fields[] = {
        {"double Brightness", kDoubleAt, true, 0.0f},
        {"joystick X", kJoystickAt, false, -1.0f},
        {"joystick Y", kJoystickAt + 4, false, -1.0f},
    };
    for (const Field& field : fields)
    {
        for (const Case& c : cases)
        {
            // Fields whose range starts at 0 skip the negative cases. For example, brightness
            // skips -3.57e-43 and -kMin / 8, while the joystick axes test both.
            if (c.value < field.low)
                continue;
            SCOPED_TRACE(testing::Message() << field.name << " " << c.value);
            Processor* p = make();
            ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
            ASSERT_EQ(p->setupProcessing(setup), kResultOk);
            Bytes restored = stateOf(p);
            Bytes expected = restored;
            if (field.isDouble)
            {
                put(restored, field.at, static_cast<double>(c.value));
                put(expected, field.at, c.flushed ? 0.0 : static_cast<double>(c.value));
            }
            else
            {
                put(restored, field.at, c.value);
                put(expected, field.at, c.flushed ? 0.0f : c.value);
            }
            ASSERT_EQ(setComponentStateFrom(p, restored), kResultOk);
            // The flush must already show in the state before the first block, and it must stay
            // the same after a block and after deactivation.
            EXPECT_EQ(stateOf(p), expected) << "before processing";
            ASSERT_EQ(p->setActive(true), kResultOk);
            HostBlock block(256);
            block.fill(0.5f, -0.5f);
            ASSERT_EQ(p->process(block.data), kResultOk);
            EXPECT_EQ(stateOf(p), expected) << "after a block";
            ASSERT_EQ(p->setActive(false), kResultOk);
            EXPECT_EQ(stateOf(p), expected) << "after processing";
        }
    }
}

// Without an effect, getState writes nothing and both restore paths refuse, even a stream of the
// right length.
TEST_F(StateStream, WithoutAnEffectNothingIsRead)
{
    Processor* p = makeWithoutEffect();
    Steinberg::MemoryStream stream;
    EXPECT_EQ(p->getState(&stream), kResultFalse);
    EXPECT_EQ(stream.getSize(), 0);
    EXPECT_EQ(setStateOf(p, Bytes(kStateBytes, 0)), kResultFalse);
    EXPECT_EQ(setComponentStateOf(p, Bytes(kStateBytes, 0)), kResultFalse);
}

} // namespace

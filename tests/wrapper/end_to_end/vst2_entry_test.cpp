// The module's VST 2.4 entry as a VST 2.4 host uses it: dlopen, VSTPluginMain with the host's
// callback, and the effect record's dispatcher and process calls.
#include "host_run.h"
#include "tests/common/list_step_probes.h"
#include "tests/common/vst2_host_values.h"
#include "vst2_bridge/vst2_abi.h"
#include "vst2_module_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Tarnwick::Vst2;

using vst2_module::EntryProc;

constexpr int32_t kBrightnessIndex = 117; // list index = parameter index of the test effect

intptr_t noVstHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return 0 * opcode;
}

class Vst2Entry : public vst2_module::Vst2ModuleTest
{
protected:
    void SetUp() override { load(TEST_MODULE); }

    static intptr_t dispatch(AEffect* e, int32_t opcode, intptr_t value = 0, void* ptr = nullptr,
                             float opt = 0.0f)
    {
        return e->dispatcher(e, opcode, 0, value, ptr, opt);
    }

    // One processReplacing call over `frames` of a constant stereo input.
    static std::vector<float> process(AEffect* e, float input, int32_t frames)
    {
        std::vector<float> in(static_cast<size_t>(frames), input);
        std::vector<float> left(static_cast<size_t>(frames), -1.0f), right = left;
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        e->processReplacing(e, inputs, outputs, frames);
        EXPECT_EQ(left, right);
        return left;
    }

    static std::vector<unsigned char> chunk(AEffect* e)
    {
        void* data = nullptr;
        const intptr_t size = dispatch(e, effGetChunk, 0, &data);
        if (size <= 0 || !data)
            return {};
        const auto* bytes = static_cast<const unsigned char*>(data);
        return std::vector<unsigned char>(bytes, bytes + size);
    }
};

TEST_F(Vst2Entry, AHostReportingVersionZeroGetsNothing)
{
    EXPECT_EQ(main(&noVstHost), nullptr);
    EXPECT_EQ(legacyMain(&noVstHost), nullptr);
    EXPECT_EQ(main(nullptr), nullptr);
}

TEST_F(Vst2Entry, TheEffectRecordCarriesTheIdentityAndParameters)
{
    for (EntryProc entry : {main, legacyMain})
    {
        AEffect* effect = open(entry);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->magic, kEffectMagic);
        EXPECT_EQ(effect->uniqueID, 0x724D3D39);
        EXPECT_EQ(effect->numParams, 137); // the factory presets are the programs
        EXPECT_EQ(effect->numInputs, 2);
        EXPECT_EQ(effect->numOutputs, 2);
        EXPECT_TRUE(effect->flags & kFlagCanReplacing);
        EXPECT_TRUE(effect->flags & kFlagProgramChunks);
        char name[kMaxParamStrLen + 1] = {};
        effect->dispatcher(effect, effGetParamName, kBrightnessIndex, 0, name, 0.0f);
        EXPECT_STREQ(name, "Brightne"); // cut to the ABI's eight characters
    }
}

TEST_F(Vst2Entry, ResumedEffectProcessesAndTakesParameters)
{
    AEffect* effect = open(main);
    ASSERT_NE(effect, nullptr);
    vst2_host_values::resume(effect, 256);
    for (float y : process(effect, 0.5f, 300)) // longer than a block: processed in two
        ASSERT_FLOAT_EQ(y, 0.5f * 0.25f);
    effect->setParameter(effect, kBrightnessIndex, 0.8f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, kBrightnessIndex), 0.8f);
    for (float y : process(effect, 0.5f, 64))
        ASSERT_FLOAT_EQ(y, 0.5f * 0.8f);
    dispatch(effect, effMainsChanged, 0);
    for (float y : process(effect, 0.5f, 16)) // suspended: silence
        ASSERT_EQ(y, 0.0f);
}

TEST_F(Vst2Entry, AScanSeesMidiInputAndTheVersion)
{
    AEffect* effect = open(main);
    ASSERT_NE(effect, nullptr);
    struct Row
    {
        const char* feature;
        intptr_t answer;
    };
    const Row rows[] = {{"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"sendVstEvents", 0}};
    for (const Row& row : rows)
        EXPECT_EQ(effect->dispatcher(effect, effCanDo, 0, 0, const_cast<char*>(row.feature), 0.0f),
                  row.answer)
            << row.feature;
    EXPECT_EQ(dispatch(effect, effGetVstVersion), kVstVersion);
    EXPECT_EQ(dispatch(effect, effGetVendorVersion), 20); // 0.0.2.0
    EXPECT_EQ(effect->version, 20);
}

// Notes reach the effect at their frames, across the slices of a block longer than the set-up's
// block size; a controller reaches the parameter the effect maps it to, before the audio.
TEST_F(Vst2Entry, MidiEventsReachTheEffectAtTheirFrames)
{
    AEffect* effect = open(main);
    ASSERT_NE(effect, nullptr);
    vst2_host_values::resume(effect, 16);
    auto midi = [](int32_t frame, int status, int data1, int data2)
    {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.deltaFrames = frame;
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        return event;
    };
    VstMidiEvent events[] = {midi(3, 0x90, 32, 100), midi(20, 0x90, 64, 100),
                             midi(0, 0xB0, 74, 127)}; // Brightness (controller 74) to 1
    struct
    {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[3];
    } list{3, 0, {}};
    for (int i = 0; i < 3; ++i)
        list.events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    EXPECT_EQ(dispatch(effect, effProcessEvents, 0, &list), 1);
    const std::vector<float> y = process(effect, 0.5f, 32);
    for (int i = 0; i < 32; ++i)
    {
        const float note = i == 3 ? 32.0f / 128.0f : i == 20 ? 64.0f / 128.0f : 0.0f;
        EXPECT_FLOAT_EQ(y[i], 0.5f * 1.0f + note) << i;
    }
    // Events are for one block only.
    for (float v : process(effect, 0.5f, 32))
        ASSERT_FLOAT_EQ(v, 0.5f);
}

TEST_F(Vst2Entry, ChunksRoundTripIntoASecondInstance)
{
    AEffect* first = open(main);
    AEffect* second = open(main);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->setParameter(first, kBrightnessIndex, 0.8f); // suspended: must still reach the chunk
    const auto saved = chunk(first);
    ASSERT_EQ(saved.size(), 494u);
    EXPECT_NE(saved, chunk(second));
    EXPECT_EQ(dispatch(second, effSetChunk, static_cast<intptr_t>(saved.size()),
                       const_cast<unsigned char*>(saved.data())),
              1);
    EXPECT_EQ(chunk(second), saved);
    EXPECT_FLOAT_EQ(second->getParameter(second, kBrightnessIndex), 0.8f);
    dispatch(second, effMainsChanged, 1);
    for (float y : process(second, 0.5f, 32))
        ASSERT_FLOAT_EQ(y, 0.5f * 0.8f);
    dispatch(second, effMainsChanged, 0);

    std::vector<unsigned char> corrupt(saved.begin(), saved.begin() + 100);
    EXPECT_EQ(dispatch(second, effSetChunk, static_cast<intptr_t>(corrupt.size()), corrupt.data()),
              0);
    EXPECT_EQ(chunk(second), saved);
}

// The product's own module.
class Vst2ProductEntry : public Vst2Entry
{
protected:
    void SetUp() override { loadProduct(); }
};

// Restored as a host that keeps a chunk and the program number it read when saving: choosing
// that program again keeps the user's values.
TEST_F(Vst2ProductEntry, ChoosingTheSavedProgramAfterARestoreKeepsTheRestoredValues)
{
    AEffect* first = open(main);
    AEffect* second = open(main);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->numPrograms, 1);

    struct Row
    {
        int32_t index;
        const char* name; // effGetParamName
        float value;      // the user's
    };
    const Row rows[] = {{10, "PA Push", 0.9f}, {3, "Overdriv", 0.2f}};
    for (const Row& row : rows)
    {
        char name[kMaxParamStrLen + 1] = {};
        first->dispatcher(first, effGetParamName, row.index, 0, name, 0.0f);
        EXPECT_STREQ(name, row.name);
        first->setParameter(first, row.index, row.value);
    }
    void* data = nullptr;
    const intptr_t size = first->dispatcher(first, effGetChunk, 0, 0, &data, 0.0f);
    ASSERT_GT(size, 0);
    const intptr_t program = first->dispatcher(first, effGetProgram, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(program, 0);

    EXPECT_EQ(second->dispatcher(second, effSetChunk, 0, size, data, 0.0f), 1);
    EXPECT_EQ(second->dispatcher(second, effSetProgram, 0, program, nullptr, 0.0f), 1);
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(second->getParameter(second, row.index), row.value) << row.name;
}

// The value range and the step a host makes of a parameter's properties: the integer range
// where one is flagged, else 0..1; the integer step where flagged, else the float step.
struct HostRange
{
    float lower = 0.0f;
    float upper = 1.0f;
    float step = 0.0f;
};

HostRange hostRangeOf(const VstParameterProperties& properties)
{
    HostRange range;
    if (properties.flags & kVstParameterUsesIntegerMinMax)
    {
        range.lower = static_cast<float>(properties.minInteger);
        range.upper = static_cast<float>(properties.maxInteger);
    }
    if (properties.flags & kVstParameterUsesIntStep)
        range.step = static_cast<float>(properties.stepInteger);
    else if (properties.flags & kVstParameterUsesFloatStep)
        range.step = properties.stepFloat;
    return range;
}

// A host that sets step k of a stepped parameter as lower + k * step, with the range and the
// step it read from the parameter's properties: for every step of every stepped parameter the
// effect lands on that step and shows its item.
TEST_F(Vst2ProductEntry, EachStepAHostSetsFromThePropertiesLandsOnThatStep)
{
    AEffect* effect = open(main);
    ASSERT_NE(effect, nullptr);
    int stepped = 0;
    // Columns: kind index id type variable display units min max default enum ...
    for (const std::vector<std::string>& row : end_to_end::readTable(PARAMETER_TABLE))
    {
        ASSERT_GE(row.size(), 11u);
        if (row[0] != "control" || row[3] != "uint")
            continue;
        SCOPED_TRACE(row[5]);
        const int32_t index = std::stoi(row[1]);
        const int steps = std::stoi(row[8]) - std::stoi(row[7]);
        const std::vector<std::string> items = end_to_end::fieldsOf(row[10], ',');
        ASSERT_EQ(items.size(), static_cast<size_t>(steps) + 1);
        VstParameterProperties properties{};
        ASSERT_EQ(
            effect->dispatcher(effect, effGetParameterProperties, index, 0, &properties, 0.0f), 1);
        ASSERT_EQ(properties.label, row[5]);
        const HostRange range = hostRangeOf(properties);
        ASSERT_GT(range.step, 0.0f);
        EXPECT_EQ(std::lround((range.upper - range.lower) / range.step), steps);
        for (int k = 0; k <= steps; ++k)
        {
            effect->setParameter(effect, index, range.lower + static_cast<float>(k) * range.step);
            EXPECT_FLOAT_EQ(effect->getParameter(effect, index), static_cast<float>(k) / steps)
                << "step " << k;
            char display[kMaxParamStrLen + 1] = {};
            effect->dispatcher(effect, effGetParamDisplay, index, 0, display, 0.0f);
            EXPECT_EQ(display, items[static_cast<size_t>(k)].substr(0, kMaxParamStrLen))
                << "step " << k;
        }
        ++stepped;
    }
    EXPECT_EQ(stepped, 42);
}

// A host takes the chunk at any moment: the effect suspended, resumed with no block since the
// values were set (a host that runs it only while its transport plays), or after blocks that took
// them in while the gliding controls are still on their way. The chunk holds every value the host
// set, of every kind, as the effect holds them once they have played: restored into a fresh
// instance it gives them all back.
TEST_F(Vst2ProductEntry, AChunkHoldsEveryValueSetBeforeIt)
{
    using namespace vst2_host_values;
    struct Row
    {
        const char* moment;
        bool resumed;
        int blocksBefore; // blocks run before the values are set
        int blocksSince;  // blocks run after
    };
    const Row rows[] = {{"suspended", false, 0, 0},
                        {"resumed, no block yet", true, 0, 0},
                        {"resumed, blocks before the values and none since", true, 8, 0},
                        {"resumed, a block since", true, 0, 1},
                        {"resumed, blocks before and since", true, 8, 3}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.moment);
        AEffect* effect = open(main);
        AEffect* played = open(main);
        AEffect* restored = open(main);
        AEffect* reference = open(main);
        ASSERT_TRUE(effect && played && restored && reference);
        (row.resumed ? resume : setRateAndBlockSize)(effect, 256);
        runBlocks(effect, row.blocksBefore, 256);
        const std::vector<HostValue> values = valuesAwayFrom(effect, 0);
        ASSERT_EQ(values.size(), 121u); // the 118 controls, the bypass and the joystick axes
        setHostValues(effect, values);
        runBlocks(effect, row.blocksSince, 256);

        const std::vector<unsigned char> saved = chunkOf(effect);
        ASSERT_EQ(saved.size(), 494u);
        expectSameChunk(saved, playedChunk(played, values), values, restored, reference);
    }
}

// Where each control's value sits in the chunk (the state stream): after the 8-byte version,
// one field per control in list order, 8 bytes for a double and 4 for the others; meters have
// none. Columns as above.
std::vector<size_t> chunkOffsets(const std::vector<std::vector<std::string>>& table, size_t* length)
{
    std::vector<size_t> offsets;
    size_t offset = 8;
    for (const std::vector<std::string>& row : table)
    {
        if (row[0] != "control")
            continue;
        offsets.resize(std::max(offsets.size(), std::stoul(row[1]) + 1));
        offsets[std::stoul(row[1])] = offset;
        offset += row[3] == "double" ? 8 : 4;
    }
    *length = offset + 2 + 8; // bypass, joystick
    return offsets;
}

// A host that shows a stepped parameter's value between two steps (a plain slider, an
// automation ramp, a MIDI learn) shows the item the effect plays, as the chunk saves it.
TEST_F(Vst2ProductEntry, TheDisplayOfAValueBetweenStepsNamesTheItemPlayed)
{
    AEffect* effect = open(main);
    ASSERT_NE(effect, nullptr);
    vst2_host_values::resume(effect, 64);
    const auto table = end_to_end::readTable(PARAMETER_TABLE);
    size_t length = 0;
    const std::vector<size_t> offsets = chunkOffsets(table, &length);
    float in[1] = {}, left[1] = {}, right[1] = {};
    float* inputs[2] = {in, in};
    float* outputs[2] = {left, right};
    int stepped = 0;
    for (const std::vector<std::string>& row : table)
    {
        if (row[0] != "control" || row[3] != "uint")
            continue;
        ++stepped;
        const int32_t index = std::stoi(row[1]);
        const std::vector<std::string> items = end_to_end::fieldsOf(row[10], ',');
        const std::vector<double> probes = listStepProbes(static_cast<int>(items.size()) - 1);
        std::ostringstream wrong;
        wrong.precision(9);
        int wrongCount = 0;
        for (double probe : probes)
        {
            const auto v = static_cast<float>(probe);
            effect->setParameter(effect, index, v);
            effect->processReplacing(effect, inputs, outputs, 1);
            const std::vector<unsigned char> saved = chunk(effect);
            ASSERT_EQ(saved.size(), length);
            uint32_t played = 0;
            for (int b = 0; b < 4; ++b)
                played |= uint32_t{saved[offsets[static_cast<size_t>(index)] + b]} << (8 * b);
            ASSERT_LT(played, items.size());
            char display[kMaxParamStrLen + 1] = {};
            effect->dispatcher(effect, effGetParamDisplay, index, 0, display, 0.0f);
            if (display != items[played].substr(0, kMaxParamStrLen))
            {
                ++wrongCount;
                wrong << " " << v << " plays " << items[played] << ", shows " << display;
            }
        }
        EXPECT_EQ(wrongCount, 0) << row[5] << ", of " << probes.size() << ":" << wrong.str();
    }
    EXPECT_EQ(stepped, 42);
}

// How a host that keeps a plug-in's values by parameter name tells two names apart.
std::string hostKey(std::string name)
{
    for (char& c : name)
    {
        const auto u = static_cast<unsigned char>(c);
        c = std::isalnum(u) ? static_cast<char>(std::tolower(u)) : '_';
    }
    return name;
}

// The text an opcode writes into a host's buffer, one longer than any limit of the ABI.
std::string textOf(AEffect* e, int32_t opcode, int32_t index)
{
    char buffer[256];
    std::memset(buffer, 'Z', sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = 0;
    e->dispatcher(e, opcode, index, 0, buffer, 0.0f);
    return buffer;
}

// No text of the product has a question mark: one stands for a character left unspelt.
void expectPrintable(const std::string& text, int maxChars, const std::string& what)
{
    EXPECT_LE(text.size(), static_cast<size_t>(maxChars)) << what << ": " << text;
    for (char c : text)
        EXPECT_TRUE(c >= 0x20 && c < 0x7F && c != '?') << what << ": " << text;
}

// A host keeps each value under the parameter's name: no two names alike to it, each of the
// ABI's eight characters at most. A title whose eight-character cut is already one of a kind
// keeps it, so the values users saved under it still load; the others are abbreviated, and the
// abbreviations are keys of saved values too.
TEST_F(Vst2ProductEntry, ParameterNamesAreEightCharactersAHostTellsApart)
{
    const std::map<std::string, std::string> abbreviated = {
        {"Chorus Depth", "ChoDepth"},     {"Chorus Delay", "ChoDelay"},
        {"Flanger Rate", "FlaRate"},      {"Flanger Depth", "FlaDepth"},
        {"Flanger LFO Type", "FlaLFOTy"}, {"Flanger Feedback", "FlaFeedb"},
        {"Flanger Delay", "FlaDelay"},    {"Flanger OffOn", "FlaOffOn"},
        {"Vibrato Rate", "VibRate"},      {"Vibrato Depth", "VibDepth"},
        {"Vibrato LFO Type", "VibLFOTy"}, {"Vibrato OffOn", "VibOffOn"},
        {"VectorJoystick X", "VectorJX"}, {"VectorJoystick Y", "VectorJY"}};
    AEffect* effect = open(main);
    ASSERT_NE(effect, nullptr);
    std::map<std::string, int> cutsByKey;
    for (int32_t i = 0; i < effect->numParams; ++i)
        ++cutsByKey[hostKey(vst2_host_values::labelOf(effect, i).substr(0, kMaxParamStrLen))];
    std::set<std::string> keys;
    size_t abbreviations = 0;
    for (int32_t i = 0; i < effect->numParams; ++i)
    {
        const std::string title = vst2_host_values::labelOf(effect, i);
        const std::string cut = title.substr(0, kMaxParamStrLen);
        const std::string name = textOf(effect, effGetParamName, i);
        expectPrintable(name, kMaxParamStrLen, title);
        EXPECT_TRUE(keys.insert(hostKey(name)).second) << title << ": " << name;
        const auto row = abbreviated.find(title);
        abbreviations += row != abbreviated.end();
        EXPECT_EQ(name, cutsByKey[hostKey(cut)] == 1 ? cut
                        : row != abbreviated.end()   ? row->second
                                                     : "an abbreviation")
            << title;
    }
    EXPECT_EQ(abbreviations, abbreviated.size());
}

// Every text the effect hands a VST 2.4 host is printable ASCII within its opcode's limit: the
// effect's strings, the program names, and each parameter's name, unit, properties and display
// at values across its range and at its steps.
TEST_F(Vst2ProductEntry, EveryTextAHostGetsIsPrintableAscii)
{
    AEffect* effect = open(main);
    ASSERT_NE(effect, nullptr);
    const std::pair<int32_t, int> strings[] = {{effGetEffectName, kMaxEffectNameLen},
                                               {effGetVendorString, kMaxVendorStrLen},
                                               {effGetProductString, kMaxProductStrLen}};
    for (auto [opcode, maxChars] : strings)
        expectPrintable(textOf(effect, opcode, 0), maxChars, "effect string");
    for (int32_t p = 0; p < effect->numPrograms; ++p)
        expectPrintable(textOf(effect, effGetProgramNameIndexed, p), kMaxProgNameLen, "program");
    expectPrintable(textOf(effect, effGetProgramName, 0), kMaxProgNameLen, "program");
    for (int32_t i = 0; i < effect->numParams; ++i)
    {
        VstParameterProperties properties{};
        ASSERT_EQ(effect->dispatcher(effect, effGetParameterProperties, i, 0, &properties, 0.0f),
                  1);
        const std::string title = properties.label;
        expectPrintable(title, kMaxLabelLen, "label");
        expectPrintable(std::string(properties.shortLabel, strnlen(properties.shortLabel, 8)),
                        kMaxShortLabelLen, title);
        expectPrintable(
            std::string(properties.categoryLabel, strnlen(properties.categoryLabel, 24)), 23,
            title);
        expectPrintable(textOf(effect, effGetParamName, i), kMaxParamStrLen, title);
        expectPrintable(textOf(effect, effGetParamLabel, i), kMaxParamStrLen, title);
        std::vector<float> values;
        for (int k = 0; k <= 7; ++k)
            values.push_back(static_cast<float>(k) / 7.0f);
        const int steps = vst2_host_values::stepsOf(effect, i);
        for (int k = 0; steps > 0 && k <= steps; ++k)
            values.push_back(static_cast<float>(k) / static_cast<float>(steps));
        for (float v : values)
        {
            effect->setParameter(effect, i, v);
            expectPrintable(textOf(effect, effGetParamDisplay, i), kMaxParamStrLen,
                            title + " at " + std::to_string(v));
        }
    }
}

// The level meters of an effect that hears silence read minus infinity, spelt out.
TEST_F(Vst2ProductEntry, LevelMetersAtSilenceShowMinusInf)
{
    AEffect* effect = open(main);
    ASSERT_NE(effect, nullptr);
    vst2_host_values::resume(effect, 256);
    for (int b = 0; b < 8; ++b)
        process(effect, 0.0f, 256);
    std::set<std::string> meters = {"INL", "INR", "OUTL", "OUTR"};
    for (int32_t i = 0; i < effect->numParams; ++i)
    {
        const std::string title = vst2_host_values::labelOf(effect, i);
        if (meters.erase(title))
        {
            EXPECT_EQ(textOf(effect, effGetParamDisplay, i), "-inf") << title;
        }
    }
    EXPECT_TRUE(meters.empty());
}

} // namespace

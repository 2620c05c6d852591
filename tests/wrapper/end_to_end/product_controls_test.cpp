// Every control of the real bundle, through the offline host: moved away from its default it
// changes the sound, or leaves it bit-identical where no block reads it in that setting. The
// power modes and the host's bypass give their exact outputs.
#include "product_run.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace
{

using namespace end_to_end;

constexpr int kRate = 44100;
// This is 11025 frames, a quarter second at 44.1 kHz.
constexpr size_t kFrames = kRate / 4;
constexpr int kMaxLag = 512;      // the engines' and the equaliser's latencies differ by less
// The residual is an energy ratio: 10 · log10(1e-6) = −60 dB.
constexpr double kAudible = 1e-6; // residual energy after alignment: -60 dB
constexpr const char* kInputName = "input.wav";

// A row is always compared with a render of its own context's settings alone.
enum Context
{
    kDefaults,
    kMonoMode,
    kAllOn, // every stage on, the compressor compressing hard, short echoes, some width
    kModelMG,
    kModelHG,
    kModelUHG,
    kBright,
    kContextCount
};

// kDefaults and kContextCount fall to the default case and add no settings.
Args contextSettings(Context context)
{
    switch (context)
    {
        case kMonoMode:
            return {"StereoMono=1"};
        case kAllOn:
            // "Threshold=-60" and "Ratio=4" make the compressor compress hard; "TD Delay mSec=50"
            // gives the short echoes.
            return {"Dist Off/On=1",       "EQ5 OffOn=1",      "Phaser OffOn=1",
                    "Flanger OffOn=1",     "ChorusOffOn=1",    "Vibrato OffOn=1",
                    "TD OffOn=1",          "TD Delay mSec=50", "Reverb Off/ON=1",
                    "Compressor Off/On=1", "Threshold=-60",    "Ratio=4",
                    "TremoloOffOn=1",      "DelayOffOn=1",     "SC Filter Off/On=1",
                    "Width=0.3",           "Det Gain=18"};
        case kModelMG:
            return {"AmpModel=1"};
        case kModelHG:
            return {"AmpModel=2"};
        case kModelUHG:
            return {"AmpModel=3"};
        case kBright:
            return {"NormalBright=1"};
        default:
            return {};
    }
}

struct Row
{
    Context context;
    const char* setting; // plain value, by title (by list index where a title is a number)
    // true means the residual after alignment must exceed kAudible; false means the output must
    // equal the base sample for sample.
    bool audible;
};

// clang-format off
const Row kRows[] = {
    {kDefaults, "StereoMono=1", true},        {kDefaults, "LeftRight=1", false},
    {kMonoMode, "LeftRight=1", false},        {kDefaults, "Trim=2", true},
    {kDefaults, "Overdrive=2", true},         {kDefaults, "Gain=0.5", true},
    {kDefaults, "Volume=0.5", true},          {kDefaults, "Bass=0.9", true},
    {kDefaults, "Mids=0.1", false},            {kDefaults, "Treble=0.9", true},
    {kDefaults, "SlopeShift=2", false},        {kDefaults, "PA Push=2", true},
    {kDefaults, "CabSw=1", true},             {kDefaults, "Cab=4", true},
    {kDefaults, "Microphone=2", false},       {kDefaults, "MicDistance=1", false},
    {kDefaults, "MicPosition=1", false},      {kDefaults, "MicEnvironment=1", false},
    {kDefaults, "Session=1", false},          {kDefaults, "VintMod=1", true},
    {kDefaults, "CabVolL=2", true},           {kDefaults, "CabVolR=2", true},
    {kDefaults, "VIEW=5", false},             {kDefaults, "Width=0.5", true},
    {kAllOn, "IntSeedL=280", true},           {kAllOn, "IntSeedR=120", true},
    {kDefaults, "FullEco=1", true},           {kAllOn, "Delay=100", true},
    {kDefaults, "Delay=100", false},          {kAllOn, "Feedback=60", true},
    {kAllOn, "WetLevel=60", true},            {kDefaults, "DelayOffOn=1", true},
    {kDefaults, "TremoloOffOn=1", true},      {kAllOn, "ModRate=9", true},
    {kAllOn, "ModDepth=80", true},            {kAllOn, "LFOWaveform=3", true},
    {kDefaults, "Power=1", true},             {kDefaults, "Power=2", true},
    {kDefaults, "Power=3", true},             {kAllOn, "Chorus Rate=1", true},
    {kDefaults, "Chorus Rate=1", false},      {kAllOn, "Chorus Depth=90", true},
    {kAllOn, "Ch Wet Dry Mix=75", true},      {kAllOn, "Chorus LFO Type=1", true},
    {kAllOn, "Ch Wide Mode=1", true},         {kDefaults, "ChorusOffOn=1", true},
    {kDefaults, "Brightness=2", false},        {kDefaults, "NormalBright=1", true},
    {kDefaults, "AmpModel=3", true},          {kAllOn, "Chorus Delay=15", true},
    {kAllOn, "Threshold=-40", true},
    {kDefaults, "Threshold=-40", false},      {kAllOn, "Attack Time=150", true},
    {kAllOn, "Release Time=100", true},       {kAllOn, "Ratio=20", true},
    {kAllOn, "OutputGain=10", true},          {kAllOn, "Knee Width=10", true},
    {kAllOn, "Processor=1", true},            {kAllOn, "Time Constant=1", true},
    {kDefaults, "LG1=1.8", true},             {kDefaults, "LG2=0.5", true},
    {kDefaults, "MG1=1.4", false},            {kBright, "Brightness=2", true},
    {kAllOn, "Det Gain=6", true},            {kDefaults, "HG1=0.5", false},
                
    {kDefaults, "XG1=1.1", false},            
                
    {kModelMG, "MG1=1.4", true},              {kModelMG, "MG2=0.5", true},
    {kModelMG, "MG3=1.3", true},              {kModelHG, "HG1=0.5", true},
    {kModelHG, "HG2=1.7", true},              {kModelHG, "HG3=0.5", true},
    {kModelUHG, "XG1=1.1", true},             {kModelUHG, "XG2=0.3", true},
    {kModelUHG, "XG3=0.4", true},             {kModelUHG, "XG4=0.5", true},
                {kAllOn, "Dist Gain=0.8", true},
    {kAllOn, "Dist Tone=0.9", true},          {kAllOn, "Dist Volume=1.5", true},
    {kDefaults, "Dist Off/On=1", true},       {kAllOn, "Dist SlopeShift=2", true},
    {kAllOn, "Tone Type=1", true},            {kAllOn, "Critical Freq=100", true},
    {kAllOn, "Q=5", true},                    {kAllOn, "SC Filter Off/On=0", true},
    {kDefaults, "SC Filter Off/On=1", false}, {kAllOn, "Signal Source=1", false},
    {kAllOn, "Compressor Off/On=0", true},    {kAllOn, "Comp Meter=1", false},
    {kAllOn, "Phaser Rate=2", true},          {kAllOn, "Phaser Depth=90", true},
    {kAllOn, "Phaser LFO Type=1", true},      {kAllOn, "Ph Wide Mode=1", true},
    {kAllOn, "Phaser Intensity=90", true},    {kDefaults, "Phaser OffOn=1", true},
    {kAllOn, "Phaser Wet/Dry=90", true},      {kAllOn, "Lower FMult=8", true},
    {kAllOn, "Upper FMult=0.5", true},        {kAllOn, "Phaser Spread=0.8", true},
    {kAllOn, "88=9", true},                   {kAllOn, "89=9", true},
    {kAllOn, "90=9", true},                   {kAllOn, "91=9", true},
    {kAllOn, "92=9", true},                   {kDefaults, "88=9", false},
    {kAllOn, "EQ5 Gain=1.8", true},           {kDefaults, "EQ5 OffOn=1", true},
    {kAllOn, "EQ5 Pre/Post=1", true},         {kAllOn, "Flanger Rate=1.5", true},
    {kAllOn, "Flanger Depth=90", true},       {kAllOn, "Flanger LFO Type=1", true},
    {kAllOn, "Fl Wide Mode=1", true},         {kAllOn, "Flanger Feedback=70", true},
    {kAllOn, "Flanger Delay=3", true},        {kDefaults, "Flanger OffOn=1", true},
    {kAllOn, "Chorus Feedback=40", true},     {kAllOn, "Vibrato Rate=5", true},
    {kAllOn, "Vibrato Depth=40", true},       {kAllOn, "Vibrato LFO Type=1", true},
    {kAllOn, "Vi Wide Mode=1", true},         {kDefaults, "Vibrato OffOn=1", true},
    {kAllOn, "TD Gain=0.5", true},            {kAllOn, "TD Delay mSec=80", true},
    {kAllOn, "TD Feedback=60", true},         {kAllOn, "TD Wet=80", true},
    {kDefaults, "TD OffOn=1", true},          {kAllOn, "Reverb Time=1.5", true},
    {kDefaults, "Reverb Time=1.5", false},    {kDefaults, "Reverb Off/ON=1", true},
    {kAllOn, "Rev Wet Level=0.6", true},      {kAllOn, "Rev Gain=0.3", true},
};
// clang-format on

Args settingArgs(const Args& settings)
{
    // Each setting becomes a `--set-plain` pair, kept in list order. A row's setting is appended
    // after its context's settings, so it is given last.
    Args args;
    for (const std::string& s : settings)
        args.insert(args.end(), {"--set-plain", s});
    return args;
}

// Rows to run: all of them, or every fourth under the sanitizers' slower processes.
std::vector<size_t> rowsToRun()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Under the sanitizers only rows 0, 4, 8 and so on run.
    constexpr size_t kStride = 4;
#else
    constexpr size_t kStride = 1;
#endif
    std::vector<size_t> rows;
    for (size_t i = 0; i < std::size(kRows); i += kStride)
        rows.push_back(i);
    return rows;
}

class ProductControls : public ::testing::Test
{
protected:
    // The stereo test input is written once per test, before any render reads it.
    void SetUp() override
    {
        if (!productBuilt())
            GTEST_SKIP() << "the product bundle is not built";
        input = scratchPath(kInputName);
        ASSERT_TRUE(writeWav(input, stereoTestInput(kFrames, kRate), kRate));
    }

    // Renders each list of settings on the input file, two processes at a time.
    std::vector<ProductRun> renderAll(const std::vector<Args>& jobs, const std::string& tag)
    {
        // Each job has its own output and log path, tag plus index, so the two processes running
        // at once never share a file.
        std::vector<std::string> wavs, logs;
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            wavs.push_back(scratchPath(tag + std::to_string(i) + ".wav"));
            logs.push_back(scratchPath(tag + std::to_string(i) + ".log"));
        }
        // At most two host processes run at a time. The test reads result j as the render of
        // jobs[j].
        return runSideBySide(jobs.size(), 2,
                             [&](size_t i)
                             {
                                 Args args = {"--in", input};
                                 const Args settings = settingArgs(jobs[i]);
                                 args.insert(args.end(), settings.begin(), settings.end());
                                 return runProduct(args, wavs[i], logs[i]);
                             });
    }

    std::string input;
};

// One context per test, so that the contexts render side by side: its own render first, then
// one per row of that context.
struct Share
{
    Context context;
    // A row is taken when its running count within the context, taken modulo parts, equals part.
    int part, parts; // the context's rows taken: every parts-th, from part
};

class ProductControlsIn : public ProductControls, public ::testing::WithParamInterface<Share>
{
};

TEST_P(ProductControlsIn, EachControlChangesTheSoundOrLeavesItBitIdentical)
{
    const Context context = GetParam().context;
    std::vector<size_t> rows;
    // Job 0 is the context alone. Row k's job, with that row's setting appended, is job k + 1.
    std::vector<Args> jobs = {contextSettings(context)};
    int seen = 0;
    for (size_t r : rowsToRun())
        if (kRows[r].context == context && seen++ % GetParam().parts == GetParam().part)
        {
            rows.push_back(r);
            jobs.push_back(contextSettings(context));
            jobs.back().push_back(kRows[r].setting);
        }
    const std::vector<ProductRun> runs = renderAll(jobs, "render");
    for (size_t j = 0; j < runs.size(); ++j)
    {
        ASSERT_EQ(runs[j].status, 0) << "render " << j << ": " << runs[j].err;
        ASSERT_EQ(runs[j].audio.size(), 2u) << "render " << j;
        ASSERT_EQ(runs[j].audio[0].size(), kFrames) << "render " << j;
        // Every render must be finite with samples bounded by 64 before any comparison is made.
        ASSERT_TRUE(finiteAndBounded(runs[j].audio, 64.0f)) << "render " << j;
    }
    const Audio& base = runs[0].audio;
    // The base must carry sound, or every audible check would compare against silence.
    ASSERT_GT(energy(base), 1e-3);
    for (size_t k = 0; k < rows.size(); ++k)
    {
        const Row& row = kRows[rows[k]];
        SCOPED_TRACE(row.setting);
        const Audio& moved = runs[k + 1].audio;
        if (row.audible)
            EXPECT_GT(alignedResidual(moved, base, kMaxLag), kAudible);
        else
            EXPECT_EQ(moved, base);
    }
}

std::string shareName(const ::testing::TestParamInfo<Share>& info)
{
    // The names are indexed by Context and must follow the enum's order; kContextCount has no
    // name.
    static const char* const names[] = {"Defaults", "MonoMode", "EveryStageOn", "ModelMG",
                                        "ModelHG",  "ModelUHG", "Bright"};
    const Share& share = info.param;
    // For example, Share{kAllOn, 1, 3} gives "EveryStageOnPart2"; a context with one part gets no
    // suffix.
    return names[share.context] +
           (share.parts > 1 ? "Part" + std::to_string(share.part + 1) : std::string());
}

// The contexts with the most rows run in shares: the defaults in two, every stage on (the
// dearest renders) in three.
INSTANTIATE_TEST_SUITE_P(Contexts, ProductControlsIn,
                         ::testing::Values(Share{kDefaults, 0, 2}, Share{kDefaults, 1, 2},
                                           Share{kMonoMode, 0, 1}, Share{kAllOn, 0, 3},
                                           Share{kAllOn, 1, 3}, Share{kAllOn, 2, 3},
                                           Share{kModelMG, 0, 1}, Share{kModelHG, 0, 1},
                                           Share{kModelUHG, 0, 1}, Share{kBright, 0, 1}),
                         shareName);

// Exact outputs: "Bypass" and the host's bypass copy the input, "Mute" is silent, and
// "Effects" with every stage off is the input times the output levels.
TEST_F(ProductControls, PowerModesAndTheHostBypassGiveTheirExactOutputs)
{
    const Audio in = readWav(input);
    ASSERT_EQ(in.size(), 2u);
    const std::vector<ProductRun> runs =
        renderAll({{"Power=3"},
                   {"Power=1"},
                   {"Power=2", "CabVolL=2", "CabVolR=0.5"},
                   {"Power=2", "CabVolL=2", "CabVolR=0.5", "StereoMono=1"},
                   {"2056=1"}}, // the host's "Bypass" parameter, 0x808
                  "power");
    for (const ProductRun& run : runs)
    {
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.audio.size(), 2u);
    }
    // Run 0 is Power=3 and run 4 is the host's bypass; both must equal the input sample for
    // sample.
    EXPECT_EQ(runs[0].audio, in);
    EXPECT_EQ(runs[4].audio, in);
    // Power=1 must give exact zeros in every sample.
    for (const auto& channel : runs[1].audio)
        for (float x : channel)
            ASSERT_EQ(x, 0.0f);
    for (size_t i = 0; i < kFrames; ++i)
    {
        // Scaling by 2 and by 0.5 is exact in float, so exact equality is tested with no
        // tolerance.
        ASSERT_EQ(runs[2].audio[0][i], in[0][i] * 2.0f) << i;
        ASSERT_EQ(runs[2].audio[1][i], in[1][i] * 0.5f) << i;
        ASSERT_EQ(runs[3].audio[0][i], in[0][i] * 2.0f) << i;
        ASSERT_EQ(runs[3].audio[1][i], in[0][i] * 0.5f) << i; // mono: the left input
    }
}

} // namespace

// The state stream end to end: saved and restored through the offline host, as a DAW saves
// and reopens a project, on the product-shaped test bundle.
#include "host_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{

using namespace end_to_end;
using Bytes = std::vector<unsigned char>;

// Byte offsets of the stream: version, then the controls in list order (73 float, 42 list,
// 2 int, 1 double; meters write nothing), bypass, joystick X and Y.
constexpr size_t kStateSize = 494;
// The first control follows the 8-byte int64 version. The total is 8 + 73·4 + 42·4 + 2·4 + 8 + 2 +
// 2·4 = 494 bytes, which equals kStateSize.
constexpr size_t kLevel0 = 8;                   // float, -12..12 dB, smoothed
constexpr size_t kFreq3 = 8 + 3 * 4;            // float, 20..20000 Hz
// This is 8 + 292 + 8 = 308, the third of the 42 four-byte list entries.
constexpr size_t kSwitch2 = 8 + 73 * 4 + 2 * 4; // list of four items
constexpr size_t kSeed0 = 8 + 73 * 4 + 42 * 4;  // int
// This is 8 + 292 + 168 + 8 = 476. Bypass then sits at 484 and the joystick at 486, ending at 494.
constexpr size_t kBrightness = kSeed0 + 2 * 4;  // double, 0..1
constexpr size_t kBypass = kBrightness + 8;     // int16
constexpr size_t kJoystick = kBypass + 2;       // two floats

// memcpy reads an unaligned value in host byte order. The caller must keep offset + sizeof(T)
// within the buffer.
template <typename T>
T read(const Bytes& bytes, size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The buffer is taken by value, so each case gets its own altered copy and `good` stays unchanged.
template <typename T>
Bytes with(Bytes bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
}

// A state saved from a render that moved a few controls away from their defaults.
Bytes savedState(const std::string& path)
{
    // EXPECT rather than ASSERT is used here because gtest's fatal assertions need a void
    // function, and this one returns Bytes.
    const HostRun run =
        render({"--signal", "dc", "--frames", "512", "--set", "Brightness=0.6", "--set",
                "Freq 3=0.5", "--set", "Seed 0=0.5", "--set", "Switch 2=1", "--save-state", path});
    EXPECT_EQ(run.status, 0) << run.err;
    return readBytes(path);
}

TEST(OfflineState, GetStateWrites494Bytes)
{
    const std::string path = scratchPath("state");
    // Zero frames means nothing is rendered: this run only saves the state of a fresh instance.
    const HostRun run = render({"--frames", "0", "--save-state", path});
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes state = readBytes(path);
    ASSERT_EQ(state.size(), kStateSize);
    // These are the default values: version 1, Brightness 0.25, Seed 0 at 12345, and not bypassed.
    EXPECT_EQ(read<int64_t>(state, 0), 1);
    EXPECT_EQ(read<double>(state, kBrightness), 0.25);
    EXPECT_EQ(read<int32_t>(state, kSeed0), 12345);
    EXPECT_EQ(read<int16_t>(state, kBypass), 0);
}

TEST(OfflineState, RoundTripIntoAFreshInstance)
{
    const Bytes first = savedState(scratchPath("first"));
    ASSERT_EQ(first.size(), kStateSize);
    // The setting passes through a float, so the saved double is 0.6 only to float precision.
    EXPECT_NEAR(read<double>(first, kBrightness), 0.6, 1e-7); // the intake carries floats
    // The normalized 0.5 maps to 20 + 19980 × log10(5.5) ≈ 14812 Hz.
    EXPECT_NEAR(read<float>(first, kFreq3), 20.0 + 19980.0 * std::log10(9 * 0.5 + 1),
                0.05); // log taper
    // The normalized 0.5 was saved as 50000.
    EXPECT_EQ(read<int32_t>(first, kSeed0), 50000);
    // The normalized 1 selects item 3, the last of the four items.
    EXPECT_EQ(read<uint32_t>(first, kSwitch2), 3u);

    // A fresh instance restores it, renders with it and saves the same bytes.
    const std::string second = scratchPath("second");
    const std::string wav = scratchPath("out.wav");
    const HostRun run = render({"--signal", "dc", "--frames", "1024", "--load-state",
                                scratchPath("first"), "--save-state", second, "--out", wav});
    ASSERT_EQ(run.status, 0) << run.err;
    // Loading then saving must reproduce the loaded stream byte for byte.
    EXPECT_EQ(readBytes(second), first);
    const auto audio = readWav(wav);
    ASSERT_EQ(audio.size(), 2u);
    // The restored Brightness 0.6 is in force from the first frame to the last: 0.5 × 0.6.
    EXPECT_FLOAT_EQ(audio[0][0], 0.5f * 0.6f);
    EXPECT_FLOAT_EQ(audio[1][1023], 0.5f * 0.6f);
}

TEST(OfflineState, RefusedStreamsChangeNothing)
{
    const std::string goodPath = scratchPath("good");
    const Bytes good = savedState(goodPath);
    ASSERT_EQ(good.size(), kStateSize);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        Bytes stream;
    } kCases[] = {
        {"empty", {}},
        {"short", Bytes(good.begin(), good.end() - 4)},
        {"cut inside the controls", Bytes(good.begin(), good.begin() + 100)},
        {"one byte too long",
         [&]
         {
             Bytes b = good;
             b.push_back(0);
             return b;
         }()},
        {"unknown version 2", with<int64_t>(good, 0, 2)},
        {"negative version", with<int64_t>(good, 0, -1)},
        {"version 0 at the version-1 length", with<int64_t>(good, 0, 0)},
        {"float control not a number", with<float>(good, kLevel0, nan)},
        {"float control above its range", with<float>(good, kLevel0, 100.0f)},
        {"list control past its last item", with<uint32_t>(good, kSwitch2, 4)},
        {"double control above its range", with<double>(good, kBrightness, 2.0)},
        {"joystick infinite", with<float>(good, kJoystick, std::numeric_limits<float>::infinity())},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        const std::string badPath = scratchPath("bad");
        const std::string afterPath = scratchPath("after");
        writeBytes(badPath, c.stream);
        // The good state is loaded first so that the instance is away from its defaults. That way
        // any partial apply of the bad stream shows up as a difference in the saved bytes.
        const HostRun run = render({"--frames", "0", "--load-state", goodPath, "--load-state",
                                    badPath, "--save-state", afterPath});
        // A refused stream gives exit status 3 and an error message naming the file.
        EXPECT_EQ(run.status, 3) << run.out << run.err;
        EXPECT_NE(run.err.find("refused the state in " + badPath), std::string::npos) << run.err;
        // After the refusal the saved state must still equal the good stream exactly.
        EXPECT_EQ(readBytes(afterPath), good);
    }
}

TEST(OfflineState, VersionZeroStreamKeepsTheJoystick)
{
    const Bytes good = savedState(scratchPath("good"));
    ASSERT_EQ(good.size(), kStateSize);
    // The stream is cut at kJoystick (486 bytes) and marked version 0.
    Bytes old(good.begin(), good.begin() + kJoystick); // no joystick floats
    old = with<int64_t>(old, 0, 0);
    old = with<double>(old, kBrightness, 0.125);
    writeBytes(scratchPath("old"), old);
    const HostRun run = render({"--frames", "0", "--load-state", scratchPath("old"), "--save-state",
                                scratchPath("after")});
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes after = readBytes(scratchPath("after"));
    // A version-0 load is saved again as a full version-1 stream.
    ASSERT_EQ(after.size(), kStateSize);
    EXPECT_EQ(read<int64_t>(after, 0), 1);
    EXPECT_EQ(read<double>(after, kBrightness), 0.125);
    // The joystick is kept from the instance. savedState never moves it, so `good` holds the same
    // bytes.
    EXPECT_EQ(Bytes(after.begin() + kJoystick, after.end()),
              Bytes(good.begin() + kJoystick, good.end()));
}

TEST(OfflineState, PresetZeroSetsItsValues)
{
    const std::string path = scratchPath("state");
    const HostRun run =
        render({"--frames", "0", "--set", "Factory Presets=0", "--save-state", path, "--trace"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Choosing a preset asks the host to re-read the values through the restart flags.
    EXPECT_NE(run.out.find("restart flags 0x"), std::string::npos); // the host re-reads the values
    const Bytes state = readBytes(path);
    ASSERT_EQ(state.size(), kStateSize);
    // Preset 0 sets Brightness 0.75, Freq 3 to 440 Hz and Seed 0 to 777.
    EXPECT_EQ(read<double>(state, kBrightness), 0.75);
    EXPECT_NEAR(read<float>(state, kFreq3), 440.0f, 1e-3f);
    EXPECT_EQ(read<int32_t>(state, kSeed0), 777);
}

} // namespace

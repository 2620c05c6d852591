/*
 * Checks the WAVE reader by building RIFF files in memory, writing each to a temporary file named
 * after the running test, and loading that file through the reader. Wave holds the header fields
 * and the raw bytes of extra chunks, and bytes() assembles them into a little-endian RIFF/WAVE
 * image that the put helpers fill. Tests then compare the decoded float samples, counts, rate and
 * "smpl" loop metadata. For malformed input they check that load fails and that every visible
 * field is reset. TearDown deletes the file after each test.
 */
#include "framework/wave_file_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using Bytes = std::vector<uint8_t>;

// Appends v little-endian, low byte first: 0x1234 becomes 0x34, 0x12.
void put16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// Appends v as four little-endian bytes: 0x01020304 becomes 04 03 02 01.
void put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes a chunk as a 4-byte id, the size, the body and, for an odd body, one zero pad byte that
// the size does not count. declaredSize may differ from body.size(), which lets tests build chunks
// whose header lies about their length. id must supply at least four characters.
void putChunk(Bytes& b, const char* id, const Bytes& body, uint32_t declaredSize)
{
    b.insert(b.end(), id, id + 4);
    put32(b, declaredSize);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2 != 0)
        b.push_back(0); // pad byte
}

// Declares the body's real size, giving a well-formed chunk.
void putChunk(Bytes& b, const char* id, const Bytes& body)
{
    putChunk(b, id, body, static_cast<uint32_t>(body.size()));
}

// The defaults describe 16-bit stereo PCM at 48000 Hz. Each test changes only the fields it needs,
// including the three tags, to build valid and broken variants.
struct Wave
{
    uint16_t audioFormat = 1;
    uint16_t channels = 2;
    uint32_t sampleRate = 48000;
    uint16_t bits = 16;
    // Read only when setBlockAlign is true; otherwise bytes() writes channels * bits / 8.
    uint16_t blockAlign = 0; // 0: channels * bits / 8
    // The declared size of the "fmt " chunk. The 16 standard bytes are always written and padded
    // with zeros up to this size. A value under 16, such as 14, leaves 16 bytes behind a header
    // that claims 14.
    uint32_t formatSize = 16;
    bool setBlockAlign = false;
    Bytes before; // chunks between "fmt " and "data"
    Bytes data;
    int64_t dataSize = -1; // declared size; -1: the real size
    Bytes after;           // chunks after "data"
    bool omitData = false;
    const char* riffTag = "RIFF";
    const char* waveTag = "WAVE";
    const char* formatTag = "fmt ";

    // With the defaults and 16 data bytes, the "fmt " chunk is 24 bytes and the "data" chunk is
    // 24. Together with the 4-byte WAVE tag the RIFF body is 52 bytes, so the file is 60 bytes,
    // and the samples start at byte 44.
    Bytes bytes() const
    {
        Bytes fmt;
        put16(fmt, audioFormat);
        put16(fmt, channels);
        put32(fmt, sampleRate);
        // Byte rate, done in uint32 because sampleRate is uint32: 48000 * 2 * 16 / 8 = 192000.
        put32(fmt, sampleRate * channels * bits / 8);
        put16(fmt, setBlockAlign ? blockAlign : static_cast<uint16_t>(channels * bits / 8));
        put16(fmt, bits);
        while (fmt.size() < formatSize)
            fmt.push_back(0);
        Bytes body(waveTag, waveTag + 4);
        putChunk(body, formatTag, fmt, formatSize);
        body.insert(body.end(), before.begin(), before.end());
        if (!omitData)
            putChunk(body, "data", data,
                     dataSize < 0 ? static_cast<uint32_t>(data.size())
                                  : static_cast<uint32_t>(dataSize));
        body.insert(body.end(), after.begin(), after.end());
        Bytes file(riffTag, riffTag + 4);
        // The RIFF size counts everything after itself, the WAVE tag included, and is taken from
        // the bytes actually assembled. Only the inner chunk headers can lie.
        put32(file, static_cast<uint32_t>(body.size()));
        file.insert(file.end(), body.begin(), body.end());
        return file;
    }
};

// Builds a "smpl" chunk of fifteen 32-bit fields (60 bytes) holding one loop. Loop points are
// stored as their two's-complement bits, so -5 is written as 0xFFFFFFFB.
Bytes smplChunk(int32_t loopStart, int32_t loopEnd, uint32_t declaredSize = 60)
{
    Bytes body;
    put32(body, 0);          // manufacturer
    put32(body, 0);          // product
    put32(body, 20833);      // sample period
    put32(body, 60);         // unity note
    put32(body, 7);          // pitch fraction
    put32(body, 25);         // SMPTE format
    put32(body, 0x01020304); // SMPTE offset
    put32(body, 1);          // loops
    put32(body, 0);          // sampler data
    put32(body, 0);          // cue point ID
    put32(body, 1);          // type
    put32(body, static_cast<uint32_t>(loopStart));
    put32(body, static_cast<uint32_t>(loopEnd));
    put32(body, 0); // fraction
    put32(body, 0); // play count
    // A declaredSize under 60 cuts the body to that many bytes. A larger one is written as the
    // size without extending the body, so the header then claims bytes that are not there.
    body.resize(std::min<size_t>(body.size(), declaredSize));
    Bytes chunk;
    putChunk(chunk, "smpl", body, declaredSize);
    return chunk;
}

class WaveFileReaderTest : public ::testing::Test
{
protected:
    // The test name makes the path unique per test.
    std::string path = ::testing::TempDir() + "tarnwick_wave_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";

    void TearDown() override { std::remove(path.c_str()); }

    // An empty image still creates the file at zero length, because only the fwrite is skipped.
    void write(const Bytes& bytes)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty())
        {
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        }
        std::fclose(f);
    }

    // Writes the file and loads it into a fresh reader.
    bool load(const Wave& wave, CWaveFileReader& reader)
    {
        // The reader passed in may already hold an earlier file. Tests reuse readers this way to
        // check that a reload or a refusal replaces all the old state.
        write(wave.bytes());
        return reader.load(path.c_str());
    }

    // The state a failed load must leave: nothing loaded, no samples, and zeros for the counts,
    // rate and loop points.
    static void expectRefused(const CWaveFileReader& reader)
    {
        EXPECT_FALSE(reader.loaded);
        EXPECT_TRUE(reader.samples.empty());
        EXPECT_EQ(reader.sampleCount, 0u);
        EXPECT_EQ(reader.channelCount, 0u);
        EXPECT_EQ(reader.sampleRate, 0u);
        EXPECT_EQ(reader.loopStart, 0);
        EXPECT_EQ(reader.loopEnd, 0);
    }
};

// Concatenates pattern count times, so repeat({1,2}, 3) gives 1,2,1,2,1,2.
Bytes repeat(const Bytes& pattern, size_t count)
{
    Bytes out;
    for (size_t i = 0; i < count; ++i)
        out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
}

} // namespace

// 400 data bytes hold 200 16-bit samples, which is 100 stereo frames. sampleCount counts samples
// across channels, not frames.
TEST_F(WaveFileReaderTest, Pcm16Stereo)
{
    Wave wave;
    wave.data = repeat({0x00, 0x80, 0xFF, 0x7F}, 100); // 400 bytes
    CWaveFileReader reader;
    ASSERT_TRUE(load(wave, reader));
    EXPECT_TRUE(reader.loaded);
    EXPECT_EQ(reader.sampleCount, 200u);
    EXPECT_EQ(reader.samples.size(), 200u);
    EXPECT_EQ(reader.channelCount, 2u);
    EXPECT_EQ(reader.sampleRate, 48000u);
    // 0x8000 is -32768, which scales by 1/32768 to -1. 0x7FFF is 32767, giving 32767/32768 =
    // 0.999969482421875.
    EXPECT_EQ(reader.samples[0], -1.0f);
    EXPECT_EQ(reader.samples[1], 0.999969482421875f);
    EXPECT_EQ(reader.loopCount, 0); // no "smpl"
    EXPECT_EQ(reader.unityNote, 0);
}

// The 9-byte data chunk gets a pad byte from putChunk. Three samples means the pad is not read as
// sample data.
TEST_F(WaveFileReaderTest, Pcm24Packed)
{
    Wave wave;
    wave.channels = 1;
    wave.bits = 24;
    wave.data = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x40};
    CWaveFileReader reader;
    ASSERT_TRUE(load(wave, reader));
    ASSERT_EQ(reader.sampleCount, 3u);
    EXPECT_EQ(reader.samples[0], -1.0f);
    // The expected value is 0x7FFFFF moved into the top three bytes of a 32-bit word and scaled by
    // 2^-31. The expectation for 0x800000 is -1, and 0x400000 gives 0.5.
    EXPECT_EQ(reader.samples[1], static_cast<float>(0x7FFFFF00) * 4.656612873077393e-10f);
    EXPECT_EQ(reader.samples[2], 0.5f);
}

// A block align of 8 for two 24-bit channels puts each sample in 4 bytes. 00 00 00 80 reading as
// -1 and 00 00 00 40 as 0.5 show that the top three bytes hold the sample. 400 bytes / 4 gives 100
// samples.
TEST_F(WaveFileReaderTest, Pcm24InFourByteContainers)
{
    Wave wave;
    wave.channels = 2;
    wave.bits = 24;
    wave.setBlockAlign = true;
    wave.blockAlign = 8;
    wave.data = repeat({0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}, 50); // 400 bytes
    CWaveFileReader reader;
    ASSERT_TRUE(load(wave, reader));
    EXPECT_EQ(reader.sampleCount, 100u);
    EXPECT_EQ(reader.samples[0], -1.0f);
    EXPECT_EQ(reader.samples[1], 0.5f);
}

TEST_F(WaveFileReaderTest, Pcm32AndFloat32AndFloat64)
{
    {
        Wave wave;
        wave.bits = 32;
        wave.channels = 1;
        // 0x80000000 scales to -1 and 0x40000000 to 0.5.
        wave.data = {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40};
        CWaveFileReader reader;
        ASSERT_TRUE(load(wave, reader));
        ASSERT_EQ(reader.sampleCount, 2u);
        EXPECT_EQ(reader.samples[0], -1.0f);
        EXPECT_EQ(reader.samples[1], 0.5f);
    }
    {
        Wave wave;
        wave.audioFormat = 3;
        wave.bits = 32;
        wave.channels = 1;
        const float values[] = {0.123456789f, -2.5f};
        wave.data.resize(sizeof values);
        // memcpy stores host byte order, which matches the little-endian file only on a
        // little-endian host.
        std::memcpy(wave.data.data(), values, sizeof values);
        CWaveFileReader reader;
        ASSERT_TRUE(load(wave, reader));
        ASSERT_EQ(reader.sampleCount, 2u);
        EXPECT_EQ(reader.samples[0], values[0]); // bit for bit
        EXPECT_EQ(reader.samples[1], values[1]);
    }
    {
        Wave wave;
        wave.audioFormat = 3;
        wave.bits = 64;
        wave.channels = 1;
        const double values[] = {0.1, -0.75, 1.0 / 3.0};
        wave.data.resize(sizeof values);
        std::memcpy(wave.data.data(), values, sizeof values);
        CWaveFileReader reader;
        ASSERT_TRUE(load(wave, reader));
        ASSERT_EQ(reader.sampleCount, 3u);
        // Doubles are narrowed to float, so each is compared with its float conversion.
        EXPECT_EQ(reader.samples[0], 0.1f);
        EXPECT_EQ(reader.samples[1], -0.75f);
        EXPECT_EQ(reader.samples[2], static_cast<float>(1.0 / 3.0));
    }
}

TEST_F(WaveFileReaderTest, ChunksBeforeDataAreSkippedIncludingPadBytes)
{
    Wave wave;
    // 18 declares two zero bytes after the standard 16, so the reader must skip by the declared
    // size.
    wave.formatSize = 18;                                     // extended format chunk
    // A 5-byte body is followed by one pad byte, and the 7-byte "junk" body by another. Skipping
    // without the pad would misplace "data".
    putChunk(wave.before, "LIST", {'I', 'N', 'F', 'O', 'x'}); // odd size: one pad byte
    putChunk(wave.before, "junk", Bytes(7, 0xEE));
    wave.data = repeat({0x00, 0x40}, 4);
    CWaveFileReader reader;
    ASSERT_TRUE(load(wave, reader));
    // 0x4000 is 16384, and 16384 / 32768 = 0.5.
    ASSERT_EQ(reader.sampleCount, 4u);
    EXPECT_EQ(reader.samples[3], 0.5f);
}

TEST_F(WaveFileReaderTest, SmplLoopInSampleIndices)
{
    Wave wave;
    wave.data = Bytes(2 * 2 * 300, 0);         // 300 stereo frames
    // The 3-byte "cue " chunk gets a pad byte, so "smpl" starts only if the pad is skipped.
    putChunk(wave.after, "cue ", Bytes(3, 0)); // odd chunk before "smpl"
    const Bytes smpl = smplChunk(100, 200);
    wave.after.insert(wave.after.end(), smpl.begin(), smpl.end());
    CWaveFileReader reader;
    ASSERT_TRUE(load(wave, reader));
    EXPECT_EQ(reader.loopCount, 1);
    EXPECT_EQ(reader.loopType, 1);
    // The loop of frames 100..200 reads back as 200..400. The loop points are multiplied by the
    // channel count into sample indices, and 300 stereo frames give 600 samples, so both fit.
    EXPECT_EQ(reader.loopStart, 200);
    EXPECT_EQ(reader.loopEnd, 400);
    EXPECT_EQ(reader.unityNote, 60);
    EXPECT_EQ(reader.pitchFraction, 7);
    EXPECT_EQ(reader.smpteFormat, 25);
    EXPECT_EQ(reader.smpteOffset, 0x01020304);
}

TEST_F(WaveFileReaderTest, LoopPointsAreClampedToTheSamples)
{
    Wave wave;
    wave.data = Bytes(2 * 2 * 10, 0); // 20 samples
    // -5 clamps up to 0. 0x7FFFFFFF times two channels cannot fit in int32, yet it still ends at
    // the 20 available samples.
    wave.after = smplChunk(-5, 0x7FFFFFFF);
    CWaveFileReader reader;
    ASSERT_TRUE(load(wave, reader));
    EXPECT_EQ(reader.loopStart, 0);
    EXPECT_EQ(reader.loopEnd, 20);

    // Start 15 and end 3 become 30 and 6 samples. The start is clamped to 20, and the end is not
    // left below the start.
    wave.after = smplChunk(15, 3); // end before start
    ASSERT_TRUE(load(wave, reader));
    EXPECT_EQ(reader.loopStart, 20);
    EXPECT_EQ(reader.loopEnd, 20);
}

TEST_F(WaveFileReaderTest, TruncatedSmplChunkReadsWhatIsThere)
{
    Wave wave;
    wave.data = Bytes(8, 0);
    Bytes smpl = smplChunk(1, 2, 60);
    // 28 bytes keep the 8-byte header and the five fields up to the pitch fraction, while the
    // header still declares 60. Fields past the end read as 0.
    smpl.resize(8 + 20); // header plus five fields; the file ends here
    wave.after = smpl;
    CWaveFileReader reader;
    ASSERT_TRUE(load(wave, reader));
    EXPECT_EQ(reader.unityNote, 60);
    EXPECT_EQ(reader.pitchFraction, 7);
    EXPECT_EQ(reader.smpteFormat, 0);
    EXPECT_EQ(reader.loopStart, 0);
}

TEST_F(WaveFileReaderTest, DataSizeIsCappedAtTheFile)
{
    Wave wave;
    wave.data = repeat({0x00, 0x40}, 5);
    // The declared size is capped at the 10 bytes present: two whole 4-byte frames plus a 2-byte
    // remainder. A declared size that ends inside a frame is refused, as shown in the refusal
    // cases.
    wave.dataSize = 0xFFFFFFF0; // claims 4 GB
    CWaveFileReader reader;
    ASSERT_TRUE(load(wave, reader));
    // Two whole stereo frames are there; the half frame after them is left out.
    EXPECT_EQ(reader.sampleCount, 4u);
    EXPECT_EQ(reader.samples[3], 0.5f);
}

TEST_F(WaveFileReaderTest, UnsupportedMalformedOrPartFrameFilesAreRefused)
{
    struct Case
    {
        const char* what;
        Wave wave;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto change)
    {
        Wave w;
        // Each case starts from 16 bytes of valid 16-bit stereo data, so only the change made by
        // the case is at fault.
        w.data = repeat({0x00, 0x40}, 8);
        change(w);
        cases.push_back({what, w});
    };
    add("format 2", [](Wave& w) { w.audioFormat = 2; });
    add("64-bit PCM", [](Wave& w) { w.bits = 64; });
    add("8-bit PCM", [](Wave& w) { w.bits = 8; });
    add("12-bit PCM", [](Wave& w) { w.bits = 12; });
    // The chunk body still holds 16 bytes, but the header declares 14.
    add("format chunk under 16 bytes", [](Wave& w) { w.formatSize = 14; });
    add("zero channels", [](Wave& w) { w.channels = 0; });
    // A file of `bits`-bit samples (format 1: PCM, 3: float) in frames of `align` bytes for
    // `channels` of them; `dataBytes` zeros, when given, for the data.
    auto framed =
        [](uint16_t format, uint16_t bits, uint16_t channels, uint16_t align, size_t dataBytes = 0)
    {
        return [=](Wave& w)
        {
            w.audioFormat = format;
            w.bits = bits;
            w.channels = channels;
            w.setBlockAlign = true;
            w.blockAlign = align;
            if (dataBytes != 0)
                w.data = Bytes(dataBytes, 0);
        };
    };
    add("zero block align", framed(1, 16, 2, 0));
    add("zero block align, 24 bits", framed(1, 24, 2, 0));
    // Three 16-bit channels need 6 bytes per frame, more than the 4 given.
    add("16-bit, three channels in 4-byte frames", framed(1, 16, 3, 4, 4));
    add("16-bit stereo in 8-byte frames", framed(1, 16, 2, 8));
    add("32-bit mono in 8-byte frames", framed(1, 32, 1, 8));
    add("float 64 stereo in 8-byte frames", framed(3, 64, 2, 8));
    // 14 data bytes are two whole 7-byte frames, so the refusal comes from the 7-byte frame size,
    // not the data length.
    add("24-bit stereo in 7-byte frames", framed(1, 24, 2, 7, 14));
    add("24-bit stereo in 4-byte frames", framed(1, 24, 2, 4));
    // Whole frames, but in containers other than 3 or 4 bytes a sample.
    add("24-bit mono in 5-byte frames", framed(1, 24, 1, 5, 30));
    add("24-bit stereo in 10-byte frames", framed(1, 24, 2, 10, 30));
    add("24-bit stereo in 16-byte frames", framed(1, 24, 2, 16, 32));
    add("no data chunk", [](Wave& w) { w.omitData = true; });
    add("chunk size past the end",
        [](Wave& w)
        {
            w.before.clear();
            // A LIST chunk that claims almost 4 GB, far past the end of the file.
            putChunk(w.before, "LIST", Bytes(4, 0), 0xFFFFFFF0);
        });
    add("no RIFF tag", [](Wave& w) { w.riffTag = "RIFX"; });
    add("no WAVE tag", [](Wave& w) { w.waveTag = "AVI "; });
    add("first chunk not fmt", [](Wave& w) { w.formatTag = "LIST"; });
    add("sample rate 0", [](Wave& w) { w.sampleRate = 0; });
    // Six bytes are one and a half 4-byte frames.
    add("16-bit stereo, one and a half frames", [](Wave& w) { w.data = Bytes(6, 0); });
    // The file holds 16 bytes, but 14 declared bytes end halfway through the fourth frame.
    add("16-bit stereo, declared size ends inside a frame", [](Wave& w) { w.dataSize = 14; });
    add("24-bit packed mono, ten bytes",
        [](Wave& w)
        {
            w.channels = 1;
            w.bits = 24;
            w.data = Bytes(10, 0);
        });
    // Twelve bytes in 8-byte frames are one and a half frames.
    add("24 bits in 4-byte stereo frames, twelve bytes", framed(1, 24, 2, 8, 12));
    add("float 64 mono, twelve bytes",
        [](Wave& w)
        {
            w.audioFormat = 3;
            w.bits = 64;
            w.channels = 1;
            w.data = Bytes(12, 0);
        });

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CWaveFileReader reader;
        // A good file first: a refusal must leave nothing of it behind.
        Wave good;
        good.data = repeat({0x00, 0x40}, 8);
        // The good file carries a loop (1, 2 frames, so 2 and 4 samples) and samples, so any field
        // a refusal forgets to reset would still be nonzero.
        good.after = smplChunk(1, 2);
        ASSERT_TRUE(load(good, reader));
        EXPECT_FALSE(load(c.wave, reader));
        expectRefused(reader);
    }
}

TEST_F(WaveFileReaderTest, TruncatedHeadersAreRefused)
{
    Wave wave;
    wave.data = repeat({0x00, 0x40}, 8);
    const Bytes full = wave.bytes();
    // The cut points: an empty file, "RIFF" alone, just after the WAVE tag, just after the fmt
    // header, inside the fmt body, and one byte short of the complete data header.
    for (size_t size : {size_t{0}, size_t{4}, size_t{12}, size_t{20}, size_t{30}, size_t{43}})
    {
        SCOPED_TRACE(size);
        write(Bytes(full.begin(), full.begin() + size));
        CWaveFileReader reader;
        EXPECT_FALSE(reader.load(path.c_str()));
        expectRefused(reader);
    }
    // A data header whose samples are all missing reads as an empty file.
    write(Bytes(full.begin(), full.begin() + 44));
    CWaveFileReader reader;
    EXPECT_TRUE(reader.load(path.c_str()));
    EXPECT_EQ(reader.sampleCount, 0u);
}

TEST_F(WaveFileReaderTest, ConstructorLoadsAndMissingFilesFail)
{
    Wave wave;
    wave.channels = 1;
    wave.data = repeat({0xFF, 0x7F}, 3);
    write(wave.bytes());
    // The constructor that takes a path loads at once. Three mono 0x7FFF samples give sampleCount
    // 3.
    CWaveFileReader reader(path.c_str());
    EXPECT_TRUE(reader.loaded);
    EXPECT_EQ(reader.sampleCount, 3u);

    CWaveFileReader none;
    EXPECT_FALSE(none.loaded);
    EXPECT_TRUE(none.samples.empty());
    // A null path is refused like a missing file.
    EXPECT_FALSE(none.load(nullptr));
    EXPECT_FALSE(none.load((path + ".missing").c_str()));
    CWaveFileReader missing((path + ".missing").c_str());
    EXPECT_FALSE(missing.loaded);
}

TEST_F(WaveFileReaderTest, NoFileDialogOnLinux)
{
    Wave wave;
    wave.channels = 1;
    wave.data = repeat({0xFF, 0x7F}, 3);
    write(wave.bytes());
    CWaveFileReader reader(path.c_str());
    // openWithDialog reports failure here, and a failed call leaves the file already loaded in
    // place.
    EXPECT_FALSE(reader.openWithDialog("/tmp"));
    EXPECT_TRUE(reader.loaded); // the earlier file stays
    EXPECT_EQ(reader.sampleCount, 3u);
}

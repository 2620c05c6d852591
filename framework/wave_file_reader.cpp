/*
 * Reads a RIFF/WAVE file into a CWaveFileReader in one call to load. It checks the 12-byte RIFF
 * header and the "fmt " chunk at offset 12, then walks chunk headers with readChunkHeader and
 * nextChunk until it reaches "data". It reads that chunk's whole frames and decodes them into
 * floats, then keeps walking for a "smpl" chunk and clamps its first loop into sample indices.
 * Every read goes through readAt, with a size checked against the file size measured at the start.
 * Members are cleared first and written only after every check passes, so a refused file leaves
 * the reader empty.
 */
#include "framework/wave_file_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sys/types.h>

namespace
{

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
// The RIFF header is 12 bytes: "RIFF", a size that load never reads, and "WAVE". The fmt chunk
// header must start right after it.
constexpr uint64_t kFormatChunkOffset = 12;
constexpr uint32_t kFormatFieldsSize = 16;
constexpr size_t kSmplFieldsSize = 52; // nine header fields and the first loop's four

// Closes the file when a File goes out of scope, so every early return in load releases it.
struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Little-endian: byte 0 is the low byte, so bytes 0x34 0x12 give 0x1234.
uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t readU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int32_t readI32(const uint8_t* p)
{
    return static_cast<int32_t>(readU32(p));
}

bool readAt(FILE* file, uint64_t position, void* buffer, size_t size)
{
    if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0)
        return false;
    return std::fread(buffer, 1, size, file) == size;
}

struct ChunkHeader
{
    char id[4];
    uint32_t size;
    uint64_t body; // file position of the chunk's data
};

// Refuses a header that would run past the end. The position is compared first so fileSize -
// position cannot wrap: position 100 in a 96-byte file fails instead of leaving a huge remainder.
bool readChunkHeader(FILE* file, uint64_t position, uint64_t fileSize, ChunkHeader* chunk)
{
    uint8_t raw[8];
    if (position > fileSize || fileSize - position < sizeof raw ||
        !readAt(file, position, raw, sizeof raw))
        return false;
    std::memcpy(chunk->id, raw, 4);
    chunk->size = readU32(raw + 4);
    chunk->body = position + sizeof raw;
    return true;
}

// Chunks are padded to an even size.
uint64_t nextChunk(const ChunkHeader& chunk)
{
    // Body 20 and size 5 give 20 + 5 + 1 = 26. The sum is taken in 64 bits, so a size near 4 GiB
    // cannot wrap.
    return chunk.body + chunk.size + (chunk.size & 1u);
}

struct Format
{
    uint16_t audioFormat;
    uint16_t channels;
    uint32_t sampleRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
};

// A frame is one sample per channel: the block alignment must be channels times the sample's
// bytes, or the channels would drift against the frames. 24 bits come packed in 3 bytes or in
// 4-byte containers with the sample in the upper bytes; other containers are not read.
bool blockAlignFits(const Format& format)
{
    const uint32_t channels = format.channels;
    const uint32_t align = format.blockAlign;
    // Stereo 24-bit accepts an alignment of 6 or 8. Depths below 8 bits per byte pass through
    // integer division: 8-bit and 12-bit both need one byte per channel here, and decode later
    // refuses them.
    if (format.bitsPerSample == 24)
        return align == channels * 3u || align == channels * 4u;
    return align == channels * (format.bitsPerSample / 8u);
}

// Decodes the raw data chunk; false for a depth or format it does not read.
bool decode(const Format& format, const std::vector<uint8_t>& raw, std::vector<float>* out)
{
    const size_t size = raw.size();
    const uint8_t* p = raw.data();
    constexpr float kScale31 = 4.656612873077393e-10f; // 2^-31
    switch (format.bitsPerSample)
    {
        case 16:
            // A trailing odd byte is dropped by the division. The factor is 2^-15, so -32768 maps
            // to exactly -1.0.
            out->resize(size / 2);
            for (size_t i = 0; i < out->size(); ++i)
                (*out)[i] =
                    static_cast<float>(static_cast<int16_t>(readU16(p + 2 * i)) * 3.0517578125e-05);
            return true;
        case 24:
        {
            const unsigned width = format.blockAlign / format.channels;
            if (width == 4)
            {
                out->resize(size / 4);
                for (size_t i = 0; i < out->size(); ++i)
                    (*out)[i] = static_cast<float>(readI32(p + 4 * i)) * kScale31;
            }
            else // 3, the only other width the format check lets through
            {
                out->resize(size / 3);
                for (size_t i = 0; i < out->size(); ++i)
                {
                    const uint8_t* s = p + 3 * i;
                    // The three bytes are placed in the top of a 32-bit word so the sample's sign
                    // lands in bit 31: bytes 00 00 80 give 0x80000000, which is -2^31 and scales
                    // to -1.0.
                    const uint32_t bits = static_cast<uint32_t>(s[0]) << 8 |
                                          static_cast<uint32_t>(s[1]) << 16 |
                                          static_cast<uint32_t>(s[2]) << 24;
                    (*out)[i] = static_cast<float>(static_cast<int32_t>(bits)) * kScale31;
                }
            }
            return true;
        }
        case 32:
            out->resize(size / 4);
            for (size_t i = 0; i < out->size(); ++i)
            {
                // Float data is copied bit for bit in host byte order, while integer data is
                // scaled as in the 24-bit case.
                if (format.audioFormat == kFormatFloat)
                    std::memcpy(&(*out)[i], p + 4 * i, sizeof(float));
                else
                    (*out)[i] = static_cast<float>(readI32(p + 4 * i)) * kScale31;
            }
            return true;
        case 64:
            // 64-bit integer PCM is refused; only doubles are read, and they are narrowed to
            // float.
            if (format.audioFormat != kFormatFloat)
                return false;
            out->resize(size / 8);
            for (size_t i = 0; i < out->size(); ++i)
            {
                double value;
                std::memcpy(&value, p + 8 * i, sizeof value);
                (*out)[i] = static_cast<float>(value);
            }
            return true;
        default:
            return false;
    }
}

// Turns a loop point in frames into an index into the interleaved samples. It works in 64 bits so
// frame times channels cannot overflow, then clamps to [0, min(sampleCount, INT32_MAX)]. For
// example, frame 1000 in stereo with 1500 samples gives 2000, clamped to 1500; a negative frame
// gives 0.
int32_t clampLoopPoint(int32_t frame, uint32_t channels, uint32_t sampleCount)
{
    const int64_t index = static_cast<int64_t>(frame) * channels;
    const int64_t limit = std::min<int64_t>(sampleCount, INT32_MAX);
    return static_cast<int32_t>(std::clamp<int64_t>(index, 0, limit));
}

} // namespace

CWaveFileReader::CWaveFileReader(const char* path)
{
    if (path != nullptr)
        load(path);
}

void CWaveFileReader::clear()
{
    channelCount = 0;
    sampleRate = 0;
    sampleCount = 0;
    loopCount = loopStart = loopEnd = loopType = 0;
    unityNote = pitchFraction = smpteFormat = smpteOffset = 0;
    loaded = false;
    // Swapping with an empty vector also releases the buffer's capacity, which clear() would keep.
    std::vector<float>().swap(samples);
}

bool CWaveFileReader::load(const char* path)
{
    clear();
    if (path == nullptr)
        return false;
    File file(std::fopen(path, "rb"));
    // The size comes from seeking to the end. Every later bounds check uses it, never the RIFF
    // size field.
    if (!file || fseeko(file.get(), 0, SEEK_END) != 0)
        return false;
    const off_t end = ftello(file.get());
    if (end < 0)
        return false;
    const uint64_t fileSize = static_cast<uint64_t>(end);

    // A RIFF header naming a WAVE file, then the format chunk first.
    uint8_t riff[kFormatChunkOffset];
    if (fileSize < sizeof riff || !readAt(file.get(), 0, riff, sizeof riff) ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;
    ChunkHeader formatChunk;
    uint8_t fields[kFormatFieldsSize];
    // The fmt chunk must hold at least the 16 bytes that are read; nextChunk steps over any
    // extension beyond them.
    if (!readChunkHeader(file.get(), kFormatChunkOffset, fileSize, &formatChunk) ||
        std::memcmp(formatChunk.id, "fmt ", 4) != 0 || formatChunk.size < kFormatFieldsSize ||
        !readAt(file.get(), formatChunk.body, fields, sizeof fields))
        return false;
    // Byte offsets in the fmt body are tag 0, channels 2, rate 4, block alignment 12 and bits 14.
    // The byte rate at offset 8 is not read.
    const Format format{readU16(fields), readU16(fields + 2), readU32(fields + 4),
                        readU16(fields + 12), readU16(fields + 14)};
    if ((format.audioFormat != kFormatPcm && format.audioFormat != kFormatFloat) ||
        format.channels == 0 || format.blockAlign == 0 || format.sampleRate == 0 ||
        !blockAlignFits(format))
        return false;

    ChunkHeader chunk;
    uint64_t position = nextChunk(formatChunk);
    // Skips every chunk before "data". The position grows by at least 8 bytes per step, and
    // readChunkHeader fails once it passes the end, so the walk always ends.
    for (;;)
    {
        if (!readChunkHeader(file.get(), position, fileSize, &chunk))
            return false; // no data chunk
        // Advancing before the test leaves the position just past the data chunk, which is where
        // the smpl search below begins.
        position = nextChunk(chunk);
        if (std::memcmp(chunk.id, "data", 4) == 0)
            break;
    }

    // Data that ends inside a frame would leave the channels out of step.
    if (chunk.size % format.blockAlign != 0)
        return false;
    std::vector<float> decoded;
    // A damaged size field could make the buffer allocation throw; that is turned into a refusal.
    try
    {
        // The header's size is untrusted: read no more than the whole frames the file holds.
        uint64_t size = std::min<uint64_t>(chunk.size, fileSize - chunk.body);
        // For example, with a block alignment of 4, a header size of 1000 and only 998 bytes left,
        // 998 rounds down to 996 bytes, which is 249 frames.
        size -= size % format.blockAlign;
        std::vector<uint8_t> raw(static_cast<size_t>(size));
        if (!raw.empty() && !readAt(file.get(), chunk.body, raw.data(), raw.size()))
            return false;
        if (!decode(format, raw, &decoded))
            return false;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // sampleCount is 32-bit, so a decoded count it cannot hold is refused.
    if (decoded.size() > UINT32_MAX)
        return false;

    // Stays all zero when no smpl chunk follows the data, so every loop and unity field then loads
    // as 0.
    int32_t smpl[kSmplFieldsSize / 4] = {};
    while (readChunkHeader(file.get(), position, fileSize, &chunk))
    {
        if (std::memcmp(chunk.id, "smpl", 4) == 0)
        {
            // Zero-filled, so a short chunk leaves its missing fields at 0. At most 52 bytes are
            // read, only the first smpl chunk is used, and a failed read of it refuses the whole
            // file.
            uint8_t raw[kSmplFieldsSize] = {};
            const size_t size = static_cast<size_t>(
                std::min<uint64_t>({chunk.size, kSmplFieldsSize, fileSize - chunk.body}));
            if (!readAt(file.get(), chunk.body, raw, size))
                return false;
            for (size_t i = 0; i < kSmplFieldsSize / 4; ++i)
                smpl[i] = readI32(raw + 4 * i);
            break;
        }
        position = nextChunk(chunk);
    }

    channelCount = format.channels;
    sampleRate = format.sampleRate;
    sampleCount = static_cast<uint32_t>(decoded.size());
    samples = std::move(decoded);
    // The indices follow the smpl layout: nine header fields, then the first loop's cue ID, type,
    // start and end. Fields 0 to 2, 8 and 9 are read but not kept.
    unityNote = smpl[3];
    pitchFraction = smpl[4];
    smpteFormat = smpl[5];
    smpteOffset = smpl[6];
    loopCount = smpl[7];
    loopType = smpl[10];
    loopStart = clampLoopPoint(smpl[11], channelCount, sampleCount);
    // Taking the max keeps loopEnd at or after loopStart even when the file's end point lies
    // before its start.
    loopEnd = std::max(loopStart, clampLoopPoint(smpl[12], channelCount, sampleCount));
    loaded = true;
    return true;
}

// Ignores the folder and always reports false, leaving the reader's members as they were.
bool CWaveFileReader::openWithDialog(const char* initialFolder)
{
    (void)initialFolder;
    return false;
}

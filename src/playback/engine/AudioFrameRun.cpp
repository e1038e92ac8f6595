#include "playback/engine/AudioFrameRun.h"

#include "playback/engine/ContentType.h"

namespace kes::engine {

namespace {

// Frames that must follow one another with the same stream parameters.
constexpr int kFramesNeeded = 8;
constexpr std::size_t kMpegHeaderBytes = 4;
constexpr std::size_t kAdtsHeaderBytes = 7;

// Bits of a header that stay the same from frame to frame of one stream.
constexpr std::uint32_t kMpegFixedBits = 0xfffe0c00; // sync, version, layer, sample rate
constexpr std::uint32_t kAdtsFixedBits = 0xfffefdc0; // sync, version, layer, profile, rate, channels

std::uint32_t bigEndian32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The length of the MPEG audio frame whose header starts at header (4 bytes
// readable), or 0 when it is no such header.
std::size_t mpegAudioFrameLength(const std::uint8_t *header)
{
    static constexpr int kBitrates[2][3][15] = {// MPEG-1: layers I, II, III (kbit/s)
                                                {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                                 {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                                 {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
                                                // MPEG-2 and 2.5
                                                {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                                 {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                                 {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr int kSampleRates[3] = {44100, 48000, 32000};

    const std::uint32_t h = bigEndian32(header);
    const int version = (h >> 19) & 3;   // 0: 2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
    const int layerBits = (h >> 17) & 3; // 1: III, 2: II, 3: I
    const int bitrateIndex = (h >> 12) & 15;
    const int rateIndex = (h >> 10) & 3;
    if ((h & 0xffe00000) != 0xffe00000 || version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15
        || rateIndex == 3 || (h & 3) == 2)
        return 0;
    const bool mpeg1 = version == 3;
    const int layer = 4 - layerBits;
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * 1000;
    const int sampleRate = kSampleRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int padding = (h >> 9) & 1;
    if (layer == 1)
        return std::size_t((12 * bitrate / sampleRate + padding) * 4);
    const int samplesPerFrameBy8 = (layer == 3 && !mpeg1) ? 72 : 144;
    return std::size_t(samplesPerFrameBy8 * bitrate / sampleRate + padding);
}

// The same for an ADTS frame (7 bytes readable).
std::size_t adtsFrameLength(const std::uint8_t *header)
{
    const bool sync = header[0] == 0xff && (header[1] & 0xf6) == 0xf0; // layer is always 0
    const int rateIndex = (header[2] >> 2) & 15;
    if (!sync || rateIndex > 12)
        return 0;
    const std::size_t length = std::size_t(header[3] & 3) << 11 | std::size_t(header[4]) << 3 | header[5] >> 5;
    const std::size_t headerLength = (header[1] & 1) ? kAdtsHeaderBytes : kAdtsHeaderBytes + 2;
    return length > headerLength ? length : 0;
}

using FrameLength = std::size_t (*)(const std::uint8_t *);

// Whether kFramesNeeded frames chain from offset; the last header must lie
// wholly inside the bytes, its frame need not.
bool chainsFrom(const std::uint8_t *data, std::size_t size, std::size_t offset, FrameLength frameLength,
                std::size_t headerBytes, std::uint32_t fixedBits)
{
    const std::uint32_t first = bigEndian32(data + offset) & fixedBits;
    for (int frames = 0; frames < kFramesNeeded; ++frames) {
        if (size - offset < headerBytes || (bigEndian32(data + offset) & fixedBits) != first)
            return false;
        const std::size_t length = frameLength(data + offset);
        if (length == 0)
            return false;
        if (frames + 1 < kFramesNeeded && length > size - offset)
            return false;
        offset += length;
    }
    return true;
}

} // namespace

std::string AudioFrameRun::demuxerForContentType(const std::string &contentType)
{
    const std::string type = ContentType::mediaType(contentType);
    if (type == "audio/mpeg" || type == "audio/mp3" || type == "audio/x-mpeg" || type == "audio/mpeg3"
        || type == "audio/x-mp3")
        return "mp3";
    if (type == "audio/aac" || type == "audio/aacp" || type == "audio/x-aac" || type == "audio/x-aacp")
        return "aac";
    return {};
}

bool AudioFrameRun::holdsFrames(const std::string &demuxer, const std::uint8_t *data, std::size_t size)
{
    const bool mpeg = demuxer == "mp3";
    if (!data || (!mpeg && demuxer != "aac"))
        return false;
    const std::size_t headerBytes = mpeg ? kMpegHeaderBytes : kAdtsHeaderBytes;
    const FrameLength length = mpeg ? &mpegAudioFrameLength : &adtsFrameLength;
    const std::uint32_t fixedBits = mpeg ? kMpegFixedBits : kAdtsFixedBits;
    for (std::size_t offset = 0; offset + headerBytes <= size; ++offset) {
        if (data[offset] == 0xff && chainsFrom(data, size, offset, length, headerBytes, fixedBits))
            return true;
    }
    return false;
}

} // namespace kes::engine

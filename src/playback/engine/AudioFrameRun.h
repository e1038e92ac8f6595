#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kes::engine {

// Recognises a stream of bare audio frames (MPEG audio, ADTS AAC) by a run of
// headers that chain one frame to the next. FFmpeg's content probe cannot
// always tell such a stream from others: a live MP3 station joined in the
// middle of a frame can score exactly as high as raw H.263, and a tie finds no
// format at all. The server's content type then names the format, and a run
// of its frames in the probed bytes confirms it, so an HTML error page or
// noise sent as "audio/mpeg" is still refused.
class AudioFrameRun {
public:
    // FFmpeg's demuxer for a content type of bare audio frames ("mp3", "aac"),
    // or an empty string for any other type. Parameters and case are ignored.
    static std::string demuxerForContentType(const std::string &contentType);

    // Whether the bytes hold eight chained frames of that demuxer's format,
    // with the same stream parameters, starting anywhere.
    static bool holdsFrames(const std::string &demuxer, const std::uint8_t *data, std::size_t size);
};

} // namespace kes::engine

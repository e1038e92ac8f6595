// The start of a stream whose content probe found no format: the check for a
// run of MPEG audio or ADTS frames reads only the bytes it is given, and a
// run found stays found when bytes come before or after it.
#include "FuzzCheck.h"

#include "playback/engine/AudioFrameRun.h"

#include <algorithm>
#include <vector>

using kes::engine::AudioFrameRun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const char *demuxer : {"mp3", "aac"}) {
        if (!AudioFrameRun::holdsFrames(demuxer, data, size))
            continue;
        std::vector<uint8_t> wider(size + 2, 0x5a);
        std::copy(data, data + size, wider.begin() + 1);
        kes::fuzz::require(AudioFrameRun::holdsFrames(demuxer, wider.data(), wider.size()),
                           "a run of frames is found wherever it starts and whatever follows");
    }
    return 0;
}

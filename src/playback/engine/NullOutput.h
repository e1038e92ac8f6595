#pragma once

#include "playback/engine/OutputDevice.h"

namespace kes::engine {

// Device 0, "no sound": takes samples at the pace a real device would, so
// positions, spectrum and recording behave as when audible.
class NullOutput : public OutputDevice {
public:
    std::unique_ptr<OutputSink> openSink(std::uint32_t rate, RenderSource &source, const std::string &mediaName,
                                         float volume) override;
};

} // namespace kes::engine

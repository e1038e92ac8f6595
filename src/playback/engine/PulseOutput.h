#pragma once

#include "playback/engine/OutputDevice.h"

#include <memory>
#include <string>

namespace kes::engine {

class PulseConnection;

// A PulseAudio sink as an output device ("" = the server's default sink).
class PulseOutput : public OutputDevice {
public:
    PulseOutput(std::shared_ptr<PulseConnection> connection, std::string sinkName);
    std::unique_ptr<OutputSink> openSink(std::uint32_t rate, RenderSource &source, const std::string &mediaName,
                                         float volume) override;

private:
    std::shared_ptr<PulseConnection> connection_;
    std::string sinkName_;
};

} // namespace kes::engine

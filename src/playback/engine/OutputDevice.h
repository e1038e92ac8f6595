#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kes::engine {

// Where a sink pulls its samples from (interleaved stereo float). Called on an
// output thread; returns the frames written, fewer when nothing more is ready.
class RenderSource {
public:
    virtual ~RenderSource() = default;
    virtual std::size_t render(float *out, std::size_t frames) = 0;
};

// One stream's way to a device. All calls are thread-safe.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void start() = 0;
    virtual void pause() = 0;
    virtual void flush() = 0;                      // drops what is queued, not yet heard
    virtual void setRate(std::uint32_t rate) = 0;  // playback sample rate (speed and pitch)
    virtual void setVolume(float volume) = 0;      // 0..1, applied at the device at once
    virtual void wake() = 0;                       // new samples are ready after a shortage
    virtual std::int64_t queuedFrames() const = 0; // pulled but not yet heard
};

// An initialised output device.
class OutputDevice {
public:
    virtual ~OutputDevice() = default;
    // Returns nullptr when the device cannot take a new stream.
    virtual std::unique_ptr<OutputSink> openSink(std::uint32_t rate, RenderSource &source, const std::string &mediaName,
                                                 float volume)
        = 0;
};

} // namespace kes::engine

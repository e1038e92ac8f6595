/*
 * Declares EngineCore, whose state sits behind two locks. mutex_ guards devices, settings and the
 * stream maps. eventMutex_ guards the event queue, the orphans and quit_, which the event thread
 * reads. Private methods marked inside mutex_ expect the caller to hold it already.
 */
#pragma once

#include "playback/engine/Engine.h"
#include "playback/engine/Stream.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kes::engine {

class OutputDevice;
class PulseConnection;
class Spectrum;

// The engine's state behind kes::Engine: devices, settings, the stream
// registry and the event thread that runs syncs and auto-frees.
class EngineCore {
public:
    EngineCore();
    ~EngineCore();

    // The error is kept per calling thread, so both are static.
    static void setError(int code);
    static int error();

    bool init(int device);
    bool freeDevice();
    std::optional<Engine::DeviceInfo> deviceInfo(int device);
    int currentDevice() const;

    bool setConfig(Config option, int value);
    int config(Config option) const;
    bool setConfigText(Config option, std::optional<std::string> value);
    void setApplication(const std::string &name, const std::string &iconName);

    Engine::OpenParams openParams() const;
    Handle open(const std::string &address, bool isFile, std::uint32_t flags, MediaSource::Kind kind,
                const Engine::OpenParams &params);
    void cancelOpens();
    std::size_t streamCount() const;

    std::shared_ptr<Stream> find(Handle handle) const; // sets ErrorHandle when unknown
    bool freeStream(Handle handle);
    bool stop(Handle handle);
    bool slide(Handle handle, Attribute attrib, float value, std::uint32_t timeMs);
    bool fft(Handle handle, float *out) const;

private:
    struct Device {
        std::shared_ptr<OutputDevice> output;
    };

    std::shared_ptr<PulseConnection> pulse(); // inside mutex_
    // Inside mutex_: the output of a device, made on first use; 0 or an error code.
    int outputFor(int device, std::shared_ptr<OutputDevice> &output);
    void post(const StreamEvent &event);
    void runEvents();
    void handleEvent(const StreamEvent &event);
    void freeAll();

    mutable std::mutex mutex_;
    // Keyed by device number; an entry means the device's output is open.
    std::map<int, Device> devices_;
    // Meaningful only while hasCurrent_ is true.
    int current_ = 0;
    bool hasCurrent_ = false;
    std::shared_ptr<PulseConnection> pulse_;
    std::string appName_ = "Kestrune";
    std::string iconName_ = "kestrune";

    StreamSettings settings_;
    std::map<Handle, std::shared_ptr<Stream>> streams_;
    // The device each stream was opened on, so freeDevice can free its streams.
    std::map<Handle, int> streamDevices_;
    // Streams inside open(), not owned here; open() removes each before dropping its reference.
    std::set<Stream *> opening_;
    // Never 0, which open() returns on failure.
    Handle nextHandle_ = 1;

    mutable std::once_flag spectrumOnce_;
    // Mutable so the const fft can create it once.
    mutable std::unique_ptr<Spectrum> spectrum_;

    std::mutex eventMutex_;
    std::condition_variable eventReady_;
    std::deque<StreamEvent> events_;
    std::vector<std::shared_ptr<Stream>> orphans_; // freed from their own reader
    // Set by the destructor; runEvents exits once it is set and no events are left.
    bool quit_ = false;
    std::thread eventThread_;
};

} // namespace kes::engine

#pragma once

#include <mutex>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_operation;

namespace kes::engine {

// One connection to the sound server with its own event thread, shared by
// the device list and every PulseAudio device.
class PulseConnection {
public:
    struct Sink {
        std::string name;        // the server's sink name
        std::string description; // what users see
    };

    PulseConnection(const std::string &appName, const std::string &iconName);
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    bool isReady() const { return ready_; }
    std::vector<Sink> sinks(); // in the server's order
    std::string defaultSinkName();

    // Callers hold this lock around every call on the context or its streams.
    void lock();
    void unlock();
    void wait();   // inside lock(): until an event signals
    void signal(); // from event callbacks
    // Inside lock(): waits until the operation's callback sets `done` (or the
    // connection fails: then the operation is cancelled), then releases it.
    void finish(pa_operation *op, const bool &done);
    pa_threaded_mainloop *mainloop() const { return mainloop_; }
    pa_context *context() const { return context_; }
    const std::string &appName() const { return appName_; }
    const std::string &iconName() const { return iconName_; }

private:
    bool connect();

    pa_threaded_mainloop *mainloop_ = nullptr;
    pa_context *context_ = nullptr;
    std::string appName_;
    std::string iconName_;
    bool ready_ = false;
};

} // namespace kes::engine

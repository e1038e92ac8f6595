/*
 * Keeps the engine's shared state under mutex_: output devices opened on demand (a null output or
 * a PulseAudio sink), the global settings, and the streams registered by handle. open() builds a
 * Stream from clamped settings and runs its blocking open without holding mutex_. It registers the
 * stream only on success, and cancelOpens() can abort it meanwhile. Streams report through post()
 * into a queue that one event thread drains in runEvents(), firing syncs, letting the device play
 * out on end and auto-freeing. Results go to a per-thread error code read back through error().
 */
#include "playback/engine/EngineCore.h"

#include "playback/engine/NullOutput.h"
#include "playback/engine/PulseConnection.h"
#include "playback/engine/PulseOutput.h"
#include "playback/engine/Spectrum.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace kes::engine {

namespace {

// Per thread, so each calling thread reads the result of its own last call, as with errno.
thread_local int t_error = ErrorOk;
constexpr int kMinBufferMs = 100;
constexpr int kMaxBufferMs = 30000;
// Upper bound on how long the event thread sleeps for a device to play out an ended stream; see
// handleEvent.
constexpr std::int64_t kMaxDrainWaitMs = 1000;
// Interval between slide steps: a 250 ms slide takes 25 steps.
constexpr int kSlideStepMs = 10;

} // namespace

EngineCore::EngineCore()
{
    settings_.bufferMs = 500;
    settings_.prebufPercent = 75;
    settings_.retries = 5;
    settings_.net.timeoutMs = 6000;
    settings_.net.proxy = std::string(); // the system's settings
    settings_.net.followPlaylists = true;
    // Started last, so runEvents never sees members still being set; the destructor joins it.
    eventThread_ = std::thread([this] { runEvents(); });
}

EngineCore::~EngineCore()
{
    // Aborts opens in progress first, so blocked open() calls give up rather than wait out the
    // network while the engine goes away.
    cancelOpens();
    freeAll();
    {
        std::lock_guard lock(eventMutex_);
        // Set only after every registered stream is freed; runEvents still empties its queues
        // before it exits.
        quit_ = true;
    }
    eventReady_.notify_all();
    eventThread_.join();
}

void EngineCore::setError(int code)
{
    t_error = code;
}
int EngineCore::error()
{
    return t_error;
}

// Reuses the connection while it is ready and otherwise makes a new one with the current
// application and icon names, so setApplication only reaches connections made later. Outputs made
// earlier keep the connection they were given.
std::shared_ptr<PulseConnection> EngineCore::pulse()
{
    if (!pulse_ || !pulse_->isReady())
        pulse_ = std::make_shared<PulseConnection>(appName_, iconName_);
    return pulse_;
}

int EngineCore::outputFor(int device, std::shared_ptr<OutputDevice> &output)
{
    // Numbers below -1 are rejected; any other number that is neither DeviceNoSound nor above 0
    // gets a PulseOutput with an empty sink name.
    if (device < -1)
        return ErrorDevice;
    // A device with an output already is shared: the caller gets the existing output and
    // ErrorAlready, which callers treat as success.
    if (const auto it = devices_.find(device); it != devices_.end()) {
        output = it->second.output;
        return ErrorAlready;
    }
    if (device == DeviceNoSound) {
        output = std::make_shared<NullOutput>();
    } else {
        auto connection = pulse();
        if (!connection->isReady())
            return ErrorDriver;
        std::string sinkName;
        // Numbers above 0 are 1-based indexes into the sink list: with three sinks, device 2 names
        // sinks[1] and device 4 fails with ErrorDevice.
        if (device > 0) {
            const auto sinks = connection->sinks();
            if (std::size_t(device) > sinks.size())
                return ErrorDevice;
            sinkName = sinks[std::size_t(device) - 1].name;
        }
        output = std::make_shared<PulseOutput>(connection, sinkName);
    }
    // Recorded only once the output exists, so a failed attempt leaves nothing behind and can be
    // tried again.
    devices_[device] = {output};
    return ErrorOk;
}

bool EngineCore::init(int device)
{
    std::lock_guard lock(mutex_);
    std::shared_ptr<OutputDevice> output;
    const int result = outputFor(device, output);
    // A device already there becomes the device for the next stream too, as
    // the user who picked it again expects.
    if (result == ErrorOk || result == ErrorAlready) {
        current_ = device;
        hasCurrent_ = true;
    }
    setError(result);
    // ErrorAlready still makes the device current but returns false, with error() telling the
    // caller why.
    return result == ErrorOk;
}

// Frees every stream opened on the current device, then the device; the handles are collected
// under mutex_ but freed outside it because freeStream takes mutex_ itself.
bool EngineCore::freeDevice()
{
    std::vector<Handle> doomed;
    {
        std::lock_guard lock(mutex_);
        if (!hasCurrent_) {
            setError(ErrorInit);
            return false;
        }
        for (const auto &[handle, device] : streamDevices_) {
            if (device == current_)
                doomed.push_back(handle);
        }
    }
    for (Handle handle : doomed)
        freeStream(handle);
    std::lock_guard lock(mutex_);
    devices_.erase(current_);
    // The device with the lowest number left becomes current, or none when no device is left.
    hasCurrent_ = !devices_.empty();
    if (hasCurrent_)
        current_ = devices_.begin()->first;
    setError(ErrorOk);
    return true;
}

std::optional<Engine::DeviceInfo> EngineCore::deviceInfo(int device)
{
    std::lock_guard lock(mutex_);
    // The no-sound device answers without touching PulseAudio.
    if (device == DeviceNoSound) {
        setError(ErrorOk);
        return Engine::DeviceInfo{"No sound", "", false, devices_.count(0) > 0};
    }
    // Other numbers below 1 are not sink indexes, so they have no info.
    if (device < 1) {
        setError(ErrorDevice);
        return std::nullopt;
    }
    auto connection = pulse();
    const auto sinks = connection->sinks();
    if (std::size_t(device) > sinks.size()) {
        setError(ErrorDevice);
        return std::nullopt;
    }
    const auto &sink = sinks[std::size_t(device) - 1];
    Engine::DeviceInfo info;
    // Falls back to the sink's name when it has no description.
    info.name = sink.description.empty() ? sink.name : sink.description;
    info.driver = sink.name;
    info.isDefault = sink.name == connection->defaultSinkName();
    info.initialised = devices_.count(device) > 0;
    setError(ErrorOk);
    return info;
}

int EngineCore::currentDevice() const
{
    std::lock_guard lock(mutex_);
    // INT_MIN marks that no device is current, since -1 and 0 are valid device numbers.
    return hasCurrent_ ? current_ : INT_MIN;
}

bool EngineCore::setConfig(Config option, int value)
{
    std::lock_guard lock(mutex_);
    switch (option) {
    // Out-of-range values are clamped rather than rejected: a buffer of 50 ms is stored as 100 and
    // one of 60000 ms as 30000.
    case ConfigBuffer: settings_.bufferMs = std::clamp(value, kMinBufferMs, kMaxBufferMs); break;
    case ConfigNetTimeout: settings_.net.timeoutMs = std::max(value, 1); break;
    case ConfigNetPrebuf: settings_.prebufPercent = std::clamp(value, 0, 100); break;
    case ConfigNetPlaylist: settings_.net.followPlaylists = value != 0; break;
    case ConfigNetRetries: settings_.retries = std::clamp(value, 0, 100); break;
    case ConfigUnicode: break; // texts are UTF-8 throughout
    default: setError(ErrorIllegalType); return false;
    }
    setError(ErrorOk);
    return true;
}

int EngineCore::config(Config option) const
{
    std::lock_guard lock(mutex_);
    switch (option) {
    case ConfigBuffer: return settings_.bufferMs;
    case ConfigNetTimeout: return settings_.net.timeoutMs;
    case ConfigNetPrebuf: return settings_.prebufPercent;
    case ConfigNetPlaylist: return settings_.net.followPlaylists ? 1 : 0;
    case ConfigNetRetries: return settings_.retries;
    case ConfigUnicode: return 1;
    // -1 lies outside every stored range, so it marks an unknown option; error() says so too.
    default: setError(ErrorIllegalType); return -1;
    }
}

bool EngineCore::setConfigText(Config option, std::optional<std::string> value)
{
    std::lock_guard lock(mutex_);
    // A nullopt proxy means no proxy and an empty one the environment's settings, as
    // MediaSource::buildOptions reads them; a nullopt agent means the default agent.
    if (option == ConfigNetAgent)
        settings_.net.agent = std::move(value);
    else if (option == ConfigNetProxy)
        settings_.net.proxy = std::move(value);
    else {
        setError(ErrorIllegalType);
        return false;
    }
    setError(ErrorOk);
    return true;
}

void EngineCore::setApplication(const std::string &name, const std::string &iconName)
{
    std::lock_guard lock(mutex_);
    appName_ = name;
    iconName_ = iconName;
}

// A snapshot of the global settings; a stream takes only what its params hold, so later setConfig
// calls don't reach a stream being opened.
Engine::OpenParams EngineCore::openParams() const
{
    std::lock_guard lock(mutex_);
    Engine::OpenParams params;
    params.bufferMs = settings_.bufferMs;
    params.prebufPercent = settings_.prebufPercent;
    params.retries = settings_.retries;
    params.timeoutMs = settings_.net.timeoutMs;
    params.agent = settings_.net.agent;
    params.proxy = settings_.net.proxy;
    params.followPlaylists = settings_.net.followPlaylists;
    return params;
}

Handle EngineCore::open(const std::string &address, bool isFile, std::uint32_t flags, MediaSource::Kind kind,
                        const Engine::OpenParams &params)
{
    StreamSettings settings;
    // Clamped again with the same ranges as setConfig, because params need not come from
    // openParams().
    settings.bufferMs = std::clamp(params.bufferMs, kMinBufferMs, kMaxBufferMs);
    settings.prebufPercent = std::clamp(params.prebufPercent, 0, 100);
    settings.retries = std::clamp(params.retries, 0, 100);
    settings.net.timeoutMs = std::max(params.timeoutMs, 1);
    settings.net.agent = params.agent;
    settings.net.proxy = params.proxy;
    settings.net.followPlaylists = params.followPlaylists;

    std::shared_ptr<OutputDevice> output;
    int device = 0;
    Handle handle = 0;
    {
        std::lock_guard lock(mutex_);
        // A device named in params is opened on demand but does not become current.
        if (params.device) {
            device = *params.device;
            const int result = outputFor(device, output);
            if (result != ErrorOk && result != ErrorAlready) {
                setError(result);
                return 0;
            }
        } else {
            if (!hasCurrent_ || !devices_.count(current_)) {
                setError(ErrorInit);
                return 0;
            }
            device = current_;
            output = devices_[current_].output;
        }
        // Handles wrap past the top back to 1, never 0, because 0 is what open() returns on
        // failure.
        handle = nextHandle_++;
        if (nextHandle_ == 0)
            nextHandle_ = 1;
    }
    // Built outside mutex_; its events go through post() to the event thread.
    auto stream = std::make_shared<Stream>(handle, flags, settings, [this](const StreamEvent &e) { post(e); });
    {
        std::lock_guard lock(mutex_);
        // Listed so cancelOpens can abort it while the blocking open below runs without mutex_.
        opening_.insert(stream.get());
    }
    int result = ErrorEnded;
    // A cancel token that refuses the stream leaves result at ErrorEnded, as if it was cancelled
    // before it began.
    if (!params.cancel || params.cancel->attach(stream.get())) {
        result = isFile ? stream->openFile(address) : stream->openUrl(address, kind);
        if (result == ErrorOk)
            result = stream->start(*output);
        if (params.cancel)
            params.cancel->detach(stream.get());
    }
    {
        // cancelOpens aborts under this same mutex_, so once the stream is off opening_ no later
        // abort reaches it, and the check below catches any that came earlier.
        std::lock_guard lock(mutex_);
        opening_.erase(stream.get());
        // Aborted after its start had succeeded: it is cancelled all the same.
        if (result == ErrorOk && stream->isAborted())
            result = ErrorEnded;
        // Only a started stream enters the registry; any other is shut down and the caller gets 0.
        if (result == ErrorOk) {
            streams_[handle] = stream;
            streamDevices_[handle] = device;
        }
    }
    if (result != ErrorOk) {
        stream->shutdown();
        setError(result);
        return 0;
    }
    setError(ErrorOk);
    return handle;
}

// Reaches only streams inside open(); the raw pointers stay valid because open() keeps its
// shared_ptr until it has removed them under mutex_.
void EngineCore::cancelOpens()
{
    std::lock_guard lock(mutex_);
    for (Stream *stream : opening_)
        stream->abort();
}

std::size_t EngineCore::streamCount() const
{
    std::lock_guard lock(mutex_);
    return streams_.size();
}

std::shared_ptr<Stream> EngineCore::find(Handle handle) const
{
    std::lock_guard lock(mutex_);
    const auto it = streams_.find(handle);
    if (it == streams_.end()) {
        setError(ErrorHandle);
        return nullptr;
    }
    // Also clears the thread's error, so callers that return true after a successful find need not
    // set it.
    setError(ErrorOk);
    return it->second;
}

bool EngineCore::freeStream(Handle handle)
{
    std::shared_ptr<Stream> stream;
    {
        std::lock_guard lock(mutex_);
        // The stream leaves the registry under mutex_ first, so calls with its handle fail with
        // ErrorHandle while it is shut down outside the lock.
        const auto it = streams_.find(handle);
        if (it == streams_.end()) {
            setError(ErrorHandle);
            return false;
        }
        stream = std::move(it->second);
        streams_.erase(it);
        streamDevices_.erase(handle);
    }
    if (stream->isReaderThread()) {
        // Called from the stream's own sync callback: its reader cannot wait
        // for itself, so the event thread finishes the stream.
        stream->abort();
        {
            std::lock_guard lock(eventMutex_);
            orphans_.push_back(std::move(stream));
        }
        eventReady_.notify_one();
    } else {
        stream->shutdown();
        // SyncFree fires after shutdown, so its callbacks see a stream that no longer plays.
        stream->fireSyncs(SyncFree, 0);
    }
    setError(ErrorOk);
    return true;
}

bool EngineCore::stop(Handle handle)
{
    auto stream = find(handle);
    if (!stream)
        return false;
    stream->stop();
    // An auto-free stream is gone after stop, and its handle is no longer valid.
    if (stream->flags() & FlagAutoFree)
        freeStream(handle);
    setError(ErrorOk);
    return true;
}

bool EngineCore::slide(Handle handle, Attribute attrib, float value, std::uint32_t timeMs)
{
    auto stream = find(handle);
    if (!stream)
        return false;
    // Only volume and frequency can slide; other attributes give ErrorIllegalType.
    if (attrib != AttribVol && attrib != AttribFreq) {
        setError(ErrorIllegalType);
        return false;
    }
    auto apply = [attrib](Stream &s, float v) {
        if (attrib == AttribVol)
            s.setVolume(v);
        else
            s.setFrequency(v);
    };
    // A zero time sets the value at once; error() stays ErrorOk from find.
    if (timeMs == 0) {
        apply(*stream, value);
        return true;
    }
    // The slide starts from the current value: from 1.0 to 0.0 over 250 ms it sets 0.96, 0.92 and
    // so on, one step each 10 ms.
    const float from = attrib == AttribVol ? stream->volume() : stream->frequency();
    // The thread holds only a weak reference, so freeing the stream ends the slide at its next
    // step instead of keeping the stream alive.
    std::weak_ptr<Stream> weak = stream;
    std::thread([weak, apply, from, value, timeMs] {
        // Times under 10 ms still take one step, applied after 10 ms.
        const int steps = std::max<int>(1, int(timeMs) / kSlideStepMs);
        for (int i = 1; i <= steps; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kSlideStepMs));
            auto s = weak.lock();
            if (!s)
                return;
            apply(*s, from + (value - from) * float(i) / float(steps));
        }
    }).detach();
    return true;
}

bool EngineCore::fft(Handle handle, float *out) const
{
    auto stream = find(handle);
    if (!stream)
        return false;
    // recentSamples fills Spectrum::kSize floats from the stream; the one Spectrum below serves
    // every stream.
    float samples[Spectrum::kSize];
    stream->recentSamples(samples);
    // Made on first use: planning touches much of FFTW, which a player
    // without a spectrum never needs.
    std::call_once(spectrumOnce_, [this] { spectrum_ = std::make_unique<Spectrum>(); });
    spectrum_->compute(samples, out);
    return true;
}

// Called from stream threads through the callback given in open(); notifies after unlocking so the
// woken event thread does not block on eventMutex_.
void EngineCore::post(const StreamEvent &event)
{
    {
        std::lock_guard lock(eventMutex_);
        events_.push_back(event);
    }
    eventReady_.notify_one();
}

void EngineCore::runEvents()
{
    std::unique_lock lock(eventMutex_);
    for (;;) {
        // Orphans come before events, and the loop leaves only when quit_ is set and events_ is
        // empty, so events queued before destruction are still handled.
        eventReady_.wait(lock, [this] { return quit_ || !events_.empty() || !orphans_.empty(); });
        if (!orphans_.empty()) {
            // Taken out of the shared list and finished with eventMutex_ released, since shutting
            // a stream down may post events or free more streams.
            auto orphans = std::move(orphans_);
            orphans_.clear();
            lock.unlock();
            for (auto &stream : orphans) {
                stream->shutdown();
                stream->fireSyncs(SyncFree, 0);
            }
            orphans.clear();
            lock.lock();
            continue;
        }
        if (events_.empty()) {
            if (quit_)
                break;
            continue;
        }
        // Copied out and handled without eventMutex_, so streams keep posting while a callback
        // runs.
        const StreamEvent event = events_.front();
        events_.pop_front();
        lock.unlock();
        handleEvent(event);
        lock.lock();
    }
}

void EngineCore::handleEvent(const StreamEvent &event)
{
    // Events of a stream freed since they were posted find no entry and are dropped.
    auto stream = [&] {
        std::lock_guard lock(mutex_);
        const auto it = streams_.find(event.handle);
        return it == streams_.end() ? nullptr : it->second;
    }();
    if (!stream)
        return;
    if (event.type != SyncEnd) {
        stream->fireSyncs(event.type, event.data);
        return;
    }
    // Let the device play out what it holds before the stream counts as ended.
    const std::int64_t wait = std::min(stream->queuedMs(), kMaxDrainWaitMs);
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    stream->markEnded();
    stream->fireSyncs(SyncEnd, 0);
    // Freed from the event thread, not a reader, so freeStream takes its direct shutdown path.
    if (stream->flags() & FlagAutoFree)
        freeStream(event.handle);
}

void EngineCore::freeAll()
{
    // Handles are copied first because freeStream takes mutex_ and changes streams_.
    std::vector<Handle> handles;
    {
        std::lock_guard lock(mutex_);
        for (const auto &entry : streams_)
            handles.push_back(entry.first);
    }
    for (Handle handle : handles)
        freeStream(handle);
}

} // namespace kes::engine

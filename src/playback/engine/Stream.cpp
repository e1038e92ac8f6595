/*
 * Connects a MediaSource to an output sink through a PcmRing read-ahead buffer. After openUrl or
 * openFile, start() sizes the ring, opens the sink and launches readLoop on its own thread. That
 * thread decodes chunks into the ring and wakes the sink, and the sink's thread pulls them back
 * out through render(). Play, pause, stop and attribute calls touch the sink only under
 * controlMutex_, while counters and state are atomics read from any thread. shutdown() ends the
 * reader before the sink is released.
 */
#include "playback/engine/Stream.h"

#include "playback/engine/Mp3Recorder.h"
#include "playback/engine/PcmRing.h"
#include "playback/engine/Spectrum.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace kes::engine {

namespace {

// Reconnect pauses double from 500 ms up to this cap: 500, 1000, 2000, 4000, then 8000 for every
// later attempt.
constexpr int kMaxBackoffMs = 8000;
constexpr int kFirstBackoffMs = 500;
// Upper bound on how long start() waits for a network stream to prebuffer.
constexpr auto kPrebufferLimit = std::chrono::seconds(30);

} // namespace

Stream::Stream(Handle handle, std::uint32_t flags, StreamSettings settings, EventPoster post)
    : handle_(handle)
    , flags_(flags)
    , settings_(std::move(settings))
    , post_(std::move(post))
    , source_(abort_)
{
}

Stream::~Stream()
{
    shutdown();
}

int Stream::openUrl(const std::string &url, MediaSource::Kind kind)
{
    return source_.openUrl(url, kind, settings_.net);
}

int Stream::openFile(const std::string &path)
{
    return source_.openFile(path);
}

int Stream::start(OutputDevice &device)
{
    const std::uint32_t rate = source_.sampleRate();
    frequency_ = float(rate);
    // Buffer length is clamped to 100..30000 ms and computed in 64 bits; e.g. 500 ms at 44100 Hz
    // gives 22050 frames.
    const auto frames = std::size_t(std::int64_t(std::clamp(settings_.bufferMs, 100, 30000)) * rate / 1000);
    ring_ = std::make_unique<PcmRing>(frames);
    {
        std::lock_guard lock(tagsMutex_);
        httpTags_ = source_.httpTags();
        if (auto meta = source_.takeMetaChange())
            meta_ = *meta;
    }
    // The sink is opened before the reader starts because readLoop calls sink_->wake() after every
    // chunk.
    sink_ = device.openSink(rate, *this, source_.address(), volume_);
    if (!sink_)
        return ErrorDriver;
    reader_ = std::thread([this] { readLoop(); });
    if (source_.isNetwork())
        waitPrebuffer();
    // An abort during prebuffering reports the stream as ended rather than started.
    return abort_ ? ErrorEnded : ErrorOk;
}

void Stream::waitPrebuffer()
{
    // e.g. 75% of 22050 frames is 16537 frames; a percentage of 0 skips the wait.
    const std::size_t wanted = ring_->capacity() * std::size_t(std::clamp(settings_.prebufPercent, 0, 100)) / 100;
    if (wanted == 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + kPrebufferLimit;
    // The target is kept below full capacity; polling every 10 ms stops on abort, at the source's
    // end or at the 30 s deadline.
    while (!abort_ && !sourceEnded_ && ring_->fill() < std::min(wanted, ring_->capacity() - 1)
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void Stream::abort()
{
    abort_ = true;
    // Wakes a reader blocked in push() and one sleeping in a reconnect backoff so both see the
    // flag.
    if (ring_)
        ring_->wakeAll();
    backoffWake_.notify_all();
}

void Stream::shutdown()
{
    abort();
    if (reader_.joinable()) {
        if (isReaderThread())
            reader_.detach(); // never happens through the engine; kept safe anyway
        else
            reader_.join();
    }
    stopRecording();
    // Attribute, state and position calls use the sink under the control
    // lock: it is taken away under that lock, and destroyed outside it.
    std::unique_ptr<OutputSink> sink;
    {
        std::lock_guard lock(controlMutex_);
        sink = std::move(sink_);
    }
    sink.reset();
}

bool Stream::isReaderThread() const
{
    return reader_.get_id() == std::this_thread::get_id();
}

void Stream::readLoop()
{
    std::vector<float> chunk;
    std::int64_t framesSinceRewind = 0;
    while (!abort_) {
        chunk.clear();
        const auto result = source_.read(chunk);
        deliverMeta();
        if (result == MediaSource::ReadResult::Frames) {
            // Chunks are interleaved stereo, two floats per frame.
            const std::size_t frames = chunk.size() / 2;
            ring_->push(chunk.data(), frames, abort_);
            decodedFrames_ += std::int64_t(frames);
            framesSinceRewind += std::int64_t(frames);
            sink_->wake();
            continue;
        }
        if (abort_)
            break;
        const bool loop = (flags_ & FlagLoop) && !source_.isNetwork();
        // Looping applies to local sources only; framesSinceRewind > 0 stops a source that yields
        // no frames from rewinding forever.
        if (result == MediaSource::ReadResult::End && loop && framesSinceRewind > 0 && source_.rewind()) {
            framesSinceRewind = 0;
            continue;
        }
        // Live sources that fail or end try to reconnect; anything else ends the loop.
        if (source_.isLive() && reconnect())
            continue;
        break;
    }
    // Set before the wake so render() sees the end and drains the ring instead of stalling.
    sourceEnded_ = true;
    post_({handle_, SyncDownload, 0});
    sink_->wake();
}

// A live stream that drops is opened again with growing pauses; what is still
// buffered keeps playing meanwhile.
bool Stream::reconnect()
{
    // With retries set to 0, no reconnect is tried.
    for (int attempt = 0; attempt < settings_.retries && !abort_; ++attempt) {
        if (!waitBackoff(attempt))
            return false;
        if (source_.reopen() == ErrorOk) {
            std::lock_guard lock(tagsMutex_);
            httpTags_ = source_.httpTags();
            return true;
        }
    }
    return false;
}

bool Stream::waitBackoff(int attempt)
{
    // The shift is capped at 8 so it cannot overflow, and the result is capped at kMaxBackoffMs.
    const int delay = std::min(kFirstBackoffMs << std::min(attempt, 8), kMaxBackoffMs);
    std::unique_lock lock(backoffMutex_);
    // The predicate ends the wait early as soon as abort() notifies.
    backoffWake_.wait_for(lock, std::chrono::milliseconds(delay), [this] { return abort_.load(); });
    return !abort_;
}

void Stream::deliverMeta()
{
    auto meta = source_.takeMetaChange();
    if (!meta)
        return;
    {
        std::lock_guard lock(tagsMutex_);
        meta_ = *meta;
    }
    // Syncs run after tagsMutex_ is released, so they can read tags.
    fireSyncs(SyncMeta, 0);
}

std::size_t Stream::resumeThreshold() const
{
    const std::size_t twoSeconds = std::size_t(source_.sampleRate()) * 2;
    // e.g. a 22050-frame ring at 44100 Hz resumes at min(11025, 88200) = 11025 frames.
    return std::min(ring_->capacity() / 2, twoSeconds);
}

std::size_t Stream::render(float *out, std::size_t frames)
{
    // Runs on the sink's thread; any state other than playing renders nothing.
    if (state_.load(std::memory_order_acquire) != ActivePlaying || !ring_)
        return 0;
    const bool ended = sourceEnded_.load();
    if (stalled_.load(std::memory_order_relaxed)) {
        // While stalled, output stays silent until the ring refills to the threshold or the source
        // has ended; then SyncStall is posted with 1.
        if (!ended && ring_->fill() < resumeThreshold())
            return 0;
        stalled_ = false;
        post_({handle_, SyncStall, 1});
    }
    const std::size_t got = ring_->pop(out, frames);
    // A short read after the source ended posts SyncEnd once, when the ring is empty; before the
    // end it marks a stall and posts SyncStall with 0. Frames already read are still played.
    if (got < frames) {
        if (ended) {
            if (got == 0 && !endPosted_.exchange(true))
                post_({handle_, SyncEnd, 0});
        } else {
            stalled_ = true;
            post_({handle_, SyncStall, 0});
        }
    }
    if (got > 0) {
        playedFrames_ += std::int64_t(got);
        tap(out, got);
    }
    return got;
}

void Stream::tap(const float *frames, std::size_t count)
{
    {
        std::lock_guard lock(historyMutex_);
        // Only the last history_.size() frames matter: for 1500 frames, the first 476 are skipped.
        const std::size_t start = count > history_.size() ? count - history_.size() : 0;
        for (std::size_t i = start; i < count; ++i) {
            // Each stereo frame is averaged into one mono sample.
            history_[historyPos_] = 0.5f * (frames[2 * i] + frames[2 * i + 1]);
            historyPos_ = (historyPos_ + 1) % history_.size();
        }
    }
    std::lock_guard lock(recorderMutex_);
    if (recorder_)
        recorder_->push(frames, count);
}

void Stream::recentSamples(float *out) const
{
    std::lock_guard lock(historyMutex_);
    const std::size_t n = history_.size();
    // historyPos_ holds the oldest sample, so copying from it to the end and then from the start
    // gives oldest-first order; out needs history_.size() floats.
    std::memcpy(out, history_.data() + historyPos_, (n - historyPos_) * sizeof(float));
    std::memcpy(out + (n - historyPos_), history_.data(), historyPos_ * sizeof(float));
}

bool Stream::play()
{
    std::lock_guard lock(controlMutex_);
    if (!sink_)
        return false;
    if (state_ == ActivePlaying)
        return true;
    // Refuses to restart a stream whose end was already posted and whose buffer is empty.
    if (endPosted_ && sourceEnded_ && ring_->fill() == 0)
        return false;
    state_ = ActivePlaying;
    sink_->start();
    return true;
}

void Stream::pause()
{
    std::lock_guard lock(controlMutex_);
    if (state_ != ActivePlaying || !sink_)
        return;
    state_ = ActivePaused;
    sink_->pause();
}

void Stream::stop()
{
    std::lock_guard lock(controlMutex_);
    if (!sink_)
        return;
    state_ = ActiveStopped;
    sink_->pause();
    // Flush drops audio queued in the server; the ring keeps its frames.
    sink_->flush();
}

void Stream::markEnded()
{
    std::lock_guard lock(controlMutex_);
    // Only a playing stream becomes stopped; paused and stopped states are kept.
    if (state_ == ActivePlaying)
        state_ = ActiveStopped;
}

std::int64_t Stream::queuedMs() const
{
    std::lock_guard lock(controlMutex_);
    if (!sink_ || source_.sampleRate() == 0)
        return 0;
    // e.g. 8820 queued frames at 44100 Hz give 200 ms; the divisor is at least 1.
    return sink_->queuedFrames() * 1000 / std::int64_t(std::max(1.0f, frequency_.load()));
}

int Stream::activeState() const
{
    const int state = state_.load();
    // A stall is reported only while playing.
    if (state == ActivePlaying && stalled_)
        return ActiveStalled;
    return state;
}

std::int64_t Stream::filePosition(FilePos mode) const
{
    // Positions exist only for network sources; files, or a stream without a ring, give -1.
    if (!source_.isNetwork() || !ring_)
        return -1;
    switch (mode) {
    // Byte positions count 4 bytes per frame, whatever the decoded format.
    case FilePosCurrent: return playedFrames_ * kBytesPerFrame;
    case FilePosDownload: return decodedFrames_ * kBytesPerFrame;
    case FilePosEnd:
    case FilePosSize: return std::int64_t(ring_->capacity()) * kBytesPerFrame;
    case FilePosStart: return 0;
    case FilePosConnected: return sourceEnded_ ? 0 : 1;
    case FilePosBuffer:
    case FilePosAsyncBuf: return std::int64_t(ring_->fill()) * kBytesPerFrame;
    case FilePosBuffering: {
        const std::size_t threshold = resumeThreshold();
        // Percentage still missing before playback resumes: a fill of 5512 against a threshold of
        // 11025 gives 100 - 49 = 51.
        if (!stalled_ || threshold == 0)
            return 0;
        return 100 - std::int64_t(std::min(ring_->fill(), threshold) * 100 / threshold);
    }
    default: return -1;
    }
}

std::optional<std::string> Stream::tags(TagType type) const
{
    std::lock_guard lock(tagsMutex_);
    switch (type) {
    case TagHttp:
        if (httpTags_.empty())
            return std::nullopt;
        return httpTags_;
    case TagMeta:
        if (meta_.empty())
            return std::nullopt;
        return meta_;
    case TagWaveFormat: {
        // WAVEFORMATEX of what the stream delivers: 16-bit stereo PCM.
        const std::uint32_t rate = source_.sampleRate();
        // Fields are written little-endian; e.g. 44100 Hz gives 176400 bytes per second.
        const std::uint32_t bytesPerSecond = rate * kBytesPerFrame;
        std::string wave(18, '\0');
        auto put16 = [&](std::size_t at, std::uint16_t v) { wave[at] = char(v & 0xFF), wave[at + 1] = char(v >> 8); };
        auto put32 = [&](std::size_t at, std::uint32_t v) {
            put16(at, std::uint16_t(v)), put16(at + 2, std::uint16_t(v >> 16));
        };
        put16(0, 1);
        put16(2, 2);
        put32(4, rate);
        put32(8, bytesPerSecond);
        put16(12, std::uint16_t(kBytesPerFrame));
        put16(14, 16);
        return wave;
    }
    default: return std::nullopt;
    }
}

std::uint32_t Stream::addSync(std::uint32_t type, SyncProc proc)
{
    std::lock_guard lock(syncMutex_);
    // Ids start at 1 and grow by one per sync added.
    const std::uint32_t id = nextSync_++;
    syncs_.push_back({id, type, std::move(proc)});
    return id;
}

bool Stream::removeSync(std::uint32_t id)
{
    std::lock_guard lock(syncMutex_);
    const auto it = std::find_if(syncs_.begin(), syncs_.end(), [id](const Sync &s) { return s.id == id; });
    if (it == syncs_.end())
        return false;
    syncs_.erase(it);
    return true;
}

void Stream::fireSyncs(std::uint32_t type, std::uint32_t data)
{
    std::vector<SyncProc> due;
    {
        std::lock_guard lock(syncMutex_);
        for (auto it = syncs_.begin(); it != syncs_.end();) {
            // The one-time and mix-time bits are masked off before matching the type.
            const std::uint32_t kind = it->type & ~(SyncOnetime | SyncMixtime);
            if (kind != type) {
                ++it;
                continue;
            }
            due.push_back(it->proc);
            if (it->type & SyncOnetime)
                it = syncs_.erase(it);
            else
                ++it;
        }
    }
    // Procs are copied and called outside syncMutex_, so a proc may add or remove syncs; one-time
    // syncs are already removed by then.
    for (const auto &proc : due)
        proc(handle_, data);
}

void Stream::setVolume(float volume)
{
    // Stored even without a sink, so start() uses the value when it opens one.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    std::lock_guard lock(controlMutex_);
    if (sink_)
        sink_->setVolume(volume_);
}

void Stream::setFrequency(float freq)
{
    // 0 restores the source's rate; other values are clamped to 100..100000 Hz and rounded to the
    // nearest integer for the sink.
    const float rate = freq == 0.0f ? float(source_.sampleRate()) : std::clamp(freq, 100.0f, 100000.0f);
    frequency_ = rate;
    std::lock_guard lock(controlMutex_);
    if (sink_)
        sink_->setRate(std::uint32_t(rate + 0.5f));
}

std::uint32_t Stream::setFlags(std::uint32_t flags, std::uint32_t mask)
{
    constexpr std::uint32_t changeable = FlagLoop | FlagAutoFree;
    mask &= changeable;
    std::uint32_t current = flags_.load();
    // On failure compare_exchange_weak reloads current, so concurrent changes to other bits are
    // kept.
    while (!flags_.compare_exchange_weak(current, (current & ~mask) | (flags & mask))) { }
    return flags_.load();
}

std::int64_t Stream::playedBytes() const
{
    std::int64_t frames = playedFrames_.load();
    std::lock_guard lock(controlMutex_);
    if (sink_)
        frames -= std::min(frames, sink_->queuedFrames());
    return frames * kBytesPerFrame;
}

int Stream::startRecording(const std::string &path, std::function<void(int)> onFailure)
{
    // Declared before the lock, so a replaced failed recorder is destroyed after recorderMutex_ is
    // released.
    std::unique_ptr<Mp3Recorder> failed; // makes way, finished outside the lock
    std::lock_guard lock(recorderMutex_);
    // A working recorder blocks a second one; a failed one is replaced.
    if (recorder_ && !recorder_->hasFailed())
        return ErrorAlready;
    failed = std::move(recorder_);
    recorder_ = Mp3Recorder::create(path, source_.sampleRate(), std::move(onFailure));
    return recorder_ ? ErrorOk : ErrorCreate;
}

bool Stream::stopRecording()
{
    std::unique_ptr<Mp3Recorder> recorder;
    {
        std::lock_guard lock(recorderMutex_);
        // Taken out under the lock and finished outside it, so tap() on the output thread is not
        // blocked.
        recorder = std::move(recorder_);
    }
    if (!recorder)
        return false;
    recorder->finish();
    return true;
}

bool Stream::isRecording() const
{
    std::lock_guard lock(recorderMutex_);
    return recorder_ && !recorder_->hasFailed();
}

} // namespace kes::engine

#pragma once

#include "playback/engine/EngineConstants.h"
#include "playback/engine/MediaSource.h"
#include "playback/engine/OutputDevice.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kes::engine {

class Mp3Recorder;
class PcmRing;

// Settings a stream takes from the engine when it is opened.
struct StreamSettings {
    int bufferMs = 500;
    int prebufPercent = 75;
    int retries = 5;
    NetOptions net;
};

// Events a stream hands to the engine's event thread (syncs that must not run
// on the output thread, auto-free).
struct StreamEvent {
    Handle handle;
    std::uint32_t type; // SyncType
    std::uint32_t data;
};
using EventPoster = std::function<void(const StreamEvent &)>;

// One open stream: its source, read-ahead buffer, reader thread, output sink,
// state, tags, syncs and the taps for spectrum and recording.
class Stream : public RenderSource {
public:
    using SyncProc = std::function<void(Handle, std::uint32_t)>;

    Stream(Handle handle, std::uint32_t flags, StreamSettings settings, EventPoster post);
    ~Stream() override;

    // Opening runs on the caller's thread; abort() from another thread ends it.
    int openUrl(const std::string &url, MediaSource::Kind kind);
    int openFile(const std::string &path);
    // Connects to the device and starts reading ahead; 0 or an error code.
    int start(OutputDevice &device);
    void abort();
    bool isAborted() const { return abort_; }
    void shutdown(); // stops the reader and the output; idempotent
    bool isReaderThread() const;

    Handle handle() const { return handle_; }
    bool play();
    void pause();
    void stop();
    int activeState() const;
    // Called on the event thread when the end has been reached.
    void markEnded();
    std::int64_t queuedMs() const;

    std::int64_t filePosition(FilePos mode) const;
    std::optional<std::string> tags(TagType type) const;
    std::uint32_t addSync(std::uint32_t type, SyncProc proc);
    bool removeSync(std::uint32_t id);
    void fireSyncs(std::uint32_t type, std::uint32_t data);

    void setVolume(float volume);
    float volume() const { return volume_; }
    void setFrequency(float freq);
    float frequency() const { return frequency_; }
    std::uint32_t flags() const { return flags_; }
    std::uint32_t setFlags(std::uint32_t flags, std::uint32_t mask);
    std::uint32_t sampleRate() const { return source_.sampleRate(); }
    std::uint32_t channelType() const { return source_.channelType(); }
    std::uint32_t originalResolution() const { return source_.originalResolution(); }
    const std::string &address() const { return source_.address(); }
    std::int64_t playedBytes() const;

    // The last Spectrum::kSize samples played, mono, oldest first.
    void recentSamples(float *out) const;

    // onFailure: the file could not be written (ErrorWrite), once, on the
    // encoder's thread or the one that ends the recording.
    int startRecording(const std::string &path, std::function<void(int)> onFailure);
    bool stopRecording();
    bool isRecording() const;

    std::size_t render(float *out, std::size_t frames) override;

    static constexpr std::uint32_t kBytesPerFrame = 4; // positions count 16-bit stereo

private:
    void readLoop();
    bool reconnect();
    bool waitBackoff(int attempt);
    void deliverMeta();
    void waitPrebuffer();
    void tap(const float *frames, std::size_t count);
    std::size_t resumeThreshold() const;

    const Handle handle_;
    std::atomic<std::uint32_t> flags_;
    const StreamSettings settings_;
    const EventPoster post_;
    std::atomic<bool> abort_{false};
    MediaSource source_;
    std::unique_ptr<PcmRing> ring_;
    std::unique_ptr<OutputSink> sink_;
    std::thread reader_;
    std::mutex backoffMutex_;
    std::condition_variable backoffWake_;

    mutable std::mutex controlMutex_; // the sink: play/pause/stop, attributes, positions, shutdown
    std::atomic<int> state_{ActiveStopped};
    std::atomic<bool> stalled_{false};
    std::atomic<bool> sourceEnded_{false};
    std::atomic<bool> endPosted_{false};
    std::atomic<std::int64_t> playedFrames_{0};
    std::atomic<std::int64_t> decodedFrames_{0};
    std::atomic<float> volume_{1.0f};
    std::atomic<float> frequency_{0.0f};

    mutable std::mutex tagsMutex_;
    std::string meta_;
    std::string httpTags_;

    struct Sync {
        std::uint32_t id;
        std::uint32_t type;
        SyncProc proc;
    };
    mutable std::mutex syncMutex_;
    std::vector<Sync> syncs_;
    std::uint32_t nextSync_ = 1;

    mutable std::mutex historyMutex_;
    std::array<float, 1024> history_{};
    std::size_t historyPos_ = 0;

    mutable std::mutex recorderMutex_;
    std::unique_ptr<Mp3Recorder> recorder_;
};

} // namespace kes::engine

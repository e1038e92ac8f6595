/*
 * Plays a stream's rendered audio through a PulseAudio playback stream on a shared
 * PulseConnection. openSink builds a PulseSink and connects it; the stream starts corked, so no
 * audio flows until start(). Audio is pulled: the server's write callback, start() and wake() call
 * fill(), which renders float stereo frames from the RenderSource straight into the server's write
 * buffer. Every call on the pa_stream happens under the connection's main-loop lock, which the
 * callbacks already hold when they run.
 */
#include "playback/engine/PulseOutput.h"

#include "playback/engine/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <atomic>

namespace kes::engine {

namespace {

// Requested buffer length of 200 ms; e.g. 0.2 s × 48000 frames × 8 bytes gives a tlength of 76800
// bytes.
constexpr pa_usec_t kTargetLatencyUs = 200 * 1000;
// One frame is two 32-bit float samples, 8 bytes.
constexpr std::size_t kFrameBytes = 2 * sizeof(float);

class PulseSink : public OutputSink {
public:
    PulseSink(std::shared_ptr<PulseConnection> connection, RenderSource &source)
        : connection_(std::move(connection))
        , source_(source)
    {
    }

    ~PulseSink() override
    {
        connection_->lock();
        if (stream_) {
            // Callbacks are cleared before disconnecting so none of them reaches this object while
            // or after it is destroyed.
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        connection_->unlock();
    }

    bool connect(std::uint32_t rate, const std::string &sinkName, const std::string &mediaName, float volume)
    {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, 2};
        rate_ = rate;
        pa_proplist *props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
        pa_proplist_sets(props, PA_PROP_MEDIA_NAME, mediaName.c_str());
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, connection_->appName().c_str());
        pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, connection_->iconName().c_str());
        pa_channel_map map;
        pa_channel_map_init_stereo(&map);
        connection_->lock();
        stream_ = pa_stream_new_with_proplist(connection_->context(), mediaName.c_str(), &spec, &map, props);
        pa_proplist_free(props);
        if (!stream_) {
            connection_->unlock();
            return false;
        }
        pa_stream_set_state_callback(stream_, &PulseSink::onState, this);
        pa_stream_set_write_callback(stream_, &PulseSink::onWrite, this);
        pa_buffer_attr attr;
        // -1 leaves these buffer fields to the server's defaults; only tlength is set.
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = std::uint32_t(pa_usec_to_bytes(kTargetLatencyUs, &spec));
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(-1);
        pa_cvolume cv;
        pa_cvolume_set(&cv, 2, pa_sw_volume_from_linear(volume));
        // A corked start keeps the stream silent until start(); variable rate lets setRate()
        // change the rate later; adjust latency makes tlength the overall latency target.
        const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_VARIABLE_RATE | PA_STREAM_ADJUST_LATENCY
                                             | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
        // An empty sink name passes null, which selects the server's default sink.
        bool ok = pa_stream_connect_playback(stream_, sinkName.empty() ? nullptr : sinkName.c_str(), &attr, flags, &cv,
                                             nullptr)
                  == 0;
        // Waits under the lock for READY; onState signals each change, and a failed or terminated
        // state makes connect return false.
        while (ok) {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            if (state == PA_STREAM_READY)
                break;
            if (!PA_STREAM_IS_GOOD(state))
                ok = false;
            else
                connection_->wait();
        }
        connection_->unlock();
        return ok;
    }

    void start() override
    {
        connection_->lock();
        running_ = true;
        // Uncorks, then fills whatever is writable at once instead of waiting for the server's
        // first write request.
        pa_operation_unref_safe(pa_stream_cork(stream_, 0, nullptr, nullptr));
        fill(pa_stream_writable_size(stream_));
        connection_->unlock();
    }

    void pause() override
    {
        connection_->lock();
        running_ = false;
        pa_operation_unref_safe(pa_stream_cork(stream_, 1, nullptr, nullptr));
        connection_->unlock();
    }

    void flush() override
    {
        connection_->lock();
        pa_operation_unref_safe(pa_stream_flush(stream_, nullptr, nullptr));
        connection_->unlock();
    }

    void setRate(std::uint32_t rate) override
    {
        connection_->lock();
        rate_ = rate;
        pa_operation_unref_safe(pa_stream_update_sample_rate(stream_, rate, nullptr, nullptr));
        connection_->unlock();
    }

    void setVolume(float volume) override
    {
        pa_cvolume cv;
        pa_cvolume_set(&cv, 2, pa_sw_volume_from_linear(volume));
        connection_->lock();
        pa_operation_unref_safe(pa_context_set_sink_input_volume(connection_->context(), pa_stream_get_index(stream_),
                                                                 &cv, nullptr, nullptr));
        connection_->unlock();
    }

    void wake() override
    {
        // Only after a fill came up short; otherwise the server's own write requests keep the
        // buffer fed, and the reader thread skips the lock.
        if (!starved_.load(std::memory_order_relaxed))
            return;
        connection_->lock();
        if (running_)
            fill(pa_stream_writable_size(stream_));
        connection_->unlock();
    }

    std::int64_t queuedFrames() const override
    {
        connection_->lock();
        pa_usec_t latency = 0;
        int negative = 0;
        const bool known = pa_stream_get_latency(stream_, &latency, &negative) == 0 && !negative;
        const std::uint32_t rate = rate_;
        connection_->unlock();
        // Latency in microseconds becomes frames: 200000 us at 44100 Hz gives 8820 frames; an
        // unknown or negative latency counts as none.
        return known ? std::int64_t(latency * rate / 1000000) : 0;
    }

private:
    static void pa_operation_unref_safe(pa_operation *op)
    {
        if (op)
            pa_operation_unref(op);
    }

    static void onState(pa_stream *, void *userdata) { static_cast<PulseSink *>(userdata)->connection_->signal(); }

    static void onWrite(pa_stream *, size_t bytes, void *userdata)
    {
        auto *self = static_cast<PulseSink *>(userdata);
        // Requests arriving while paused are ignored; start() refills once running.
        if (self->running_)
            self->fill(bytes);
    }

    // Inside the main loop lock.
    void fill(std::size_t bytes)
    {
        // (size_t)-1 is what pa_stream_writable_size returns on error.
        if (bytes == 0 || bytes == std::size_t(-1))
            return;
        void *buffer = nullptr;
        std::size_t size = bytes;
        // The server may shrink size, so the frame count is taken from what it grants.
        if (pa_stream_begin_write(stream_, &buffer, &size) < 0 || !buffer)
            return;
        // e.g. 4096 bytes give 512 frames; render may return fewer.
        const std::size_t wanted = size / kFrameBytes;
        const std::size_t got = source_.render(static_cast<float *>(buffer), wanted);
        // A short render marks the sink starved, so the next wake() from the reader refills it.
        starved_.store(got < wanted, std::memory_order_relaxed);
        // Only the rendered frames are committed; when there are none, the write buffer is handed
        // back.
        if (got > 0)
            pa_stream_write(stream_, buffer, got * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
        else
            pa_stream_cancel_write(stream_);
    }

    std::shared_ptr<PulseConnection> connection_;
    RenderSource &source_;
    pa_stream *stream_ = nullptr;
    std::uint32_t rate_ = 44100;
    bool running_ = false; // guarded by the main loop lock
    std::atomic<bool> starved_{true};
};

} // namespace

PulseOutput::PulseOutput(std::shared_ptr<PulseConnection> connection, std::string sinkName)
    : connection_(std::move(connection))
    , sinkName_(std::move(sinkName))
{
}

// Returns null if the stream cannot be made or connected; the sink's destructor then disconnects
// whatever was created.
std::unique_ptr<OutputSink> PulseOutput::openSink(std::uint32_t rate, RenderSource &source,
                                                  const std::string &mediaName, float volume)
{
    auto sink = std::make_unique<PulseSink>(connection_, source);
    if (!sink->connect(rate, sinkName_, mediaName, volume))
        return nullptr;
    return sink;
}

} // namespace kes::engine

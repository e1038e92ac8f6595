/*
 * Sets the default PulseAudio sink to one level on all its channels and clears its mute, through a
 * short-lived private session whose waits all share one deadline. setLevelAndUnmute checks and
 * converts the level, then runs connect, default-sink lookup, sink lookup, set volume and unmute
 * in that order, stopping at the first failure and copying the session's message. PulseSession
 * drives its own pa_mainloop on the calling thread: each request hands the callback a Reply on the
 * caller's stack, and runUntil turns the loop until that reply is done, the context fails or the
 * deadline passes.
 */
#include "platform/SystemVolume.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace kes {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The sink's index, used by the by-index set calls, and its channel count, which decides how many
// entries pa_cvolume_set fills; a count of 0 is reported as a missing sink.
struct SinkState {
    std::uint32_t index = PA_INVALID_INDEX;
    std::uint8_t channels = 0;
};

// One short conversation with the sound server on a private main loop that
// this thread runs itself, so every wait can stop at the deadline.
class PulseSession {
public:
    // The deadline is fixed once here, so it bounds the whole conversation, not each step: with
    // 3000 ms and a connect taking 1000 ms, every later request shares the remaining 2000 ms.
    explicit PulseSession(std::chrono::milliseconds timeout)
        : m_deadline(SteadyClock::now() + timeout)
    {
        // If the loop or context cannot be created, m_context stays null and connect reports the
        // failure instead of using it.
        m_loop = pa_mainloop_new();
        if (m_loop)
            m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Kestrune");
    }

    // The context is disconnected and released before the main loop it was created on is freed.
    ~PulseSession()
    {
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_mainloop_free(m_loop);
    }

    PulseSession(const PulseSession &) = delete;
    PulseSession &operator=(const PulseSession &) = delete;

    QString error() const { return m_error; }

    bool connect()
    {
        if (!m_context) {
            m_error = QStringLiteral("无法连接声音服务器。");
            return false;
        }
        // NOAUTOSPAWN means a missing server makes the connect fail rather than starting one; the
        // null server name lets the library choose the server.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            m_error = QStringLiteral("无法连接声音服务器：") + lastServerError();
            return false;
        }
        // pa_context_connect only begins the handshake; the loop runs until READY, and a FAILED or
        // TERMINATED state ends the wait through the PA_CONTEXT_IS_GOOD check.
        return runUntil([this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; });
    }

    std::optional<std::string> defaultSinkName()
    {
        struct Reply {
            bool done = false;
            std::string name;
        } reply;
        // The reply lives on this frame; finish either sees it done or cancels the operation
        // before returning, so the callback does not write into it afterwards.
        pa_operation *op = pa_context_get_server_info(
            m_context,
            [](pa_context *, const pa_server_info *info, void *userdata) {
                auto *r = static_cast<Reply *>(userdata);
                // On an error info is null: the name stays empty and done is still set, so the
                // empty-name check below reports it.
                if (info && info->default_sink_name)
                    r->name = info->default_sink_name;
                r->done = true;
            },
            &reply);
        if (!finish(op, reply.done))
            return std::nullopt;
        if (reply.name.empty()) {
            m_error = QStringLiteral("声音服务器没有默认输出设备。");
            return std::nullopt;
        }
        return reply.name;
    }

    std::optional<SinkState> sink(const std::string &name)
    {
        struct Reply {
            bool done = false;
            std::optional<SinkState> sink;
        } reply;
        // The callback runs once per matching sink and then with eol set; a non-zero eol,
        // including the negative one of an error, is what ends the wait.
        pa_operation *op = pa_context_get_sink_info_by_name(
            m_context, name.c_str(),
            [](pa_context *, const pa_sink_info *info, int eol, void *userdata) {
                auto *r = static_cast<Reply *>(userdata);
                if (eol) {
                    r->done = true;
                    return;
                }
                if (info)
                    r->sink = SinkState{info->index, info->channel_map.channels};
            },
            &reply);
        if (!finish(op, reply.done))
            return std::nullopt;
        // No sink reported or a sink without channels both mean there is nothing to set.
        if (!reply.sink || reply.sink->channels == 0) {
            m_error = QStringLiteral("找不到默认输出设备 %1。").arg(QString::fromStdString(name));
            return std::nullopt;
        }
        return reply.sink;
    }

    bool setVolume(const SinkState &sink, pa_volume_t volume)
    {
        pa_cvolume levels;
        // Every one of the sink's channels gets the same value, so any earlier balance between
        // channels is replaced.
        pa_cvolume_set(&levels, sink.channels, volume);
        Success reply;
        pa_operation *op = pa_context_set_sink_volume_by_index(m_context, sink.index, &levels, &onSuccess, &reply);
        return finishSuccess(op, reply, QStringLiteral("无法设置系统音量："));
    }

    bool unmute(const SinkState &sink)
    {
        Success reply;
        // A mute value of 0 switches the mute off.
        pa_operation *op = pa_context_set_sink_mute_by_index(m_context, sink.index, 0, &onSuccess, &reply);
        return finishSuccess(op, reply, QStringLiteral("无法取消系统静音："));
    }

private:
    struct Success {
        bool done = false;
        bool ok = false;
    };

    // Shared by the set-volume and unmute requests; success is non-zero when the server carried
    // the request out.
    static void onSuccess(pa_context *, int success, void *userdata)
    {
        auto *r = static_cast<Success *>(userdata);
        r->ok = success != 0;
        r->done = true;
    }

    QString lastServerError() const { return QString::fromUtf8(pa_strerror(pa_context_errno(m_context))); }

    // Runs the loop until `done`, the connection fails or the deadline passes.
    bool runUntil(const std::function<bool()> &done)
    {
        // done is tested first, so a reply already complete returns true without polling.
        while (!done()) {
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) {
                m_error = QStringLiteral("无法连接声音服务器：") + lastServerError();
                return false;
            }
            // pa_mainloop_prepare takes its timeout in microseconds as an int, so the remaining
            // time is capped at INT_MAX.
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(m_deadline - SteadyClock::now());
            if (left.count() <= 0) {
                m_error = QStringLiteral("声音服务器没有响应。");
                return false;
            }
            const int pollUs = int(std::min<std::int64_t>(left.count(), INT_MAX));
            // One turn of the loop: prepare with the remaining time, wait for activity, then run
            // the callbacks that may set the reply's done flag.
            if (pa_mainloop_prepare(m_loop, pollUs) < 0 || pa_mainloop_poll(m_loop) < 0
                || pa_mainloop_dispatch(m_loop) < 0) {
                m_error = QStringLiteral("声音服务器通信失败。");
                return false;
            }
        }
        return true;
    }

    bool finish(pa_operation *op, const bool &done)
    {
        if (!op) {
            m_error = QStringLiteral("声音服务器拒绝了请求：") + lastServerError();
            return false;
        }
        // done is taken by reference so the lambda sees the callback's write on every turn of the
        // loop.
        const bool finished = runUntil([&done] { return done; });
        // A request that did not finish is cancelled so its callback will not run later against a
        // reply that no longer exists; the reference is released either way.
        if (!finished)
            pa_operation_cancel(op);
        pa_operation_unref(op);
        return finished;
    }

    bool finishSuccess(pa_operation *op, const Success &reply, const QString &failure)
    {
        if (!finish(op, reply.done))
            return false;
        // The request reached the server but was refused; the server's own error text is appended
        // to the step's message.
        if (!reply.ok) {
            m_error = failure + lastServerError();
            return false;
        }
        return true;
    }

    SteadyClock::time_point m_deadline;
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    QString m_error;
};

} // namespace

SystemVolume::SystemVolume(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
}

bool SystemVolume::setLevelAndUnmute(double level)
{
    m_error.clear();
    // NaN is rejected first because clamp passes it through; other values are clamped, so 1.7
    // becomes 1.0, which is PA_VOLUME_NORM (65536), and -0.2 becomes 0.
    if (std::isnan(level)) {
        m_error = QStringLiteral("无效的音量值。");
        return false;
    }
    // The Windows master volume level is the slider position the user sees,
    // not an amplitude; pa_volume_t is the server's slider scale as well, so
    // the level maps linearly: 0.5 shows as 50 % in pactl and the desktop mixer.
    const auto volume = pa_volume_t(std::lround(std::clamp(level, 0.0, 1.0) * double(PA_VOLUME_NORM)));

    PulseSession session{std::chrono::milliseconds(m_timeoutMs)};
    // The steps sit in one lambda so any failure ends them early and falls through to the single
    // copy of the session's message.
    const bool ok = [&] {
        if (!session.connect())
            return false;
        const auto name = session.defaultSinkName();
        if (!name)
            return false;
        const auto sink = session.sink(*name);
        // The && chain unmutes only once the volume is set, so a failed volume change leaves the
        // mute as it was.
        return sink && session.setVolume(*sink, volume) && session.unmute(*sink);
    }();
    if (!ok)
        m_error = session.error();
    return ok;
}

} // namespace kes

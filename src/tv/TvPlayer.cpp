#include "tv/TvPlayer.h"

#include <mpv/client.h>

#include <QMetaObject>

#include <algorithm>
#include <clocale>

namespace kes {

namespace {

enum Observed : uint64_t {
    Pause = 1,
    PausedForCache,
    BufferingState,
    CoreIdle,
    AudioPts,
    StreamOpened // the start's hook
};

// How long a started stream waits for its renderer before it plays its sound
// alone (the picture follows when the renderer comes).
constexpr int OutputWaitMs = 4000;

void setOption(mpv_handle *mpv, const char *name, const char *value)
{
    if (mpv_set_option_string(mpv, name, value) < 0)
        qWarning("TV player: option %s=%s not taken", name, value);
}

} // namespace

TvPlayer::TvPlayer(QObject *parent)
    : QObject(parent)
{
    m_outputWait.setSingleShot(true);
    m_outputWait.setInterval(OutputWaitMs);
    connect(&m_outputWait, &QTimer::timeout, this, &TvPlayer::continueStart);
}

mpv_handle *TvPlayer::handle()
{
    if (!m_created)
        create();
    return m_mpv;
}

void TvPlayer::create()
{
    m_created = true;
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    m_mpv = mpv_create();
    if (!m_mpv) {
        m_error = QStringLiteral("无法初始化视频播放器");
        return;
    }
    setOption(m_mpv, "vo", "libmpv");
    setOption(m_mpv, "ao", "pulse");
    setOption(m_mpv, "audio-client-name", "Kestrune");
    setOption(m_mpv, "idle", "yes");
    setOption(m_mpv, "terminal", "no");
    setOption(m_mpv, "input-default-bindings", "no");
    setOption(m_mpv, "osc", "no");
    setOption(m_mpv, "ytdl", "no");
    setOption(m_mpv, "load-scripts", "no");
    setOption(m_mpv, "config", "no");
    setOption(m_mpv, "network-timeout", "15");
    // Decoding is done in software (hwdec is off): the libmpv video output
    // would otherwise load every hardware-decoding interop (CUDA, VA-API,
    // VDPAU, ...) when the renderer is made, before the first frame.
    setOption(m_mpv, "gpu-hwdec-interop", "no");
    if (mpv_initialize(m_mpv) < 0) {
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        m_error = QStringLiteral("无法初始化视频播放器");
        return;
    }
    mpv_observe_property(m_mpv, Pause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, BufferingState, "cache-buffering-state", MPV_FORMAT_INT64);
    mpv_observe_property(m_mpv, CoreIdle, "core-idle", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, AudioPts, "audio-pts", MPV_FORMAT_DOUBLE);
    // Every start stops after the stream is opened and before decoders and
    // the video output are made, until a renderer is there to take the video.
    mpv_hook_add(m_mpv, StreamOpened, "on_preloaded", 0);
    if (m_volume != 100)
        setVolume(m_volume);
    // Called on libmpv's thread: only hand the work over.
    mpv_set_wakeup_callback(
        m_mpv,
        [](void *context) {
            QMetaObject::invokeMethod(static_cast<TvPlayer *>(context), &TvPlayer::drainEvents, Qt::QueuedConnection);
        },
        this);
}

TvPlayer::~TvPlayer()
{
    if (!m_mpv)
        return;
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    mpv_terminate_destroy(m_mpv);
}

void TvPlayer::play(const QString &address)
{
    m_address = address.trimmed();
    m_error.clear();
    m_loaded = false;
    m_videoReported = false;
    m_audioReported = false;
    m_startedWithoutVideo = false;
    m_buffering = 0;
    if (!handle()) {
        m_error = QStringLiteral("无法初始化视频播放器");
        setState(State::Failed);
        return;
    }
    setPaused(false);
    mpv_set_property_string(m_mpv, "vid", m_output == VideoOutput::None ? "no" : "auto");
    const QByteArray url = m_address.toUtf8();
    const char *command[] = {"loadfile", url.constData(), "replace", nullptr};
    const bool loading = !m_address.isEmpty() && mpv_command(m_mpv, command) >= 0;
    // A start still waiting for its renderer is ended by the new one.
    releaseHeldStart();
    if (!loading) {
        m_error = QStringLiteral("电视台地址无效");
        setState(State::Failed);
        return;
    }
    setState(State::Opening);
}

void TvPlayer::setVideoOutput(VideoOutput output)
{
    m_output = output;
    if (output == VideoOutput::Awaited)
        return;
    if (m_heldStart) {
        continueStart();
    } else if (output == VideoOutput::Attached && m_startedWithoutVideo && isActive() && m_mpv) {
        // The stream started without a renderer: its picture joins now.
        m_startedWithoutVideo = false;
        mpv_set_property_string(m_mpv, "vid", "auto");
    }
}

// The waiting start goes on: with the renderer, or without video when none
// is there (sound alone; an attaching renderer brings the picture in later).
void TvPlayer::continueStart()
{
    if (!m_heldStart || !m_mpv)
        return;
    if (m_output != VideoOutput::Attached) {
        mpv_set_property_string(m_mpv, "vid", "no");
        m_startedWithoutVideo = m_output == VideoOutput::Awaited;
    }
    releaseHeldStart();
}

void TvPlayer::releaseHeldStart()
{
    m_outputWait.stop();
    if (!m_heldStart)
        return;
    mpv_hook_continue(m_mpv, m_heldStart);
    m_heldStart = 0;
}

void TvPlayer::stop()
{
    if (m_mpv) {
        const char *command[] = {"stop", nullptr};
        mpv_command(m_mpv, command);
        releaseHeldStart();
    }
    m_loaded = false;
    setState(State::Idle);
}

void TvPlayer::togglePause()
{
    setPaused(!m_paused);
}

void TvPlayer::setPaused(bool paused)
{
    if (!m_mpv)
        return;
    int flag = paused ? 1 : 0;
    mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &flag);
}

void TvPlayer::setVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 100);
    if (!m_mpv)
        return;
    double value = m_volume;
    mpv_set_property(m_mpv, "volume", MPV_FORMAT_DOUBLE, &value);
}

qint64 TvPlayer::videoTrack() const
{
    int64_t track = 0;
    if (!m_mpv || mpv_get_property(m_mpv, "vid", MPV_FORMAT_INT64, &track) < 0)
        return 0;
    return track;
}

void TvPlayer::selectVideoTrack(qint64 track)
{
    if (!m_mpv || track <= 0)
        return;
    int64_t id = track;
    mpv_set_property_string(m_mpv, "vid", "no");
    mpv_set_property(m_mpv, "vid", MPV_FORMAT_INT64, &id);
}

QString TvPlayer::stateText(State state, int bufferingPercent, const QString &error)
{
    switch (state) {
    case State::Idle: return QStringLiteral("未播放");
    case State::Opening: return QStringLiteral("正在连接电视台...");
    case State::Buffering: return QStringLiteral("正在缓冲 %1%").arg(bufferingPercent);
    case State::Paused: return QStringLiteral("已暂停");
    case State::Failed: return QStringLiteral("播放错误：") + error;
    case State::Ended: return QStringLiteral("播放结束");
    case State::Playing: break;
    }
    return QString();
}

void TvPlayer::drainEvents()
{
    while (m_mpv) {
        mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void TvPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_HOOK: {
        // A hook holds libmpv until it is continued: never keep one unanswered.
        const quint64 id = static_cast<const mpv_event_hook *>(event.data)->id;
        if (m_heldStart)
            mpv_hook_continue(m_mpv, m_heldStart);
        m_heldStart = id;
        if (m_output == VideoOutput::Awaited && m_state == State::Opening)
            m_outputWait.start();
        else
            continueStart();
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        m_loaded = true;
        refreshPlaybackState();
        break;
    case MPV_EVENT_VIDEO_RECONFIG:
        if (m_loaded && !m_videoReported) {
            m_videoReported = true;
            Q_EMIT videoStarted();
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            m_error = QString::fromUtf8(mpv_error_string(end->error));
            m_loaded = false;
            setState(State::Failed);
        } else if (end->reason == MPV_END_FILE_REASON_EOF) {
            m_loaded = false;
            setState(State::Ended);
        }
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        const bool present = property->format != MPV_FORMAT_NONE && property->data;
        switch (event.reply_userdata) {
        case Pause: m_paused = present && *static_cast<int *>(property->data); break;
        case PausedForCache: m_pausedForCache = present && *static_cast<int *>(property->data); break;
        case BufferingState: m_buffering = present ? int(*static_cast<int64_t *>(property->data)) : 0; break;
        case CoreIdle: m_coreIdle = !present || *static_cast<int *>(property->data); break;
        case AudioPts:
            if (present && m_loaded && !m_audioReported) {
                m_audioReported = true;
                Q_EMIT audioStarted();
            }
            return;
        }
        refreshPlaybackState();
        break;
    }
    default: break;
    }
}

// Opening, buffering, playing and paused follow libmpv's own flags once the
// stream is loaded.
void TvPlayer::refreshPlaybackState()
{
    if (!m_loaded) {
        return;
    }
    const State next = m_paused ? State::Paused : (m_pausedForCache || m_coreIdle) ? State::Buffering : State::Playing;
    if (next == State::Buffering && m_state == State::Buffering && m_buffering != m_shownBuffering)
        Q_EMIT stateChanged(m_state); // a new percentage
    m_shownBuffering = m_buffering;
    setState(next);
}

void TvPlayer::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

} // namespace kes

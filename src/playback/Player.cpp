#include "playback/Player.h"

#include "playback/PlayerRules.h"
#include "playback/StreamText.h"

#include <chrono>

namespace kes {

using namespace engine;

namespace {
// The old window message made each poll wait for the window; signals do
// not, so the loop paces itself.
constexpr auto BufferPollInterval = std::chrono::milliseconds(20);

std::string utf8(const QString &text)
{
    return text.toStdString();
}
} // namespace

Player::Player(Engine &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    qRegisterMetaType<kes::PlayerStatus>();
    // Reports cross to the UI thread; there, those of a superseded request
    // (the generation has moved on) are dropped.
    connect(
        this, &Player::statusReported, this,
        [this](quint64 generation, const PlayerStatus &report) {
            if (generation == m_generation.load())
                Q_EMIT status(report);
        },
        Qt::QueuedConnection);
    connect(
        this, &Player::titleReported, this,
        [this](quint64 generation, const QString &title) {
            if (generation == m_generation.load())
                Q_EMIT currentTitleChanged(title);
        },
        Qt::QueuedConnection);
    connect(
        this, &Player::startReported, this,
        [this](quint64 generation) {
            if (generation == m_generation.load())
                Q_EMIT requestStarted();
        },
        Qt::QueuedConnection);
    connect(this, &Player::recordingFailureReported, this, &Player::recordingFailed, Qt::QueuedConnection);
    m_worker = std::thread([this] { serve(); });
}

Player::~Player()
{
    m_closing = true;
    supersede();
    {
        std::lock_guard lock(m_jobMutex);
        m_quit = true;
    }
    m_jobReady.notify_one();
    m_worker.join();
    if (const Handle stream = m_current.exchange(0))
        m_engine.freeStream(stream);
}

bool Player::setUpAudio()
{
    const bool ready = m_engine.init(DeviceDefault, 44100) || Engine::lastError() == ErrorAlready;
    m_engine.setConfig(ConfigNetPlaylist, 1);
    m_engine.setConfig(ConfigNetPrebuf, 0);
    m_engine.setConfig(ConfigUnicode, 1);
    return ready;
}

// A new generation: the request waiting and the open in progress are dropped.
quint64 Player::supersede()
{
    quint64 generation = 0;
    {
        std::lock_guard lock(m_controlMutex);
        generation = ++m_generation;
    }
    std::lock_guard lock(m_jobMutex);
    m_pending.reset();
    if (m_cancel)
        m_cancel->cancel();
    m_cancel.reset();
    return generation;
}

bool Player::superseded(quint64 generation) const
{
    return m_closing || m_generation.load() != generation;
}

quint64 Player::play(const Request &request)
{
    const quint64 generation = supersede();
    {
        // A newly opened stream starts at its own rate.
        std::lock_guard lock(m_controlMutex);
        m_frequency = 0.0f;
    }
    Job job{request, generation, m_engine.openParams()};
    job.params.device = request.autoDevice ? DeviceDefault : request.deviceIndex + 1;
    job.params.bufferMs = request.bufferMs;
    job.params.timeoutMs = request.timeoutMs;
    job.params.agent = request.userAgent.isEmpty() ? std::nullopt : std::optional(utf8(request.userAgent));
    job.params.proxy = request.proxy ? std::optional(utf8(*request.proxy)) : std::nullopt;
    job.params.prebufPercent = 0; // the request buffers itself
    job.params.followPlaylists = true;
    job.params.cancel = std::make_shared<OpenCancel>();
    m_requested = generation;
    {
        std::lock_guard lock(m_jobMutex);
        m_cancel = job.params.cancel;
        m_pending = std::move(job);
    }
    m_jobReady.notify_one();
    return generation;
}

void Player::stopStream(bool free)
{
    supersede();
    // From here on no request makes a stream current: this one is the last.
    const Handle stream = m_current.load();
    if (stream == 0)
        return;
    m_engine.stop(stream);
    if (free)
        m_engine.freeStream(stream);
}

void Player::serve()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_jobMutex);
            m_jobReady.wait(lock, [this] { return m_quit || m_pending.has_value(); });
            if (m_quit)
                return;
            job = std::move(*m_pending);
            m_pending.reset();
        }
        run(job);
        m_served = job.generation;
    }
}

void Player::report(quint64 generation, int code, qint64 value, const QByteArray &text)
{
    Q_EMIT statusReported(generation, PlayerStatus{code, value, text}, QPrivateSignal());
}

void Player::run(const Job &job)
{
    const quint64 generation = job.generation;
    if (superseded(generation))
        return;
    Q_EMIT titleReported(generation, QString(), QPrivateSignal());
    Q_EMIT startReported(generation, QPrivateSignal());
    freeCurrent();
    report(generation, PlayerStatus::Connecting);
    {
        std::lock_guard lock(m_textMutex);
        m_lastStationName = job.request.stationName;
    }

    const Opened opened = open(job);
    if (superseded(generation)) {
        if (opened.stream != 0)
            m_engine.freeStream(opened.stream);
        return;
    }
    if (opened.stream == 0) {
        publish(0, generation);
        report(generation, PlayerStatus::OpenFailed, opened.error);
        Q_EMIT titleReported(generation, job.request.stationName, QPrivateSignal());
        return;
    }
    if (!publish(opened.stream, generation)) {
        m_engine.freeStream(opened.stream);
        return;
    }
    // Once current, the stream is freed by whatever supersedes this request:
    // the stop, or the next request as it starts.
    const Handle stream = opened.stream;
    if (const auto headers = m_engine.tags(stream, TagHttp))
        report(generation, PlayerStatus::Headers, 0, QByteArray(headers->data(), qsizetype(headers->size())));
    if (!buffer(stream, generation))
        return;
    reportHeaders(stream, generation);
    readTitle(stream, generation);
    m_engine.setSync(stream, SyncMeta, 0, [this, generation](Handle h, std::uint32_t) { readTitle(h, generation); });
    if (!start(stream, generation))
        return;
    Q_EMIT titleReported(generation, job.request.stationName, QPrivateSignal());
}

// Only one stream is open at a time: a request first frees the one before.
// Its handle stays current until the new stream takes its place (the status
// line reads "已停止: " meanwhile).
void Player::freeCurrent()
{
    if (const Handle old = m_current.load())
        m_engine.freeStream(old);
}

Player::Opened Player::open(const Job &job)
{
    const QString &address = job.request.address;
    const std::string url = utf8(address);
    if (PlayerRules::isHls(address)) {
        // The engine follows a live playlist's new segments (and reconnects)
        // by itself, so no segment sync is needed to keep an HLS stream going.
        const Handle stream = m_engine.openUrl(url, NetStreamFlags, Engine::UrlKind::Hls, job.params);
        return {stream, Engine::lastError()};
    }
    QString format;
    const Opened probe = probeFormat(job, format);
    if (superseded(job.generation))
        return probe;
    switch (PlayerRules::openKind(address, format)) {
    case PlayerRules::OpenKind::Aac:
    case PlayerRules::OpenKind::Url:
        // The probe's stream already holds the station's connection, its
        // headers and the data buffered so far, opened with the same flags;
        // a second open would repeat the connection and the format
        // detection. When the probe failed, the same opener would fail the
        // same way (after another time-out): its error stands.
        return probe;
    case PlayerRules::OpenKind::File:
    case PlayerRules::OpenKind::Hls: break;
    }
    if (probe.stream != 0)
        m_engine.freeStream(probe.stream);
    const Handle stream = m_engine.openFile(url, FlagUnicode, job.params);
    const int error = Engine::lastError();
    if (stream != 0 && job.request.loopFiles)
        m_engine.setFlags(stream, FlagLoop, FlagLoop);
    return {stream, error};
}

// The format probe: opens the address and answers the stream with its format
// name ("MP3", "AAC", … or empty).
Player::Opened Player::probeFormat(const Job &job, QString &format)
{
    const Handle stream
        = m_engine.openUrl(utf8(job.request.address), FlagUnicode | NetStreamFlags, Engine::UrlKind::Auto, job.params);
    const Opened probe{stream, Engine::lastError()};
    if (superseded(job.generation))
        return probe; // aborted or outdated: not what the diagnosis asks about
    {
        std::lock_guard lock(m_textMutex);
        m_lastProbeResult = QString::number(stream);
    }
    if (stream != 0) {
        const auto info = m_engine.channelInfo(stream);
        format = info ? PlayerRules::formatName(info->ctype) : QString();
    }
    return probe;
}

// The stream (0 after a failure) becomes current with the player's volume
// and speed, unless the request was superseded meanwhile (then the caller
// frees it).
bool Player::publish(Handle stream, quint64 generation)
{
    std::lock_guard lock(m_controlMutex);
    if (superseded(generation))
        return false;
    m_current = stream;
    if (stream != 0)
        applySound(stream);
    return true;
}

void Player::applySound(Handle stream)
{
    m_engine.setAttribute(stream, AttribVol, m_volume);
    if (m_frequency > 0.0f)
        m_engine.slideAttribute(stream, AttribFreq, m_frequency, 0);
}

bool Player::start(Handle stream, quint64 generation)
{
    std::lock_guard lock(m_controlMutex);
    if (superseded(generation))
        return false;
    m_engine.play(stream);
    return true;
}

bool Player::buffer(Handle stream, quint64 generation)
{
    for (;;) {
        if (superseded(generation))
            return false;
        const auto poll = PlayerRules::pollBuffer(m_engine.filePosition(stream, FilePosEnd),
                                                  m_engine.filePosition(stream, FilePosBuffer),
                                                  m_engine.filePosition(stream, FilePosConnected));
        if (poll.fill)
            report(generation, PlayerStatus::Buffering, *poll.fill);
        if (poll.done)
            return true;
        std::this_thread::sleep_for(BufferPollInterval);
    }
}

void Player::reportHeaders(Handle stream, quint64 generation)
{
    auto block = m_engine.tags(stream, TagIcy);
    if (!block)
        block = m_engine.tags(stream, TagHttp);
    if (!block)
        return;
    const QByteArray bytes(block->data(), qsizetype(block->size()));
    for (const PlayerStatus &header : PlayerRules::headerStatuses(PlayerRules::splitTags(bytes)))
        Q_EMIT statusReported(generation, header, QPrivateSignal());
}

// On the worker for the first title, on the stream's reader thread after.
void Player::readTitle(Handle stream, quint64 generation)
{
    if (superseded(generation))
        return;
    const auto meta = m_engine.tags(stream, TagMeta);
    if (!meta)
        return;
    const QByteArray bytes(meta->data(), qsizetype(meta->size()));
    if (StreamText::hasTitle(bytes))
        report(generation, PlayerStatus::Title, 0, StreamText::streamTitle(bytes));
}

QString Player::lastProbeResult() const
{
    std::lock_guard lock(m_textMutex);
    return m_lastProbeResult;
}

QString Player::lastStationName() const
{
    std::lock_guard lock(m_textMutex);
    return m_lastStationName;
}

Player::Snapshot Player::snapshot() const
{
    Snapshot snap;
    const Handle stream = m_current.load();
    snap.hasStream = stream != 0;
    if (!snap.hasStream)
        return snap;
    snap.state = StreamState(m_engine.isActive(stream));
    snap.volume = m_engine.attribute(stream, AttribVol).value_or(1.0f);
    const std::int64_t bytes = m_engine.position(stream, PosByte);
    snap.seconds = bytes > 0 ? m_engine.bytesToSeconds(stream, bytes) : 0.0;
    return snap;
}

bool Player::isPlaying() const
{
    const Handle stream = m_current.load();
    return stream != 0 && m_engine.isActive(stream) == ActivePlaying;
}

bool Player::isBusy() const
{
    const quint64 requested = m_requested.load();
    return requested == m_generation.load() && m_served.load() != requested;
}

std::size_t Player::openStreamCount() const
{
    return m_engine.streamCount();
}

bool Player::spectrum(std::array<float, 512> &out) const
{
    const Handle stream = m_current.load();
    if (stream == 0 || m_engine.isActive(stream) != ActivePlaying)
        return false;
    return m_engine.data(stream, out.data(), DataFft1024) > 0;
}

void Player::setVolume(float volume)
{
    std::lock_guard lock(m_controlMutex);
    m_volume = volume;
    if (const Handle stream = m_current.load())
        m_engine.setAttribute(stream, AttribVol, volume);
}

void Player::setFrequency(float hz)
{
    std::lock_guard lock(m_controlMutex);
    m_frequency = hz;
    if (const Handle stream = m_current.load())
        m_engine.slideAttribute(stream, AttribFreq, hz, 0);
}

bool Player::startRecording(const QString &file)
{
    const Handle stream = m_current.load();
    if (stream == 0)
        return false;
    // The failure comes on an engine thread; the signal reaches the UI thread queued.
    auto failed = [this](int error) { Q_EMIT recordingFailureReported(error, QPrivateSignal()); };
    if (!m_engine.startMp3(stream, utf8(file), 0, failed)) {
        if (Engine::lastError() == ErrorCreate)
            failed(ErrorCreate);
        return false;
    }
    m_recorded = stream;
    return true;
}

void Player::stopRecording()
{
    // The recorded stream may be gone: its file was finished when it was freed.
    if (const Handle stream = m_recorded.exchange(0))
        m_engine.stopEncoder(stream);
}

} // namespace kes

#include "playback/Player.h"

#include "playback/PlayerRules.h"
#include "playback/StreamText.h"
#include "playback/engine/Engine.h"

#include <chrono>

namespace kes {

using namespace engine;

namespace {
// The old window message made each poll wait for the window; signals do
// not, so the loop paces itself.
constexpr auto BufferPollInterval = std::chrono::milliseconds(20);
constexpr int UrlTimeoutMs = 6000;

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
}

Player::~Player()
{
    m_closing = true;
    std::list<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard lock(m_mutex);
        workers.swap(m_workers);
    }
    for (auto &worker : workers) {
        // An open that began after an earlier cancel is cancelled again.
        while (!worker->done) {
            m_engine.cancelOpens();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        worker->thread.join(); // outside the lock: the threads take it too
    }
    freeCurrent();
}

bool Player::initaudio()
{
    m_engine.init(DeviceDefault, 44100); // a failure shows when a stream cannot play
    m_engine.setConfig(ConfigNetPlaylist, 1);
    m_engine.setConfig(ConfigNetPrebuf, 0);
    m_engine.setConfig(ConfigUnicode, 1);
    return true;
}

void Player::play(const Request &request)
{
    reapWorkers();
    auto worker = std::make_unique<Worker>();
    Worker *self = worker.get();
    std::lock_guard lock(m_mutex);
    worker->thread = std::thread([this, request, self] {
        run(request);
        self->done = true;
    });
    m_workers.push_back(std::move(worker));
}

void Player::reapWorkers()
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void Player::emitStatus(int code, qint64 value, const QByteArray &text)
{
    Q_EMIT status(PlayerStatus{code, value, text});
}

void Player::freeCurrent()
{
    if (const Handle stream = m_current.load())
        m_engine.freeStream(stream);
}

bool Player::superseded(Handle stream) const
{
    return m_closing || m_current.load() != stream;
}

void Player::run(const Request &request)
{
    Q_EMIT currentTitleChanged(QString());
    Q_EMIT requestStarted();
    freeCurrent();
    emitStatus(PlayerStatus::Connecting);
    {
        std::lock_guard lock(m_mutex);
        m_lastStationName = request.stationName;
    }
    m_engine.setConfig(ConfigBuffer, request.bufferMs);
    // Initialising a device again fails harmlessly and makes it the current one.
    m_engine.init(request.autoDevice ? DeviceDefault : request.deviceIndex + 1, 44100);

    const Handle stream = open(request);
    if (stream == 0) {
        emitStatus(PlayerStatus::OpenFailed, Engine::lastError());
    } else if (buffer(stream) && !superseded(stream)) {
        reportHeaders(stream);
        readTitle(stream);
        m_engine.setSync(stream, SyncMeta, 0, [this](Handle h, std::uint32_t) { readTitle(h); });
        m_engine.play(stream, false);
        m_engine.setAttribute(stream, AttribVol, request.startVolume);
    }
    if (!m_closing)
        Q_EMIT currentTitleChanged(request.stationName);
}

Handle Player::open(const Request &request)
{
    const QString &address = request.address;
    const std::string url = utf8(address);
    Handle stream = 0;
    if (PlayerRules::isHls(address)) {
        // The engine follows a live playlist's new segments (and reconnects)
        // by itself, so no segment sync is needed to keep an HLS stream going.
        stream = m_engine.openUrl(url, NetStreamFlags, Engine::UrlKind::Hls);
    } else {
        const Probe probed = checktype(address);
        if (m_closing)
            return 0; // the probe was aborted: no second open
        // A newer request has taken the probe's place: it opens its own stream.
        const Handle probe = m_current.load() == probed.stream ? probed.stream : 0;
        switch (PlayerRules::openKind(address, probed.format)) {
        case PlayerRules::OpenKind::Aac:
            stream = keepProbeOrOpen(probe, url, int(Engine::UrlKind::Aac));
            break;
        case PlayerRules::OpenKind::Url:
            m_engine.setConfig(ConfigNetTimeout, UrlTimeoutMs);
            m_engine.setConfigText(ConfigNetAgent, std::nullopt);
            stream = keepProbeOrOpen(probe, url, int(Engine::UrlKind::Auto));
            break;
        case PlayerRules::OpenKind::File:
        case PlayerRules::OpenKind::Hls:
            freeCurrent(); // whatever the probe opened
            stream = m_engine.openFile(url, FlagUnicode);
            if (stream != 0 && request.loopFiles)
                m_engine.setFlags(stream, FlagLoop, FlagLoop);
            break;
        }
    }
    m_current = stream; // the engine's error code stays for the caller to read
    if (stream == 0)
        return 0;
    if (const auto headers = m_engine.tags(stream, TagHttp))
        emitStatus(PlayerStatus::Headers, 0, QByteArray(headers->data(), qsizetype(headers->size())));
    return stream;
}

// The probe's stream already holds the station's connection, its headers and
// the data buffered so far, opened with the same flags. Opening the address a
// second time would only repeat the connection and the format detection
// (about half a second on a live MP3 station), so the probe becomes the
// stream. When the probe failed, the address is opened once more for the
// opener's own error code.
Handle Player::keepProbeOrOpen(Handle probe, const std::string &url, int kind)
{
    if (probe != 0)
        return probe;
    freeCurrent();
    return m_engine.openUrl(url, NetStreamFlags, Engine::UrlKind(kind));
}

Player::Probe Player::checktype(const QString &address)
{
    freeCurrent();
    Probe result;
    result.stream = m_engine.openUrl(utf8(address), FlagUnicode | NetStreamFlags);
    m_current = result.stream;
    {
        std::lock_guard lock(m_mutex);
        m_lastProbeResult = QString::number(result.stream);
    }
    if (result.stream != 0) {
        const auto info = m_engine.channelInfo(result.stream);
        result.format = info ? PlayerRules::formatName(info->ctype) : QString();
    }
    return result;
}

bool Player::buffer(Handle stream)
{
    for (;;) {
        if (superseded(stream))
            return false;
        const auto poll = PlayerRules::pollBuffer(m_engine.filePosition(stream, FilePosEnd),
                                                  m_engine.filePosition(stream, FilePosBuffer),
                                                  m_engine.filePosition(stream, FilePosConnected));
        if (poll.fill)
            emitStatus(PlayerStatus::Buffering, *poll.fill);
        if (poll.done)
            return true;
        std::this_thread::sleep_for(BufferPollInterval);
    }
}

void Player::reportHeaders(Handle stream)
{
    auto block = m_engine.tags(stream, TagIcy);
    if (!block)
        block = m_engine.tags(stream, TagHttp);
    if (!block)
        return;
    const QByteArray bytes(block->data(), qsizetype(block->size()));
    for (const PlayerStatus &header : PlayerRules::headerStatuses(PlayerRules::splitTags(bytes)))
        Q_EMIT status(header);
}

void Player::readTitle(Handle stream)
{
    if (m_closing)
        return;
    const auto meta = m_engine.tags(stream, TagMeta);
    if (!meta)
        return;
    const QByteArray bytes(meta->data(), qsizetype(meta->size()));
    if (StreamText::hasTitle(bytes))
        emitStatus(PlayerStatus::Title, 0, StreamText::streamTitle(bytes));
}

void Player::stopStream(bool free)
{
    const Handle stream = m_current.load();
    if (stream == 0)
        return;
    m_engine.stop(stream);
    if (free)
        m_engine.freeStream(stream);
}

QString Player::lastProbeResult() const
{
    std::lock_guard lock(m_mutex);
    return m_lastProbeResult;
}

QString Player::lastStationName() const
{
    std::lock_guard lock(m_mutex);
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

bool Player::spectrum(std::array<float, 512> &out) const
{
    const Handle stream = m_current.load();
    if (stream == 0 || m_engine.isActive(stream) != ActivePlaying)
        return false;
    return m_engine.data(stream, out.data(), DataFft1024) > 0;
}

void Player::setVolume(float volume)
{
    if (const Handle stream = m_current.load())
        m_engine.setAttribute(stream, AttribVol, volume);
}

void Player::setFrequency(float hz)
{
    if (const Handle stream = m_current.load())
        m_engine.slideAttribute(stream, AttribFreq, hz, 0);
}

bool Player::startRecording(const QString &file)
{
    const Handle stream = m_current.load();
    return stream != 0 && m_engine.startMp3(stream, utf8(file));
}

void Player::stopRecording()
{
    if (const Handle stream = m_current.load())
        m_engine.stopEncoder(stream);
}

} // namespace kes

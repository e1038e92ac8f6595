/*
 * Publishes the program on the session bus as an MPRIS2 player plus a buttons interface. The
 * constructor attaches three adaptors, start() exports them at ObjectPath and takes ServiceName,
 * and stop() undoes both. The setters cache the state that the adaptors read and announce each
 * real change with PropertiesChanged. Incoming calls become the program's Commands, deferred to
 * the event loop by run().
 */
#include "platform/MediaControls.h"

#include "platform/MprisPlayerAdaptor.h"
#include "platform/MprisRootAdaptor.h"
#include "platform/TaskbarButtonsAdaptor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>

#include <algorithm>

namespace kes {

MediaControls::MediaControls(Commands commands, QObject *parent)
    : QObject(parent)
    , m_commands(std::move(commands))
    , m_connection(QString())
{
    // Each adaptor takes this object as its parent and is destroyed with it; ExportAdaptors in
    // start() is what publishes them.
    new MprisRootAdaptor(*this);
    new MprisPlayerAdaptor(*this);
    new TaskbarButtonsAdaptor(*this);
}

MediaControls::~MediaControls()
{
    stop();
}

bool MediaControls::start(const QDBusConnection &connection)
{
    // Stopping first means a second start() releases the name and path held on the earlier bus.
    stop();
    if (!connection.isConnected())
        return false;
    m_connection = connection;
    const QString path = QString::fromLatin1(ObjectPath);
    if (!m_connection.registerObject(path, this, QDBusConnection::ExportAdaptors))
        return false;
    if (!m_connection.registerService(QString::fromLatin1(ServiceName))) {
        // The path is unregistered again when the name is taken, so a failed start leaves nothing
        // registered and m_started false.
        m_connection.unregisterObject(path);
        return false;
    }
    m_started = true;
    return true;
}

void MediaControls::stop()
{
    if (!m_started)
        return;
    m_connection.unregisterService(QString::fromLatin1(ServiceName));
    m_connection.unregisterObject(QString::fromLatin1(ObjectPath));
    m_started = false;
}

void MediaControls::setPlaying(bool playing)
{
    // An unchanged state emits nothing, so repeated reports do not flood listeners.
    if (m_playing == playing)
        return;
    m_playing = playing;
    propertiesChanged(PlayerInterface, {{QStringLiteral("PlaybackStatus"), playbackStatus()}});
}

void MediaControls::setNowPlaying(const QString &station, const QString &songTitle)
{
    if (m_station == station && m_songTitle == songTitle)
        return;
    m_station = station;
    m_songTitle = songTitle;
    // Each change of station or title gives a new trackid, so clients treat it as a new track; for
    // example, the third change yields /org/kestrune/Track/3.
    ++m_track;
    propertiesChanged(PlayerInterface, {{QStringLiteral("Metadata"), metadata()}});
}

void MediaControls::setMuted(bool muted)
{
    if (m_muted == muted)
        return;
    m_muted = muted;
    propertiesChanged(ButtonsInterface, {{QStringLiteral("Muted"), muted}});
}

void MediaControls::setVolume(double volume)
{
    // Volumes that compare as nearly equal count as unchanged and emit nothing.
    if (qFuzzyCompare(m_volume, volume))
        return;
    m_volume = volume;
    propertiesChanged(PlayerInterface, {{QStringLiteral("Volume"), volume}});
}

QString MediaControls::playbackStatus() const
{
    // The taskbar toggle knows two states; a live station is never paused.
    return m_playing ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

QVariantMap MediaControls::metadata() const
{
    // With no station, only the NoTrack trackid is sent, with no title or artist.
    if (m_station.isEmpty())
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(NoTrack)))}};
    const QString trackId = QStringLiteral("/org/kestrune/Track/") + QString::number(m_track);
    return {
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId))},
        {QStringLiteral("xesam:title"), m_songTitle.isEmpty() ? m_station : m_songTitle},
        {QStringLiteral("xesam:artist"), QStringList{m_station}},
    };
}

void MediaControls::run(const std::function<void()> &command)
{
    // After the reply: a command may show a message box, and the caller (a
    // shell, a media key daemon) must not wait for the user to close it.
    if (command)
        QTimer::singleShot(0, this, command);
}

void MediaControls::playPause()
{
    run(m_commands.toggle);
}

void MediaControls::play()
{
    // Play and Pause toggle only when the state differs, so a Play while already playing does not
    // stop the stream.
    if (!m_playing)
        run(m_commands.toggle);
}

void MediaControls::pause()
{
    if (m_playing)
        run(m_commands.toggle);
}

void MediaControls::next()
{
    run(m_commands.next);
}

void MediaControls::previous()
{
    run(m_commands.previous);
}

void MediaControls::openUri(const QString &uri)
{
    // The uri is captured by value because the lambda runs after the bus call has returned.
    if (m_open)
        run([this, uri] { m_open(uri); });
}

QStringList MediaControls::uriSchemes() const
{
    // Empty lists while no open command is set, so clients offer nothing to open.
    if (!m_open)
        return {};
    return {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
            QStringLiteral("mms"),  QStringLiteral("rtmp"), QStringLiteral("rtsp")};
}

QStringList MediaControls::mimeTypes() const
{
    if (!m_open)
        return {};
    return {QStringLiteral("audio/x-mpegurl"),
            QStringLiteral("audio/mpegurl"),
            QStringLiteral("application/vnd.apple.mpegurl"),
            QStringLiteral("audio/x-scpls"),
            QStringLiteral("application/xspf+xml"),
            QStringLiteral("audio/mpeg"),
            QStringLiteral("audio/mp4"),
            QStringLiteral("audio/ogg"),
            QStringLiteral("audio/flac"),
            QStringLiteral("audio/x-wav")};
}

void MediaControls::raise()
{
    run(m_commands.raise);
}

void MediaControls::record()
{
    run(m_commands.record);
}

void MediaControls::toggleMute()
{
    run(m_commands.toggleMute);
}

void MediaControls::requestVolume(double volume)
{
    // Negative means silence; louder than full is not possible here.
    if (m_commands.setVolume)
        m_commands.setVolume(std::clamp(volume, 0.0, 1.0));
}

qint64 MediaControls::position() const
{
    // An empty position command reads as 0.
    return m_commands.position ? m_commands.position() : 0;
}

void MediaControls::propertiesChanged(const char *interface, const QVariantMap &changed)
{
    // Nothing is sent before start() or after stop().
    if (!m_started)
        return;
    QDBusMessage signal
        = QDBusMessage::createSignal(QString::fromLatin1(ObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                     QStringLiteral("PropertiesChanged"));
    // PropertiesChanged carries the interface name, the changed values, and an empty list of
    // invalidated names.
    signal << QString::fromLatin1(interface) << changed << QStringList();
    m_connection.send(signal);
}

} // namespace kes

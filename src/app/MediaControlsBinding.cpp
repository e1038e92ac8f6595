#include "app/MediaControlsBinding.h"

#include "app/WindowCommands.h"
#include "playback/PlaybackController.h"
#include "playback/SoundControl.h"

#include <QDBusError>
#include <QtDebug>

#include <cmath>

namespace kes {

MediaControlsBinding::MediaControlsBinding(PlaybackController &playback, WindowCommands &commands,
                                           WindowHooks hooks, QObject *parent)
    : QObject(parent), m_playback(playback)
{
    m_controls = new MediaControls(commandsFor(commands, hooks), this);
    m_controls->setPlaying(playback.isPlaying());
    m_controls->setMuted(playback.sound().isMuted());
    volumeBarChanged(playback.sound().volumePosition());
    bindPlayback();
}

MediaControls::Commands MediaControlsBinding::commandsFor(WindowCommands &commands, const WindowHooks &hooks)
{
    // The window's commands are looked up at each press: they are connected
    // after this binding may have been made.
    MediaControls::Commands c;
    c.toggle = [this] { m_playback.taskbarToggle(); };
    c.next = [&commands] {
        if (commands.nextStation)
            commands.nextStation();
    };
    c.previous = [&commands] {
        if (commands.previousStation)
            commands.previousStation();
    };
    c.record = [&commands] {
        if (commands.record)
            commands.record();
    };
    c.toggleMute = [&commands] {
        if (commands.muteToggle)
            commands.muteToggle();
    };
    c.raise = hooks.raise;
    if (hooks.setVolumeBar) {
        c.setVolume = [set = hooks.setVolumeBar](double volume) {
            set(int(std::lround(volume * SoundControl::MaxVolume)));
        };
    }
    c.position = [this] {
        const Player::Snapshot snapshot = m_playback.player().snapshot();
        return snapshot.hasStream ? qint64(snapshot.seconds * 1e6) : qint64(0);
    };
    return c;
}

void MediaControlsBinding::bindPlayback()
{
    connect(&m_playback, &PlaybackController::playButtonChanged, this,
            [this](const TransportRules::PlayButtonView &view) { m_controls->setPlaying(view.tag != 0); });
    connect(&m_playback, &PlaybackController::stationStarted, this, [this](const QString &name) {
        m_station = name;
        m_controls->setNowPlaying(name, QString());
    });
    connect(&m_playback, &PlaybackController::titleLineChanged, this, [this](const QString &title) {
        if (!m_station.isEmpty())
            m_controls->setNowPlaying(m_station, title);
    });
    connect(&m_playback, &PlaybackController::muteChanged, this,
            [this](const SoundControl::MuteView &view) { m_controls->setMuted(view.muted); });
}

bool MediaControlsBinding::start(const QDBusConnection &connection)
{
    if (m_controls->start(connection))
        return true;
    if (!connection.isConnected())
        qWarning("Media controls: no session bus (%s)", qPrintable(connection.lastError().message()));
    else
        qWarning("Media controls: the bus name %s is held by another program", MediaControls::ServiceName);
    return false;
}

void MediaControlsBinding::volumeBarChanged(int position)
{
    m_controls->setVolume(SoundControl::volumeOf(position));
}

} // namespace kes

/*
 * Connects a MediaControls object to the playback commands in both directions. Commands coming in
 * from the controls are callbacks that forward to PlaybackCommands, and PlaybackController and
 * PlaybackCommands signals push the playing, muted, volume and now-playing state back out. bindTv
 * adds a TvController: from then on, TV starts and stops update the display, and the toggle stops
 * TV playback first if TV is playing. m_station is shared by radio and TV starts, so title lines
 * attach to whichever name started last.
 */
#include "app/MediaControlsBinding.h"

#include "playback/PlaybackCommands.h"
#include "playback/PlaybackController.h"
#include "playback/SoundControl.h"
#include "tv/TvController.h"

#include <QDBusError>
#include <QtDebug>

#include <cmath>

namespace kes {

MediaControlsBinding::MediaControlsBinding(PlaybackCommands &commands, std::function<void()> raise, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
{
    m_controls = new MediaControls(commandsFor(std::move(raise)), this);
    // The current state is copied in before the signals are connected, so the controls do not
    // start out showing defaults.
    m_controls->setPlaying(commands.isPlaying());
    m_controls->setMuted(commands.isMuted());
    showVolume(commands.volumePosition());
    bindPlayback();
}

MediaControls::Commands MediaControlsBinding::commandsFor(std::function<void()> raise)
{
    PlaybackCommands &commands = m_commands;
    MediaControls::Commands c;
    // m_tv stays null until bindTv, so before that the toggle always goes to taskbarToggle.
    c.toggle = [this, &commands] {
        if (m_tv && m_tv->isPlaying())
            m_tv->stopAll();
        else
            commands.taskbarToggle();
    };
    c.next = [&commands] { commands.next(); };
    c.previous = [&commands] { commands.previous(); };
    c.record = [&commands] { commands.record(); };
    c.toggleMute = [&commands] { commands.toggleMute(); };
    c.raise = std::move(raise);
    // The controls' volume is multiplied by SoundControl::MaxVolume and rounded to the nearest
    // integer, so 0.5 becomes half of MaxVolume, rounded.
    c.setVolume = [&commands](double volume) {
        commands.setVolumePosition(int(std::lround(volume * SoundControl::MaxVolume)));
    };
    c.position = [&commands] {
        const Player::Snapshot snapshot = commands.playback().player().snapshot();
        // Seconds become microseconds, so 12.5 s gives 12500000; with no stream the position is 0.
        return snapshot.hasStream ? qint64(snapshot.seconds * 1e6) : qint64(0);
    };
    return c;
}

void MediaControlsBinding::bindPlayback()
{
    PlaybackController &playback = m_commands.playback();
    connect(&playback, &PlaybackController::playButtonChanged, this,
            [this](const TransportRules::PlayButtonView &view) { m_controls->setPlaying(view.tag != 0); });
    connect(&playback, &PlaybackController::stationStarted, this, [this](const QString &name) {
        m_station = name;
        m_controls->setNowPlaying(name, QString());
    });
    connect(&playback, &PlaybackController::titleLineChanged, this, [this](const QString &title) {
        // Title lines are ignored until a station has started; each stationStarted shows the name
        // with an empty title.
        if (!m_station.isEmpty())
            m_controls->setNowPlaying(m_station, title);
    });
    connect(&playback, &PlaybackController::muteChanged, this,
            [this](const SoundControl::MuteView &view) { m_controls->setMuted(view.muted); });
    connect(&m_commands, &PlaybackCommands::volumePositionChanged, this, &MediaControlsBinding::showVolume);
}

void MediaControlsBinding::bindTv(TvController &tv)
{
    m_tv = &tv;
    connect(&tv, &TvController::started, this, [this](const QString &name) {
        m_station = name;
        m_controls->setNowPlaying(name, QString());
        m_controls->setPlaying(true);
    });
    // When TV stops, the controls show whether ordinary playback is still playing, rather than
    // simply stopped.
    connect(&tv, &TvController::stopped, this, [this] { m_controls->setPlaying(m_commands.isPlaying()); });
}

bool MediaControlsBinding::start(const QDBusConnection &connection)
{
    if (m_controls->start(connection))
        return true;
    // A failure is logged either as no bus connection or as the name being taken, and false lets
    // the caller carry on without the controls.
    if (!connection.isConnected())
        qWarning("Media controls: no session bus (%s)", qPrintable(connection.lastError().message()));
    else
        qWarning("Media controls: the bus name %s is held by another program", MediaControls::ServiceName);
    return false;
}

void MediaControlsBinding::showVolume(int position)
{
    // SoundControl::volumeOf turns a position into the controls' volume, the opposite direction to
    // setVolume.
    m_controls->setVolume(SoundControl::volumeOf(position));
}

} // namespace kes

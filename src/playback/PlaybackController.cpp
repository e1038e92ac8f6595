/*
 * Turns the selected station-table row, or a plan's station, into Player requests and keeps the
 * window's state in step through signals. Starting goes through selectionChanged, the online check
 * and a Player::Request built from the settings. Stopping goes through stopPlaying, whose
 * StopOrder decides whether the stream stops before or after the unmute and the recording-stop
 * request. m_playing mirrors the play button and decides whether the toggle starts or stops.
 * Player reports arrive in onStatus and onCurrentTitle, and a one-second timer feeds a player
 * snapshot plus the stored titles into NowPlaying::tick.
 */
#include "playback/PlaybackController.h"

#include "catalogue/StationTable.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "playback/TransportRules.h"
#include "settings/HotkeyCode.h"
#include "settings/Settings.h"
#include "settings/StreamProxy.h"

#include <algorithm>
#include <array>

namespace kes {

PlaybackController::PlaybackController(StationTable &stations, Settings &settings, Player &player, QObject *parent)
    : QObject(parent)
    , m_stations(stations)
    , m_settings(settings)
    , m_player(player)
    , m_sound(player)
{
    // statusTick runs every second while the timer is active. Play commands start the timer, and
    // so does every request the player begins.
    m_statusTimer.setInterval(1000);
    connect(&m_statusTimer, &QTimer::timeout, this, &PlaybackController::statusTick);
    // The player reports on this thread, after dropping what superseded
    // requests said, so its reports are handled as they come.
    connect(&m_player, &Player::status, this, &PlaybackController::onStatus);
    // Each new request clears the user title, so no stale name is shown until onCurrentTitle
    // supplies one.
    connect(&m_player, &Player::requestStarted, this, [this] {
        m_userTitle.clear();
        m_statusTimer.start();
    });
    connect(&m_player, &Player::currentTitleChanged, this, &PlaybackController::onCurrentTitle);
}

QString PlaybackController::muteHotkeyText() const
{
    return HotkeyCode::text(m_settings.intValue(SettingKey::MuteHotkey));
}

QString PlaybackController::recordHotkeyText() const
{
    return HotkeyCode::text(m_settings.intValue(SettingKey::RecordHotkey));
}

QString PlaybackController::lastStationName() const
{
    // Prefers the name of the request the Player last ran. m_lastStation is the fallback before
    // any request has run; it is set by onCurrentTitle or setLastStationName.
    const QString played = m_player.lastStationName();
    return played.isEmpty() ? m_lastStation : played;
}

void PlaybackController::selectionChanged()
{
    m_selection.refresh(m_stations, m_listenToTv);
}

void PlaybackController::setPlayButton(bool playing)
{
    // m_playing changes only here, and toggle() reads it to decide between starting and stopping.
    m_playing = playing;
    Q_EMIT playButtonChanged(TransportRules::playButtonView(playing, muteHotkeyText()));
}

bool PlaybackController::checkOnline()
{
    // When offline, an error beep sounds and a message box appears. The callers then leave the
    // controls stopped.
    if (TransportRules::isOnline())
        return true;
    Prompter &prompter = Prompter::current();
    prompter.beep(Prompter::Icon::Error);
    prompter.show({TransportRules::offlineMessage(), QStringLiteral("Kestrune"), Prompter::Icon::Error,
                   Prompter::Buttons::Ok, true});
    return false;
}

void PlaybackController::playSelected(PlaySource source)
{
    if (m_settings.boolValue(SettingKey::KillDownloadManagers))
        TransportRules::killDownloadManagers();
    // A user start takes over from any running plan, so the plan's timers stop first.
    Q_EMIT planTimersStopped();
    m_statusTimer.start();
    selectionChanged();
    // Country and category are kept from this selection; statusTick passes the country on even if
    // the grid's selection changes later.
    m_country = m_selection.country;
    m_category = m_selection.category;
    Q_EMIT trayFirstItemChanged(m_selection.name);

    if (!checkOnline()) {
        setPlayButton(false);
        Q_EMIT windowTitleChanged(QStringLiteral("Kestrune"));
        return;
    }
    if (m_selection.isAudio()) {
        setPlayButton(true);
        Q_EMIT spectrumReset();
        Player::Request request;
        request.stationName = m_selection.name;
        request.address = m_selection.playAddress;
        request.bufferMs = m_settings.buffer();
        request.proxy = StreamProxy::forStreams(m_settings);
        request.autoDevice = m_settings.boolValue(SettingKey::AutoOutputDevice);
        request.deviceIndex = m_settings.intValue(SettingKey::OutputDevice);
        request.loopFiles = m_settings.boolValue(SettingKey::LoopLocalFiles);
        // The volume is set before play, so the Player applies it to the new stream when that
        // stream becomes current.
        m_player.setVolume(m_sound.startVolume(true));
        m_player.play(request);
        Q_EMIT stationStarted(m_selection.name);
        Q_EMIT statusPageShown();
        m_userTitle = m_selection.name;
        Q_EMIT windowTitleChanged(m_selection.name);
        // The source is recorded only for audio starts; statusTick reports it from then on.
        m_source = source;
    } else {
        // A TV station plays in the TV page or a TV window; the radio controls
        // say stopped either way.
        const bool tv = m_selection.kind == Vocab::kTvStation;
        if (!tv) {
            Prompter::current().show({TransportRules::olderCatalogueMessage(), QStringLiteral("Kestrune"),
                                      Prompter::Icon::Warning, Prompter::Buttons::Ok, false});
        }
        stopAndReset(StopOrder::StreamFirst);
        if (tv)
            Q_EMIT tvStationRequested();
    }
    // Runs on every path that got past the online check.
    m_stations.markAndSave();
}

void PlaybackController::togglePlay(PlaySource source)
{
    toggle(source, StopOrder::TimersFirst);
}

void PlaybackController::taskbarToggle()
{
    toggle(PlaySource::User, StopOrder::StreamFirst);
}

void PlaybackController::toggle(PlaySource source, StopOrder order)
{
    if (m_settings.boolValue(SettingKey::KillDownloadManagers))
        TransportRules::killDownloadManagers();
    m_statusTimer.start();
    Q_EMIT titleLineChanged(QString());
    if (!checkOnline()) {
        setPlayButton(false);
        return;
    }
    // While the button shows playing, the toggle stops: the plan timers end first, then the
    // stream, the mute and the recording in the given order.
    if (m_playing) {
        Q_EMIT planTimersStopped();
        stopPlaying(order);
        return;
    }
    selectionChanged();
    // Audio rows go through playSelected, which refreshes the selection and checks online again. A
    // TV video only stops the stream and hands over to the TV page. Any other row does nothing.
    if (m_selection.isAudio()) {
        playSelected(source);
    } else if (m_selection.isTvVideo()) {
        stopStream();
        Q_EMIT tvStationRequested();
        m_stations.markAndSave();
    }
}

void PlaybackController::stopPlaying(StopOrder order)
{
    // StreamFirst frees the stream before the unmute and the recording stop. TimersFirst asks for
    // the recording to end while the stream is still current.
    if (order == StopOrder::StreamFirst)
        stopStream();
    // Stopping always leaves the sound unmuted. This goes through toggleMute so that muteChanged
    // is emitted.
    if (m_sound.isMuted())
        toggleMute();
    Q_EMIT stopRecordingRequested();
    if (order == StopOrder::TimersFirst)
        stopStream();
    setPlayButton(false);
}

void PlaybackController::toggleMute()
{
    Q_EMIT muteChanged(m_sound.toggleMute(m_selection.isAudio()));
}

void PlaybackController::stopStream()
{
    // true: the stream is freed as well as stopped.
    m_player.stopStream(true);
}

void PlaybackController::playPlan(const QString &name, const QString &address)
{
    // The grid's selection, the online check and m_selection are not used here; the old stream
    // simply stops first.
    stopStream();
    m_statusTimer.start();
    setPlayButton(true);
    Q_EMIT spectrumReset();
    Player::Request request;
    request.stationName = name;
    request.address = address;
    request.bufferMs = m_settings.buffer();
    request.proxy = StreamProxy::forStreams(m_settings);
    request.autoDevice = m_settings.boolValue(SettingKey::AutoOutputDevice);
    request.deviceIndex = m_settings.intValue(SettingKey::OutputDevice);
    request.loopFiles = true; // a meditation track plays until the plan ends
    m_player.setVolume(1.0f);
    m_player.play(request);
    Q_EMIT stationStarted(name);
    Q_EMIT statusPageShown();
    m_source = PlaySource::Plan;
    Q_EMIT windowTitleChanged(name);
}

void PlaybackController::stop()
{
    stopAndReset(StopOrder::TimersFirst);
}

void PlaybackController::stopAndReset(StopOrder order)
{
    // The button must never say stopped while a station is still heard.
    if (m_playing)
        stopPlaying(order);
    else
        stopStream();
    // Repeated after stopPlaying's own call so that the non-playing branch also emits the stopped
    // button view.
    setPlayButton(false);
    Q_EMIT windowTitleChanged(QStringLiteral("Kestrune"));
}

void PlaybackController::onStatus(const PlayerStatus &status)
{
    // Any status carrying a hint updates the hint line before the code-specific handling.
    if (const std::optional<QString> hint = status.hint())
        Q_EMIT statusHintChanged(*hint);
    switch (status.code) {
    // On an open failure the error box is shown. Then, if the button says playing, the same stop
    // as the toggle runs; otherwise only the stream is stopped.
    case PlayerStatus::OpenFailed:
        Prompter::current().show(
            {PlayerStatus::errorBoxText(status.value), QString(), Prompter::Icon::Error, Prompter::Buttons::Ok, false});
        // The play/stop command returns the controls to the stopped state:
        // unmuted, no recording, no stream.
        if (m_playing)
            stopPlaying(StopOrder::TimersFirst);
        else
            stopStream();
        setPlayButton(false);
        break;
    case PlayerStatus::Title: Q_EMIT titleLineChanged(status.title()); break;
    default: break;
    }
}

void PlaybackController::onCurrentTitle(const QString &title)
{
    // Cleared when a request starts, the station's name once it is done.
    m_userTitle = title;
    // The empty title sent when a request starts keeps the last station name; only a non-empty
    // title replaces it.
    if (!title.isEmpty())
        m_lastStation = title;
}

void PlaybackController::statusTick()
{
    // With no current stream, the snapshot has hasStream false and default fields. When tick
    // yields no status, nothing is emitted.
    const Player::Snapshot snapshot = m_player.snapshot();
    NowPlaying::Input input;
    input.hasStream = snapshot.hasStream;
    input.state = snapshot.state;
    input.volume = snapshot.volume;
    input.positionSeconds = snapshot.seconds;
    input.source = m_source;
    input.userTitle = m_userTitle;
    input.planTitle = m_planTitle;
    input.lastStationName = m_lastStation;
    input.muteHotkey = muteHotkeyText();
    input.recordHotkey = recordHotkeyText();
    input.country = m_country;
    input.now = Clock::current().now();
    if (const std::optional<NowPlaying::Status> status = NowPlaying::tick(input))
        Q_EMIT statusChanged(*status);
}

bool PlaybackController::spectrumData(float *out) const
{
    // 512 values match the FFT size Player::spectrum fills. out needs room for 512 floats and is
    // left untouched when nothing plays.
    std::array<float, 512> fft{};
    if (!m_player.spectrum(fft))
        return false;
    std::copy(fft.begin(), fft.end(), out);
    return true;
}

} // namespace kes

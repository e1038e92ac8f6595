/*
 * Routes every playback command through one object that checks station changes against a running
 * recording and then hands the work to the PlaybackController. Navigation commands move the
 * StationTable's current row with a StationNavigator, then start that row through startSelected.
 * The nested RecorderHost lets the Recorder reach the player, mute, folders and plan timers
 * through a back-reference to this object. m_planRecording tells the host whether the current
 * record call came from a plan. Sound commands forward to the controller's SoundControl and emit
 * their signals only when the value actually moved, except normalSpeed.
 */
#include "playback/PlaybackCommands.h"

#include "catalogue/StationTable.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "playback/DroppedFiles.h"
#include "playback/PlaybackController.h"
#include "playback/StationNavigator.h"
#include "playback/TransportRules.h"
#include "settings/Settings.h"

#include <QDesktopServices>
#include <QUrl>

namespace kes {

namespace {
const QString Caption = QStringLiteral("Kestrune");
}

// What the recorder asks of the rest of the program.
class PlaybackCommands::RecorderHost final : public Recorder::Host {
public:
    explicit RecorderHost(PlaybackCommands &commands)
        : m_commands(commands)
    {
    }

    // Asks the Player, not the controller's m_playing flag, so the answer follows whether the
    // engine's current stream is actually playing.
    bool streamPlaying() const override { return m_commands.m_playback.player().isPlaying(); }
    bool isMuted() const override { return m_commands.isMuted(); }
    void toggleMute() override { m_commands.toggleMute(); }
    void showRecordingSettings() override { Q_EMIT m_commands.recordingSettingsRequested(); }
    void openFolder(const QString &folder) override { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }
    void openUrl(const QString &url) override { QDesktopServices::openUrl(QUrl(url)); }
    // A recording started or stopped by hand ends the plan's countdown. During recordForPlan,
    // m_planRecording is true, so the countdown keeps running.
    void stopPlanCompletionTimer() override
    {
        if (!m_commands.m_planRecording)
            m_commands.m_playback.stopPlanTimers();
    }

private:
    PlaybackCommands &m_commands;
};

// m_recorderHost is declared before m_recorder, so the host already exists when the Recorder is
// built with a reference to it.
PlaybackCommands::PlaybackCommands(StationTable &stations, Settings &settings, PlaybackController &playback,
                                   QObject *parent)
    : QObject(parent)
    , m_stations(stations)
    , m_settings(settings)
    , m_playback(playback)
    , m_recorderHost(std::make_unique<RecorderHost>(*this))
    , m_recorder(playback.player(), *m_recorderHost)
{
    // Stopping playback ends a running recording by the record command.
    connect(&m_playback, &PlaybackController::stopRecordingRequested, this, [this] {
        // Only a running recording is passed to the record command, so a stop with no recording
        // leaves the recorder alone.
        if (m_recorder.isRecording())
            record();
    });
    // The Player delivers recording failures queued, so recordingFailed runs on this object's
    // thread.
    connect(&m_playback.player(), &Player::recordingFailed, this, &PlaybackCommands::recordingFailed);
}

// Defined here, where RecorderHost is complete, because the unique_ptr member needs the full type
// to destroy it.
PlaybackCommands::~PlaybackCommands() = default;

bool PlaybackCommands::mayStartStation()
{
    if (!m_recorder.isRecording())
        return true;
    const Prompter::Answer answer
        = Prompter::current().show({TransportRules::recordingConflictQuestion(), Caption, Prompter::Icon::Information,
                                    Prompter::Buttons::OkCancel, false});
    // OK stops playback, and through stopRecordingRequested that also ends the recording. Either
    // answer returns false, so the calling command does not start a station this time.
    if (answer == Prompter::Answer::Ok)
        m_playback.stop(); // ends the recording too
    return false;
}

void PlaybackCommands::startSelected()
{
    // Refreshes the controller's Selection from the row just made current; playSelected refreshes
    // it again itself.
    m_playback.selectionChanged();
    m_playback.playSelected();
}

void PlaybackCommands::playSelected()
{
    if (mayStartStation())
        m_playback.playSelected();
}

void PlaybackCommands::togglePlay()
{
    m_playback.togglePlay();
}

void PlaybackCommands::taskbarToggle()
{
    m_playback.taskbarToggle();
}

void PlaybackCommands::previous()
{
    if (!mayStartStation())
        return;
    StationNavigator navigator(m_stations);
    const StationNavigator::Move move = navigator.previous();
    // Any result other than Moved is reported and nothing stops. Unlike next(), the stream here is
    // stopped only after a successful move.
    if (move != StationNavigator::Move::Moved) {
        StationNavigator::report(move);
        return;
    }
    m_playback.stopStream();
    startSelected();
}

void PlaybackCommands::next()
{
    if (!mayStartStation())
        return;
    // The stream stops first, so on the last row it stays stopped.
    m_playback.stopStream();
    StationNavigator navigator(m_stations);
    const StationNavigator::Move move = navigator.next();
    if (move != StationNavigator::Move::Moved) {
        StationNavigator::report(move);
        return;
    }
    startSelected();
}

void PlaybackCommands::randomPlay()
{
    if (!mayStartStation())
        return;
    StationNavigator navigator(m_stations);
    // When the navigator does not move, nothing starts and, unlike previous and next, nothing is
    // reported here.
    if (navigator.randomPlay() == StationNavigator::Move::Moved)
        startSelected();
}

void PlaybackCommands::blindBox()
{
    if (!mayStartStation())
        return;
    // The settings are reloaded, so a genre changed since the last load is used.
    m_settings.load();
    StationNavigator navigator(m_stations);
    if (navigator.blindBox(m_settings.intValue(SettingKey::BlindBoxGenre)) == StationNavigator::Move::Moved)
        startSelected();
}

void PlaybackCommands::playByName(const QString &name)
{
    if (!mayStartStation())
        return;
    // Always every station, whatever node, search or blind box filtered the
    // view before: a name must be found among all rows.
    Q_EMIT allStationsRequested();
    // The result of locate is not checked. When no row has the name, the current row stays current
    // and is played.
    StationNavigator(m_stations).locate(name);
    startSelected();
}

void PlaybackCommands::openFiles(const QStringList &paths)
{
    // Station-table files wait for the import preview; media files play.
    for (const DroppedFiles::Action &action : DroppedFiles::handle(m_stations, paths)) {
        // Only Play actions are handled here. Each goes through playByName in order, so each one
        // passes the recording check again.
        if (action.kind == DroppedFiles::Action::Kind::Play)
            playByName(action.value);
    }
}

void PlaybackCommands::diagnose()
{
    // Diagnoses the last format probe result stored by the Player. The box's icon follows whether
    // the diagnosis calls the stream playable.
    const TransportRules::Diagnosis result = TransportRules::diagnose(m_playback.player().lastProbeResult());
    Prompter::current().show({result.text, Caption,
                              result.playable ? Prompter::Icon::Information : Prompter::Icon::Error,
                              Prompter::Buttons::Ok, false});
}

void PlaybackCommands::playPreset(int slot)
{
    // When playTarget yields no name, nothing happens.
    if (const std::optional<QString> name = m_presets.playTarget(slot))
        playByName(*name);
}

void PlaybackCommands::storePreset(int slot)
{
    // Stores the name field of the table's current row, which is not necessarily the station that
    // is playing.
    m_presets.store(slot, m_stations.text(Field::Name));
}

QStringList PlaybackCommands::presetCaptions()
{
    loadPresets();
    return m_presets.captions();
}

void PlaybackCommands::loadPresets()
{
    // A reload would overwrite slots changed in this run before they are saved, so it only happens
    // while nothing has changed.
    if (!m_presets.changedThisRun())
        m_presets.load();
}

bool PlaybackCommands::savePresets()
{
    if (m_presets.save())
        return true;
    // On failure the user is told, with the default preset file's path, and false goes back to the
    // caller.
    Prompter::current().error(QStringLiteral("预置电台保存失败,无法写入文件：\r\n") + PresetSlots::defaultFile(),
                              Caption, true);
    return false;
}

void PlaybackCommands::toggleMute()
{
    m_playback.toggleMute();
}

bool PlaybackCommands::isMuted() const
{
    return m_playback.sound().isMuted();
}

int PlaybackCommands::volumePosition() const
{
    return m_playback.sound().volumePosition();
}

void PlaybackCommands::setVolumePosition(int position)
{
    // The position is compared before and after the call, so a position that leaves the volume
    // unchanged emits nothing.
    const int before = volumePosition();
    m_playback.sound().setVolumePosition(position);
    if (volumePosition() != before)
        Q_EMIT volumePositionChanged(volumePosition());
}

void PlaybackCommands::faster()
{
    // faster and slower report whether the speed moved; normalSpeed emits speedChanged
    // unconditionally.
    if (m_playback.sound().faster())
        Q_EMIT speedChanged(speed());
}

void PlaybackCommands::slower()
{
    if (m_playback.sound().slower())
        Q_EMIT speedChanged(speed());
}

void PlaybackCommands::normalSpeed()
{
    m_playback.sound().normalSpeed();
    Q_EMIT speedChanged(speed());
}

int PlaybackCommands::speed() const
{
    return m_playback.sound().speed();
}

void PlaybackCommands::setSpeed(int hz)
{
    // Same rule as setVolumePosition: speedChanged is emitted only when the read-back speed
    // differs.
    const int before = speed();
    m_playback.sound().setSpeed(hz);
    if (speed() != before)
        Q_EMIT speedChanged(speed());
}

void PlaybackCommands::record()
{
    // Options are built from the settings on each call, so changed recording settings apply at the
    // next record command.
    m_recorder.command(Recorder::Options::fromSettings(m_settings), m_playback.lastStationName(),
                       Clock::current().now());
    Q_EMIT recorderChanged();
}

void PlaybackCommands::recordForPlan()
{
    // The flag holds only for the duration of record(), so RecorderHost keeps the plan's countdown
    // running for this one call.
    m_planRecording = true;
    record();
    m_planRecording = false;
}

void PlaybackCommands::recordingFailed(int errorCode)
{
    // The file name is read before abandon(). When abandon returns false, no signal and no message
    // follow.
    const QString file = m_recorder.currentFile();
    if (!m_recorder.abandon())
        return;
    Q_EMIT recorderChanged();
    Prompter::current().error(
        QStringLiteral("录音失败,无法写入录音文件(错误代码: %1)：\r\n%2").arg(errorCode).arg(file), Caption, true);
}

bool PlaybackCommands::isPlaying() const
{
    return m_playback.isPlaying();
}

QString PlaybackCommands::nowPlayingName() const
{
    // Empty while nothing has played (source None), even if a last-station name has been set.
    return m_playback.source() == PlaySource::None ? QString() : m_playback.lastStationName();
}

QString PlaybackCommands::lastSelectedCategory() const
{
    return m_playback.selection().category;
}

} // namespace kes

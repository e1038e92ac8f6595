#pragma once

#include "playback/PresetSlots.h"
#include "playback/Recorder.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace kes {

class PlaybackController;
class Settings;
class StationTable;

// The playback commands of the whole program, in one place and without
// widgets: the play button, menus, keys, the desktop media controls (and
// later hotkeys and plans) all call these, so each command behaves the same
// from wherever it is given. It owns the recorder and the preset slots.
class PlaybackCommands : public QObject {
    Q_OBJECT
public:
    PlaybackCommands(StationTable &stations, Settings &settings, PlaybackController &playback,
                     QObject *parent = nullptr);
    ~PlaybackCommands() override;

    PlaybackController &playback() { return m_playback; }
    const Recorder &recorder() const { return m_recorder; }
    PresetSlots &presets() { return m_presets; }

    // --- what plays ----------------------------------------------------------------
    // Play selected (double click, Enter): asks first when a recording runs.
    void playSelected();
    // The play/stop toggle (play button, space, the menus' play items).
    void togglePlay();
    // The taskbar's copy of the toggle.
    void taskbarToggle();
    void previous();
    void next();
    void randomPlay();
    // The blind box with the genre of the settings (reloaded first).
    void blindBox();
    // PlayMusic: every station shown, the first row of that name played (the
    // current row when there is none).
    void playByName(const QString &name);
    // Media files dropped on the window (or handed over at start) become
    // stations and play, in order.
    void openFiles(const QStringList &paths);
    void diagnose();

    // --- presets -------------------------------------------------------------------
    void playPreset(int slot);
    void storePreset(int slot);
    // The eight captions; reloads channel.dat while unchanged in this run.
    QStringList presetCaptions();
    void loadPresets();
    // False (after telling the user) when channel.dat cannot be written.
    bool savePresets();

    // --- sound ---------------------------------------------------------------------
    void toggleMute();
    bool isMuted() const;
    int volumePosition() const;
    // The volume bar's position (5..40), from the bar or the media controls.
    void setVolumePosition(int position);
    void faster();
    void slower();
    void normalSpeed();
    // The speed control's position (100..100000, normal 44100), slid onto the
    // playing stream at once.
    int speed() const;
    void setSpeed(int hz);

    // --- recording -----------------------------------------------------------------
    // The record command (button, menus, taskbar, hotkey).
    void record();
    // A plan's recording: as the record command, but it leaves the plan's
    // countdown running (a recording by hand ends it).
    void recordForPlan();
    bool isRecording() const { return m_recorder.isRecording(); }

    // --- state the menus show ------------------------------------------------------
    bool isPlaying() const;
    // The name of the station played last; empty before the first play.
    QString nowPlayingName() const;
    // "电台类别" of the row current at the last selection handling.
    QString lastSelectedCategory() const;

Q_SIGNALS:
    // Play-by-name shows every station: the window goes to the station grid
    // and the node "所有电台" (emitted before the row is located).
    void allStationsRequested();
    // The record button, the recording picture, the record items, the tray picture.
    void recorderChanged();
    void volumePositionChanged(int position);
    // The speed changed, by whatever command.
    void speedChanged(int hz);
    // No usable recording folder: the settings' recording page should open.
    void recordingSettingsRequested();

private:
    class RecorderHost;
    // Before a command starts another station: true when it may go on. While
    // a recording runs, asks; OK stops playback and the recording, and the
    // command ends either way.
    bool mayStartStation();
    void startSelected();
    void recordingFailed(int errorCode);

    StationTable &m_stations;
    Settings &m_settings;
    PlaybackController &m_playback;
    PresetSlots m_presets;
    bool m_planRecording = false;
    std::unique_ptr<RecorderHost> m_recorderHost;
    Recorder m_recorder;
};

} // namespace kes

#pragma once

#include "playback/NowPlaying.h"
#include "playback/Player.h"
#include "playback/Selection.h"
#include "playback/SoundControl.h"
#include "playback/TransportRules.h"

#include <QObject>
#include <QTimer>

namespace kes {

class Settings;
class StationTable;

// What plays and what the window shows about it: play selected, the play/stop
// toggle, previous and next, the status messages of the player, the one-second
// status refresh, volume, mute and speed. Widget-free: the main window binds
// its controls to the signals and calls the commands.
class PlaybackController : public QObject {
    Q_OBJECT
public:
    PlaybackController(StationTable &stations, Settings &settings, Player &player, QObject *parent = nullptr);

    Selection &selection() { return m_selection; }
    const Selection &selection() const { return m_selection; }
    SoundControl &sound() { return m_sound; }
    Player &player() { return m_player; }
    bool isPlaying() const { return m_playing; } // the play button's tag
    PlaySource source() const { return m_source; }
    // The station opened last (the player's once it has played one).
    QString lastStationName() const;
    void setLastStationName(const QString &name) { m_lastStation = name; }

    // Selection handling: copy the current row's fields.
    void selectionChanged();
    // Listen-to-TV mode: the selection handling rewrites TV rows with an HLS
    // web address into audio stations.
    void setListenToTvMode(bool on) { m_listenToTv = on; }
    bool isListenToTvMode() const { return m_listenToTv; }
    // Play selected (double click, Enter).
    void playSelected(PlaySource source = PlaySource::User);
    // The play button, the space key, the menus' play items.
    void togglePlay(PlaySource source = PlaySource::User);
    // The taskbar's copy of the toggle: when it stops an audio station it
    // stops and frees the stream first, before the timers, the mute and the
    // recording are dealt with.
    void taskbarToggle();
    // Stops whatever plays as the toggle does (unmuting, ending a recording)
    // and leaves the controls stopped with the window titled "Kestrune".
    void stop();
    // Stops and frees the current stream only (before the next station).
    void stopStream();
    // A plan starts its station: the plan's row data are handed over (the
    // grid's selection is not read). The play source becomes the plan, local
    // files loop, and the stream plays at full volume whatever the volume
    // bar says, so a timed start is heard.
    void playPlan(const QString &name, const QString &address);
    // The status line's and tray hint's title while a plan plays (`title5`).
    void setPlanTitle(const QString &title) { m_planTitle = title; }
    QString planTitle() const { return m_planTitle; }
    // Starting or stopping a recording by hand ends a plan's countdown.
    void stopPlanTimers() { Q_EMIT planTimersStopped(); }
    // The mute toggle (mute button, tray item, taskbar button, hotkey).
    void toggleMute();
    // The status timer's tick (also run by the tests).
    void statusTick();
    // The status timer rests while a TV window lives and runs again when it
    // closes; the play commands start it as well.
    void stopStatusTimer() { m_statusTimer.stop(); }
    void startStatusTimer() { m_statusTimer.start(); }
    bool isStatusTimerActive() const { return m_statusTimer.isActive(); }
    // The user-play title of the status line and tray hint (the station name).
    QString userTitle() const { return m_userTitle; }
    void setUserTitle(const QString &title) { m_userTitle = title; }
    // 512 FFT magnitudes of what plays now; false when nothing plays.
    bool spectrumData(float *out) const;
    // Texts of the hotkeys the hints name.
    QString muteHotkeyText() const;
    QString recordHotkeyText() const;

Q_SIGNALS:
    void playButtonChanged(const kes::TransportRules::PlayButtonView &view);
    void windowTitleChanged(const QString &title);
    void statusHintChanged(const QString &hint); // the status line's hint
    void titleLineChanged(const QString &title); // the bold title line
    void statusChanged(const kes::NowPlaying::Status &status);
    void statusPageShown(); // the status panel's page "1"
    void spectrumReset();   // a new station: fresh back buffer
    void trayFirstItemChanged(const QString &text);
    void stationStarted(const QString &name); // an audio station's play request went out
    void muteChanged(const kes::SoundControl::MuteView &view);
    // Stopping playback ends a running recording (the record command's stop).
    void stopRecordingRequested();
    // A user command took over from a running plan: its completion must not run.
    void planTimersStopped();
    // A TV station was started: the TV page or a TV window shows it.
    void tvStationRequested();

private:
    enum class StopOrder {
        TimersFirst,
        StreamFirst
    };
    void toggle(PlaySource source, StopOrder order);
    void stopPlaying(StopOrder order);
    void onStatus(const PlayerStatus &status);
    void onCurrentTitle(const QString &title);
    void setPlayButton(bool playing);
    // Whatever plays stops; the controls say stopped, the window "Kestrune".
    void stopAndReset(StopOrder order);
    bool checkOnline();

    StationTable &m_stations;
    Settings &m_settings;
    Player &m_player;
    Selection m_selection;
    SoundControl m_sound;
    QTimer m_statusTimer;
    bool m_playing = false;
    bool m_listenToTv = false;
    PlaySource m_source = PlaySource::None;
    QString m_userTitle;
    QString m_planTitle;
    QString m_lastStation;
    QString m_country;
    QString m_category;
};

} // namespace kes

#pragma once

#include "playback/PlayerStatus.h"
#include "playback/StreamState.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kes {

// The one-second status refresh of the main window, computed from what the
// stream and the program report. Pure: the window applies the result.
class NowPlaying {
public:
    struct Input {
        bool hasStream = false; // a current stream exists
        StreamState state = StreamState::Stopped;
        float volume = 1.0f;        // the stream's volume attribute
        double positionSeconds = 0; // elapsed play time of the stream
        bool recording = false;
        PlaySource source = PlaySource::None;
        QString userTitle;       // the station name of a user play
        QString planTitle;       // the title of a plan's play
        QString lastStationName; // the station resumed at start
        QString muteHotkey;      // hotkey texts shown in the tray hint
        QString recordHotkey;
        QString country; // remembered country of the last station played
        QDateTime now;
    };

    // What a tick changes; unset members are left as they are.
    struct Status {
        StreamState state = StreamState::Stopped;
        QString stateText;
        std::optional<QString> statusLine;
        std::optional<QString> trayHint;
        std::optional<int> trayPicture;
        QString elapsed; // "hh:mm:ss"
        QString clockHint;
        bool enableSpectrum = false;
    };

    // Nothing at all when there is no current stream.
    static std::optional<Status> tick(const Input &input);

    static QString stateText(StreamState state);
    // Whole seconds rounded half to even; hours are not wrapped (100:00:00).
    static QString elapsedText(double seconds);
    // While a play request connects and buffers, the status line shows its
    // progress ("正在连接...", "电台播放速率... 40%") instead of the state of a
    // stream that does not play yet; none for the other reports.
    static std::optional<QString> progressLine(const PlayerStatus &status);
    // The progress shown ends once the stream plays (or is paused).
    static bool endsProgress(StreamState state)
    {
        return state == StreamState::Playing || state == StreamState::Paused;
    }

    // The tray icon's hint: "Kestrune", the title, then the mute and record
    // hotkeys that are set ("静音键: Ctrl+M | 录音键: F7"), each on its own line.
    static QString trayHint(const QString &title, const QString &muteHotkey, const QString &recordHotkey);
    // The current title text of a play source; none for PlaySource::None.
    static std::optional<QString> currentTitle(const Input &input);

    // Tray pictures.
    enum TrayPicture {
        TrayMutedPlaying = 2,
        TrayIdle = 3,
        TrayPlaying = 6,
        TrayStopped = 7,
        TrayRecording = 8
    };
};

} // namespace kes

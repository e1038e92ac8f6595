#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kes {

class RecordingEncoder;
class Settings;

// Recording the playing station to MP3: the record command, start and stop,
// background mode (the station is muted while it records), the indicators and
// what happens after a recording ends.
class Recorder {
public:
    // What the recorder needs from the rest of the program.
    class Host {
    public:
        virtual ~Host() = default;
        virtual bool streamPlaying() const = 0;
        virtual bool isMuted() const = 0;
        virtual void toggleMute() = 0;            // the mute command
        virtual void showRecordingSettings() = 0; // the settings window, modally
        virtual void openFolder(const QString &folder) = 0;
        virtual void openUrl(const QString &url) = 0;
        virtual void stopPlanCompletionTimer() = 0;
    };

    // The settings a command reads.
    struct Options {
        QString folder;          // recording folder
        bool background = false; // mute while recording
        bool openFolder = false; // open the folder when a recording ends
        bool openCloud = false;  // open the cloud-drive page when a recording ends
        QString cloudAddress;    // that page

        // From the live settings: `record`, `back`, `open`, `selnetpan` and
        // the cloud-drive address derived from `netpan`.
        static Options fromSettings(const Settings &settings);
    };

    enum class Outcome {
        NotPlaying,
        NoFolder,
        Started,
        StartFailed,
        Stopped
    };

    // What the record button, the tray and grid menu items and the blinking
    // "正在录音" picture show.
    struct Indicators {
        bool recording = false;
        int buttonPicture = 0;
        QString buttonHint;
        QString itemText; // tray and grid menu record items
        int itemTag = 0;
        bool blinking = false; // the recording picture blinks every 600 ms
    };

    static constexpr int BlinkMs = 600;
    static constexpr int TrayRecording = 8;
    static constexpr int TrayIdle = 3;

    Recorder(RecordingEncoder &encoder, Host &host);

    // The record command of the button, menus, taskbar and hotkey: in
    // background mode it mutes the station first.
    Outcome command(const Options &options, const QString &title, const QDateTime &now);
    // Starts a recording when idle, stops it when recording. `title` names
    // the file (the station name, or a plan's title while a plan records).
    Outcome recordRadio(const Options &options, const QString &title, const QDateTime &now);

    bool isRecording() const { return m_recording; }
    // The encoder failed while recording: back to idle (and unmuted) without
    // the after-recording actions. False when nothing was recording.
    bool abandon();
    Indicators indicators() const;
    // The tray picture the last start or stop set.
    std::optional<int> trayPicture() const { return m_trayPicture; }
    // The record button's hint while the mouse is over it and nothing records.
    static QString modeHint(bool background);
    // The grid menu's record item is disabled after the first use in a run.
    bool gridItemEnabled() const { return m_gridItemEnabled; }
    // The file of the running (or last) recording.
    QString currentFile() const { return m_file; }

    // Rules shared with scheduled recordings.
    static QString fileName(const QString &folder, const QString &title, const QDateTime &start);
    static QString safeFileStem(const QString &title);
    // fileName(), or the same with " (2)", " (3)", ... when that file exists.
    static QString unusedFileName(const QString &folder, const QString &title, const QDateTime &start);
    // The recording folder setting names an existing folder.
    static bool isUsableFolder(const QString &folder);
    static QString defaultFolder();

private:
    Outcome start(const Options &options, const QString &title, const QDateTime &now);
    void stop(const Options &options);

    RecordingEncoder &m_encoder;
    Host &m_host;
    bool m_recording = false;
    bool m_gridItemEnabled = true;
    bool m_mutedByCommand = false;
    std::optional<int> m_trayPicture;
    QString m_file;
};

} // namespace kes

#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace kes {

// The window's taskbar buttons for the desktop: an MPRIS2 media player on the
// session bus (media keys, the shell's media controls) with the play/stop
// toggle, previous and next, plus a small interface of our own for the record
// and mute buttons, which MPRIS does not have. It knows no window: the
// program gives it commands and reports the state the buttons show.
class MediaControls : public QObject {
    Q_OBJECT
public:
    static constexpr const char *ServiceName = "org.mpris.MediaPlayer2.kestrune";
    static constexpr const char *ObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char *RootInterface = "org.mpris.MediaPlayer2";
    static constexpr const char *PlayerInterface = "org.mpris.MediaPlayer2.Player";
    static constexpr const char *ButtonsInterface = "org.kestrune.TaskbarButtons";
    static constexpr const char *NoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

    // What the buttons do; a command left empty does nothing.
    struct Commands {
        std::function<void()> toggle; // the taskbar's play/stop toggle
        std::function<void()> next;
        std::function<void()> previous;
        std::function<void()> raise;  // show the window as the tray icon does
        std::function<void()> record; // the record command (start or stop)
        std::function<void()> toggleMute;
        std::function<void(double)> setVolume;                       // 0.0 .. 1.0
        std::function<qint64()> position = [] { return qint64(0); }; // microseconds
    };

    explicit MediaControls(Commands commands, QObject *parent = nullptr);
    ~MediaControls() override;

    // Registers the object and takes the bus name. False (and nothing stays
    // registered) when the bus is absent or another program owns the name.
    bool start(const QDBusConnection &connection);
    void stop();
    bool isStarted() const { return m_started; }

    // --- the state the buttons show ----------------------------------------------
    void setPlaying(bool playing); // the toggle's picture: 22 playing, 21 stopped
    // The station and its current song title (empty when none is known).
    void setNowPlaying(const QString &station, const QString &songTitle);
    void setMuted(bool muted); // the mute button's picture: 23 muted, 24 not
    void setVolume(double volume);

    bool isPlaying() const { return m_playing; }
    bool isMuted() const { return m_muted; }
    double volume() const { return m_volume; }
    QString playbackStatus() const;
    QVariantMap metadata() const;

    // --- what the bus calls ------------------------------------------------------
    // The commands run from the event loop, once the call has been answered.
    void playPause();
    void play();  // only when stopped
    void pause(); // only when playing
    void next();
    void previous();
    void raise();
    void record();
    void toggleMute();
    void requestVolume(double volume);
    qint64 position() const;
    // OpenUri: a file or network address to open as if dropped on the window.
    void openUri(const QString &uri);
    // What OpenUri takes (the root interface's SupportedUriSchemes and
    // SupportedMimeTypes); empty while no open command is set.
    QStringList uriSchemes() const;
    QStringList mimeTypes() const;
    void setOpenCommand(std::function<void(const QString &)> open) { m_open = std::move(open); }

private:
    void propertiesChanged(const char *interface, const QVariantMap &changed);
    void run(const std::function<void()> &command);

    Commands m_commands;
    std::function<void(const QString &)> m_open;
    QDBusConnection m_connection;
    bool m_started = false;
    bool m_playing = false;
    bool m_muted = false;
    double m_volume = 1.0;
    QString m_station;
    QString m_songTitle;
    quint64 m_track = 0; // each new station or title is a new track
};

} // namespace kes

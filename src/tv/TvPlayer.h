#pragma once

#include <QObject>
#include <QString>

struct mpv_handle;
struct mpv_event;

namespace kes {

// One TV stream played by libmpv. Video is drawn by whoever creates a render
// context on handle() (the video widget); sound goes to PulseAudio. libmpv's
// events arrive on its own thread and are handled here on the thread that
// owns this object, so every signal is emitted on the user-interface thread.
class TvPlayer : public QObject {
    Q_OBJECT
public:
    enum class State {
        Idle,
        Opening,
        Buffering,
        Playing,
        Paused,
        Failed,
        Ended
    };

    explicit TvPlayer(QObject *parent = nullptr);
    ~TvPlayer() override;

    // False when libmpv could not be set up; errorText() then says why.
    bool isReady() const { return m_mpv != nullptr; }
    mpv_handle *handle() const { return m_mpv; }

    // Plays the address as it is (trimmed at both ends).
    void play(const QString &address);
    void stop();
    void togglePause();
    void setPaused(bool paused);
    // 0..100.
    void setVolume(int volume);
    int volume() const { return m_volume; }

    // The video track shown (0: none). Video stops for good when its
    // renderer goes (the widget changed windows); the new renderer selects
    // the track again.
    qint64 videoTrack() const;
    void selectVideoTrack(qint64 track);

    State state() const { return m_state; }
    int bufferingPercent() const { return m_buffering; }
    QString address() const { return m_address; }
    QString errorText() const { return m_error; }
    bool isActive() const { return m_state != State::Idle && m_state != State::Ended && m_state != State::Failed; }
    // What the video area says while no picture shows (empty while one does).
    static QString stateText(State state, int bufferingPercent, const QString &error);

Q_SIGNALS:
    void stateChanged(kes::TvPlayer::State state);
    // The first video frame of the current stream is due (video reconfigured).
    void videoStarted();
    // The first audio of the current stream is being played.
    void audioStarted();

private:
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void setState(State state);
    void refreshPlaybackState();

    mpv_handle *m_mpv = nullptr;
    State m_state = State::Idle;
    QString m_address;
    QString m_error;
    int m_volume = 100;
    int m_buffering = 0;
    int m_shownBuffering = -1;
    bool m_paused = false;
    bool m_pausedForCache = false;
    bool m_coreIdle = true;
    bool m_loaded = false;
    bool m_videoReported = false;
    bool m_audioReported = false;
};

} // namespace kes

#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

struct mpv_handle;
struct mpv_event;

namespace kes {

// One TV stream played by libmpv. Video is drawn by whoever creates a render
// context on handle() (the video widget); sound goes to PulseAudio. libmpv's
// events arrive on its own thread and are handled here on the thread that
// owns this object, so every signal is emitted on the user-interface thread.
//
// libmpv is set up on first use. A stream may be started before its video
// output exists (the window and its OpenGL context are still being made):
// the address is opened and probed at once, and the start waits there, before
// tracks and decoders are chosen, until the renderer is attached, so opening
// the stream and building the window overlap and picture and sound begin
// together.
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
    bool isReady() { return handle() != nullptr; }
    // Sets libmpv up when it is not yet.
    mpv_handle *handle();

    // Where the picture goes. Awaited: a renderer will attach (a started
    // stream waits for it, at most a few seconds); Attached: a render context
    // exists on handle(); None: this desktop shows no video (sound alone).
    enum class VideoOutput {
        Awaited,
        Attached,
        None
    };
    void setVideoOutput(VideoOutput output);
    VideoOutput videoOutput() const { return m_output; }

    // Plays the address as it is (trimmed at both ends).
    void play(const QString &address);
    void stop();
    void togglePause();
    void setPaused(bool paused);
    // 0..100.
    void setVolume(int volume);
    int volume() const { return m_volume; }

    // The video track shown (0: none). Video stops for good when its
    // renderer goes (its surface or context went); the new renderer selects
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
    void create();
    void continueStart();
    void releaseHeldStart();
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void setState(State state);
    void refreshPlaybackState();

    mpv_handle *m_mpv = nullptr;
    bool m_created = false;
    VideoOutput m_output = VideoOutput::Awaited;
    quint64 m_heldStart = 0; // the waiting start's hook (0: none waits)
    QTimer m_outputWait;     // a renderer that never comes: sound alone
    bool m_startedWithoutVideo = false;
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

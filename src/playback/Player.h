#pragma once

#include "playback/PlayerStatus.h"
#include "playback/RecordingEncoder.h"
#include "playback/StreamAttributes.h"
#include "playback/StreamState.h"
#include "playback/engine/Engine.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kes {

// Turns a station's address into sound.
//
// One worker thread serves play requests, and the newest request wins: play()
// and stopStream() give each request a new generation and abort the open of
// the one before. A request frees the old stream, opens the address with the
// opener its kind needs, waits for the buffer, reads the station's headers
// and title, and starts playback. Between its steps it checks its generation;
// a superseded request frees what it opened and gives up without a report.
//
// Volume, mute and speed are the player's state: they act on the current
// stream at once and are applied to each stream as it becomes current.
//
// Construct, call and destroy on the UI thread; the object lives there. The
// signals are emitted on that thread, and only for the newest request: what
// older requests still report is dropped.
class Player : public QObject, public StreamAttributes, public RecordingEncoder {
    Q_OBJECT
public:
    // What a play request takes along from the selected row and the settings.
    struct Request {
        QString stationName;  // 电台名称: becomes the last-station name
        QString address;      // 电台地址
        int bufferMs = 500;   // stream buffer
        int timeoutMs = 6000; // network time-out of the connection and each read
        QString userAgent;    // empty: the engine's own
        // The stream proxy: nullopt none, "" the system's, else "host:port".
        std::optional<QString> proxy = QString();
        bool autoDevice = true; // the system's default output
        int deviceIndex = -1;   // else the settings list's index (device index + 1)
        bool loopFiles = false; // local media files repeat
    };

    struct Snapshot {
        bool hasStream = false;
        StreamState state = StreamState::Stopped;
        float volume = 1.0f;
        double seconds = 0;
    };

    explicit Player(Engine &engine, QObject *parent = nullptr);
    // Aborts the request in progress, ends the worker and frees the stream.
    ~Player() override;

    // Once at start: the default output device, playlists followed, no
    // pre-buffer wait in the engine (requests buffer themselves). False when
    // the output device could not be set up.
    bool setUpAudio();

    // Starts a play request and returns its generation at once. The speed
    // returns to each stream's own rate; the volume stays.
    quint64 play(const Request &request);
    // Aborts a request in progress and stops the current stream; `free` also
    // releases it. The handle stays known, so the status line then reads
    // "已停止: ".
    void stopStream(bool free = true);

    // The handle the last format probe obtained, as text ("0": it failed).
    QString lastProbeResult() const;
    QString lastStationName() const;

    engine::Handle current() const { return m_current.load(); }
    Snapshot snapshot() const;
    bool isPlaying() const;
    // A request is connecting or buffering.
    bool isBusy() const;
    // Streams open in the engine (the greeting's included): normally one.
    std::size_t openStreamCount() const;
    // The 512 FFT magnitudes of what plays; false when nothing plays.
    bool spectrum(std::array<float, 512> &out) const;

    // StreamAttributes: stored, applied to the current stream and to the
    // stream of every later request when it becomes current.
    void setVolume(float volume) override;
    // Speed in Hz; until the next play request.
    void setFrequency(float hz) override;
    // RecordingEncoder: records the current stream; stopping ends that
    // recording even after a station change (then the file ended already,
    // when its stream was freed).
    bool startRecording(const QString &file) override;
    void stopRecording() override;

Q_SIGNALS:
    // Codes 0, 1, 2, 3, 4, 7, 8 as PlayerStatus defines them.
    void status(const kes::PlayerStatus &status);
    // The current-title text: cleared when a request starts, the station
    // name when it is done.
    void currentTitleChanged(const QString &title);
    // A request started (the status timer runs from here).
    void requestStarted();
    // A recording's file could not be created or written (engine error code:
    // ErrorCreate, ErrorWrite); the encoding has ended.
    void recordingFailed(int engineErrorCode);

    // From the worker and engine threads to the UI thread, with the
    // generation of the request that reports.
    void statusReported(quint64 generation, const kes::PlayerStatus &status, QPrivateSignal);
    void titleReported(quint64 generation, const QString &title, QPrivateSignal);
    void startReported(quint64 generation, QPrivateSignal);
    void recordingFailureReported(int engineErrorCode, QPrivateSignal);

private:
    struct Job {
        Request request;
        quint64 generation = 0;
        Engine::OpenParams params;
    };
    struct Opened {
        engine::Handle stream = 0;
        int error = 0;
    };

    void serve();
    void run(const Job &job);
    Opened open(const Job &job);
    Opened probeFormat(const Job &job, QString &format);
    bool publish(engine::Handle stream, quint64 generation);
    bool start(engine::Handle stream, quint64 generation);
    void applySound(engine::Handle stream); // inside m_controlMutex
    bool buffer(engine::Handle stream, quint64 generation);
    void reportHeaders(engine::Handle stream, quint64 generation);
    void readTitle(engine::Handle stream, quint64 generation);
    void freeCurrent();
    quint64 supersede();
    bool superseded(quint64 generation) const;
    void report(quint64 generation, int code, qint64 value = 0, const QByteArray &text = {});

    Engine &m_engine;
    std::atomic<bool> m_closing{false};

    // The current stream, the generation and the sound state: one lock, so
    // that a stream becomes current and gets the latest volume in one step.
    mutable std::mutex m_controlMutex;
    std::atomic<engine::Handle> m_current{0};
    std::atomic<quint64> m_generation{0};
    float m_volume = 1.0f;
    float m_frequency = 0.0f; // 0: the stream's own rate
    std::atomic<engine::Handle> m_recorded{0};

    // The request waiting for the worker, and the open to abort.
    std::mutex m_jobMutex;
    std::condition_variable m_jobReady;
    std::optional<Job> m_pending;
    std::shared_ptr<engine::OpenCancel> m_cancel;
    bool m_quit = false;
    std::atomic<quint64> m_requested{0}; // generation of the last play request
    std::atomic<quint64> m_served{0};    // of the last request the worker finished

    mutable std::mutex m_textMutex;
    QString m_lastProbeResult;
    QString m_lastStationName;

    std::thread m_worker;
};

} // namespace kes

#pragma once

#include "playback/PlayerStatus.h"
#include "playback/RecordingEncoder.h"
#include "playback/StreamAttributes.h"
#include "playback/StreamState.h"
#include "playback/engine/EngineConstants.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace kes {

class Engine;

// Turns a station's address into sound. Each play request runs on a worker
// thread of its own: it frees the old stream, opens the address with the
// opener its kind needs, waits for the buffer, reads the station's headers
// and title, and starts playback. It reports through status() signals that
// carry copies (queued to the receiver's thread). Everything else — stop,
// volume, speed, spectrum, recording — acts on the one current stream.
class Player : public QObject, public StreamAttributes, public RecordingEncoder {
    Q_OBJECT
public:
    // What a play request reads from the selected row and the settings.
    struct Request {
        QString stationName;     // 电台名称: becomes the last-station name
        QString address;         // 电台地址
        int bufferMs = 500;      // stream buffer
        bool autoDevice = true;  // the system's default output
        int deviceIndex = -1;    // else the settings list's index (device index + 1)
        bool loopFiles = false;  // local media files repeat
        float startVolume = 1.0f;
    };

    struct Snapshot {
        bool hasStream = false;
        StreamState state = StreamState::Stopped;
        float volume = 1.0f;
        double seconds = 0;
    };

    explicit Player(Engine &engine, QObject *parent = nullptr);
    // Aborts opens in progress and waits for the play threads.
    ~Player() override;

    // Once at start: the default output device, playlists followed, no
    // pre-buffer wait in the engine (the play thread buffers itself). True
    // when every kind of stream can be opened (the engine has them built in).
    bool initaudio();

    // Starts a play request; returns at once.
    void play(const Request &request);
    // Stops the current stream; `free` also releases it. The handle stays
    // known, so the status line then reads "已停止: ".
    void stopStream(bool free = true);

    // The handle the last format probe obtained, as text ("0": it failed).
    QString lastProbeResult() const;
    QString lastStationName() const;

    engine::Handle current() const { return m_current.load(); }
    Snapshot snapshot() const;
    bool isPlaying() const;
    // The 512 FFT magnitudes of what plays; false when nothing plays.
    bool spectrum(std::array<float, 512> &out) const;

    // StreamAttributes
    void setVolume(float volume) override;
    void setFrequency(float hz) override;
    // RecordingEncoder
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
    // The recording's file could not be written (engine error code).
    void recordingFailed(int errorCode);

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void run(const Request &request);
    // The format probe: opens the address, answers its stream and format
    // name ("MP3", "AAC", … or empty) and leaves the stream as the current one.
    struct Probe {
        engine::Handle stream = 0;
        QString format;
    };
    Probe checktype(const QString &address);
    engine::Handle open(const Request &request);
    engine::Handle keepProbeOrOpen(engine::Handle probe, const std::string &url, int urlKind);
    bool buffer(engine::Handle stream);
    void reportHeaders(engine::Handle stream);
    void readTitle(engine::Handle stream);
    void freeCurrent();
    bool superseded(engine::Handle stream) const;
    void reapWorkers();
    void emitStatus(int code, qint64 value = 0, const QByteArray &text = {});

    Engine &m_engine;
    std::atomic<engine::Handle> m_current{0};
    std::atomic<bool> m_closing{false};
    mutable std::mutex m_mutex; // the texts below and the worker list
    QString m_lastProbeResult;
    QString m_lastStationName;
    std::list<std::unique_ptr<Worker>> m_workers;
};

} // namespace kes

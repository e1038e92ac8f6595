#pragma once

#include <QList>
#include <QProcess>
#include <QString>

// Records what reaches the test run's null sink: its monitor, as 16-bit mono
// samples at 44.1 kHz, into a file that is read back as levels.
class SinkMonitor {
public:
    static constexpr int Rate = 44100;

    explicit SinkMonitor(const QString &file);
    ~SinkMonitor();
    SinkMonitor(const SinkMonitor &) = delete;
    SinkMonitor &operator=(const SinkMonitor &) = delete;

    // parec takes a while to deliver: true once silence is being recorded.
    bool waitUntilRecording();
    void stop();
    // Samples recorded so far.
    qint64 samples() const;

    struct Level {
        double peak = 0; // 0..1
        int crossingsPer100ms = 0;
    };
    // The level of samples [begin, end).
    Level level(qint64 begin, qint64 end) const;
    // The peak of every 100 ms of the recording.
    QList<double> peaks() const;

private:
    QByteArray recorded() const;

    QString m_file;
    QProcess m_parec;
};

/*
 * Captures the test sink's monitor with a parec child process that writes raw 16-bit little-endian
 * mono samples straight into a file, then measures that file while it grows. The file's size gives
 * the sample count. level() and peaks() reread the whole file on each call, so they see everything
 * captured so far. waitUntilRecording() has to succeed before measurements mean anything, and
 * stop(), also run by the destructor, ends the capture.
 */
#include "support/SinkMonitor.h"

#include "support/TestPeers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cmath>

SinkMonitor::SinkMonitor(const QString &file)
    : m_file(file)
{
    // Output goes straight to the file, so the test never has to read parec's output itself.
    m_parec.setStandardOutputFile(file);
    m_parec.start(QStringLiteral("parec"),
                  {QStringLiteral("-d"), TestPeers::value(QStringLiteral("PULSE_SINK")) + QStringLiteral(".monitor"),
                   QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                   QStringLiteral("--rate=%1").arg(Rate), QStringLiteral("--latency-msec=20")});
}

SinkMonitor::~SinkMonitor()
{
    stop();
}

bool SinkMonitor::waitUntilRecording()
{
    if (!m_parec.waitForStarted())
        return false;
    QElapsedTimer clock;
    clock.start();
    // Rate / 10 is 4410 samples, 100 ms of audio. The loop polls for up to 10 s and keeps the
    // event loop running meanwhile.
    while (samples() < Rate / 10 && clock.elapsed() < 10000)
        QTest::qWait(20);
    return samples() >= Rate / 10;
}

void SinkMonitor::stop()
{
    if (m_parec.state() == QProcess::NotRunning)
        return;
    m_parec.terminate();
    m_parec.waitForFinished(3000);
}

qint64 SinkMonitor::samples() const
{
    // Each sample is two bytes, and the integer division drops a half-written trailing sample.
    return QFileInfo(m_file).size() / 2;
}

QByteArray SinkMonitor::recorded() const
{
    QFile file(m_file);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

SinkMonitor::Level SinkMonitor::level(qint64 begin, qint64 end) const
{
    const QByteArray bytes = recorded();
    const auto *data = reinterpret_cast<const qint16 *>(bytes.constData());
    end = std::min<qint64>(end, bytes.size() / 2);
    Level result;
    int crossings = 0;
    // Starting at no less than 1 lets each sample compare its sign with the one before it, and any
    // change of sign counts as one crossing.
    for (qint64 i = std::max<qint64>(begin, 1); i < end; ++i) {
        result.peak = std::max(result.peak, std::abs(data[i] / 32768.0));
        crossings += (data[i - 1] < 0) != (data[i] < 0);
    }
    const qint64 length = end - begin;
    // Scaled to 100 ms. For example, half a second (22050 samples) with 440 crossings gives 440 *
    // 4410 / 22050 = 88.
    result.crossingsPer100ms = length > 0 ? int(crossings * (Rate / 10) / length) : 0;
    return result;
}

QList<double> SinkMonitor::peaks() const
{
    const QByteArray bytes = recorded();
    const auto *data = reinterpret_cast<const qint16 *>(bytes.constData());
    const qsizetype count = bytes.size() / 2;
    const qsizetype window = Rate / 10;
    QList<double> result;
    // Only whole 100 ms windows count, so a trailing partial window is left out, and a file under
    // 4410 samples gives an empty list.
    for (qsizetype start = 0; start + window <= count; start += window) {
        double peak = 0;
        for (qsizetype i = start; i < start + window; ++i)
            peak = std::max(peak, std::abs(data[i] / 32768.0));
        result.append(peak);
    }
    return result;
}

// The start-up greeting at the window's first show, heard at the monitor of
// the test run's PulseAudio null sink: the chime with the greeting setting on,
// silence with it off.

#include "support/RecordingPrompter.h"
#include "support/TestPeers.h"
#include "app/AppSession.h"
#include "app/MainWindow.h"
#include "settings/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace kes;

namespace {

constexpr int MonitorRate = 44100;

// Records the sink's monitor as 16-bit mono samples into a file.
class MonitorRecording {
public:
    explicit MonitorRecording(const QString &file)
        : m_file(file)
    {
        m_parec.setStandardOutputFile(file);
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("-d"), TestPeers::value(QStringLiteral("PULSE_SINK")) + QStringLiteral(".monitor"),
                       QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                       QStringLiteral("--rate=%1").arg(MonitorRate), QStringLiteral("--latency-msec=20")});
    }
    ~MonitorRecording() { stop(); }

    // parec takes a while to deliver: true once silence is being recorded.
    bool waitUntilRecording()
    {
        if (!m_parec.waitForStarted())
            return false;
        QElapsedTimer clock;
        clock.start();
        while (QFileInfo(m_file).size() < MonitorRate / 5 && clock.elapsed() < 10000)
            QTest::qWait(20);
        return QFileInfo(m_file).size() >= MonitorRate / 5;
    }

    void stop()
    {
        if (m_parec.state() == QProcess::NotRunning)
            return;
        m_parec.terminate();
        m_parec.waitForFinished(3000);
    }

    // Peak level (0..1) of every 100 ms of the recording.
    QList<double> peaks() const
    {
        QFile file(m_file);
        QList<double> result;
        if (!file.open(QIODevice::ReadOnly))
            return result;
        const QByteArray bytes = file.readAll();
        const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
        const qsizetype count = bytes.size() / 2;
        const qsizetype window = MonitorRate / 10;
        for (qsizetype start = 0; start + window <= count; start += window) {
            double peak = 0;
            for (qsizetype i = start; i < start + window; ++i)
                peak = std::max(peak, std::abs(samples[i] / 32768.0));
            result.append(peak);
        }
        return result;
    }

private:
    QString m_file;
    QProcess m_parec;
};

Station station(const QString &name)
{
    Station s;
    s.setText(Field::Name, name);
    s.setText(Field::Country, QStringLiteral("中国"));
    s.setText(Field::Category, QStringLiteral("新闻"));
    s.setText(Field::Address, QStringLiteral("http://127.0.0.1:1/none.mp3"));
    s.setText(Field::StationKind, QStringLiteral("普通电台"));
    return s;
}

} // namespace

class TestGreeting : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void init()
    {
        qputenv("KESTRUNE_DATA_DIR", (m_dir.path() + "/data").toLocal8Bit());
        qputenv("PULSE_SERVER", TestPeers::value(QStringLiteral("PULSE_SERVER")).toLocal8Bit());
        QDir().mkpath(m_dir.path() + "/data/Kes");
        StationTable table;
        table.setRows({station(QStringLiteral("测试电台"))});
        QVERIFY(table.saveAs(m_dir.path() + "/data/rd.cds"));
    }
    void cleanup()
    {
        QDir(m_dir.path() + "/data").removeRecursively();
    }

    void firstShowGreetsWhenTheSettingIsOn_data()
    {
        QTest::addColumn<bool>("cici");
        QTest::addRow("on") << true;
        QTest::addRow("off") << false;
    }
    void firstShowGreetsWhenTheSettingIsOn()
    {
        QFETCH(bool, cici);
        {
            Settings settings;
            settings.setValue(SettingKey::Cici, cici);
            QVERIFY2(settings.save(), qPrintable(settings.errorString()));
        }
        RecordingPrompter prompter;
        AppSession session;
        session.create();
        MainWindow window(session);

        MonitorRecording monitor(m_dir.filePath(QStringLiteral("monitor.raw")));
        QVERIFY(monitor.waitUntilRecording());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(session.greeting().stream() != 0, cici);
        // The greeting ends and frees itself; a second show does not repeat it.
        QTest::qWait(1500);
        QTRY_COMPARE_WITH_TIMEOUT(session.greeting().stream(), 0u, 5000);
        QTest::qWait(1000); // what the server still delivers
        monitor.stop();
        window.hide();
        window.show();
        QCOMPARE(session.greeting().stream(), 0u);

        const QList<double> peaks = monitor.peaks();
        QVERIFY2(peaks.size() >= 20, qPrintable(QString::number(peaks.size())));
        const auto loudest = *std::max_element(peaks.begin(), peaks.end());
        const auto audible = std::count_if(peaks.begin(), peaks.end(), [](double p) { return p > 0.01; });
        if (cici) {
            QVERIFY2(loudest > 0.2, qPrintable(QString::number(loudest)));
            // About a second of chime, not a click.
            QVERIFY2(audible >= 6 && audible <= 14, qPrintable(QString::number(audible)));
        } else {
            QVERIFY2(loudest < 0.001, qPrintable(QString::number(loudest)));
        }
    }
};

QTEST_MAIN(TestGreeting)
#include "TestGreeting.moc"

// The start-up greeting at the window's first show, heard at the monitor of
// the test run's PulseAudio null sink: the chime with the greeting setting on,
// silence with it off.

#include "app/AppSession.h"
#include "app/MainWindow.h"
#include "settings/Settings.h"
#include "support/SinkMonitor.h"
#include "support/TestPeers.h"
#include "support/WindowFixture.h"

#include <QTest>

#include <algorithm>

using namespace kes;

class TestGreeting : public QObject {
    Q_OBJECT

    WindowFixture m_app;

private Q_SLOTS:
    void init()
    {
        m_app.prepare(true);
        QVERIFY(m_app.writeStations(
            {WindowFixture::audioStation(QStringLiteral("测试电台"), QStringLiteral("http://127.0.0.1:1/none.mp3"))}));
    }
    void cleanup() { m_app.reset(); }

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
            settings.setValue(SettingKey::GreetingSound, cici);
            QVERIFY2(settings.save(), qPrintable(settings.errorString()));
        }
        SinkMonitor monitor(m_app.dir.filePath(QStringLiteral("monitor.raw")));
        QVERIFY(monitor.waitUntilRecording());
        QVERIFY(m_app.open());
        AppSession &session = *m_app.session;
        QCOMPARE(session.greeting().stream() != 0, cici);
        // The greeting ends and frees itself; a second show does not repeat it.
        QTest::qWait(1500);
        QTRY_COMPARE_WITH_TIMEOUT(session.greeting().stream(), 0u, 5000);
        QTest::qWait(1000); // what the server still delivers
        monitor.stop();
        m_app.window->hide();
        m_app.window->show();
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

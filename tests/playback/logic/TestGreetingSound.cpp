// The start-up greeting on the real engine and the test run's PulseAudio: it
// plays the shipped chime beside a station and frees itself at its end; the
// "no sound" device, a missing file and the setting switched off play nothing.
#include "playback/GreetingSound.h"
#include "playback/engine/Engine.h"
#include "settings/Settings.h"
#include "support/TestPeers.h"

#include <QFileInfo>
#include <QTest>

using namespace kes;
using namespace kes::engine;

class TestGreetingSound : public QObject {
    Q_OBJECT

    std::unique_ptr<Engine> m_engine;

    // The chime comes from the seed directory fixed at build time, the same file that
    // defaultFile() must resolve to in settingsChooseWhetherAndWhere.
    static QString seedGreeting() { return QStringLiteral(KES_TEST_SEED_DIR "/greeting.wav"); }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any Engine exists, so every engine that init() creates connects to the test
        // run's PulseAudio.
        qputenv("PULSE_SERVER", TestPeers::value(QStringLiteral("PULSE_SERVER")).toLocal8Bit());
        QVERIFY(QFileInfo::exists(seedGreeting()));
    }
    void init()
    {
        // Each test function gets a fresh engine, and cleanup() destroys it, so streams and a
        // device chosen in one test cannot reach the next.
        m_engine = std::make_unique<Engine>();
        QVERIFY(m_engine->init(DeviceDefault));
    }
    void cleanup() { m_engine.reset(); }

    void playsBesideAStationAndFreesItselfAtTheEnd()
    {
        // A station plays on the same engine.
        const std::string station
            = QString(TestPeers::stateDir() + QStringLiteral("/www/engine/long.mp3")).toStdString();
        const Handle stationStream = m_engine->openFile(station, 0);
        QVERIFY2(stationStream, qPrintable(QString::number(Engine::lastError())));
        QVERIFY(m_engine->play(stationStream));

        // The greeting shares the station's engine, so its stream must be a second handle beside
        // the station's, not a replacement for it.
        GreetingSound greeting(*m_engine);
        QVERIFY(greeting.play(seedGreeting(), DeviceDefault));
        const Handle stream = greeting.stream();
        QVERIFY(stream != 0 && stream != stationStream);
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->isActive(stream), int(ActivePlaying), 1000);
        const auto info = m_engine->channelInfo(stream);
        QVERIFY(info);
        // The chime has to be read as WAV PCM.
        QCOMPARE(info->ctype, uint(CtypeWavPcm));

        // About a second of chime, then the engine frees it.
        QTRY_COMPARE_WITH_TIMEOUT(greeting.stream(), Handle(0), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_engine->channelInfo(stream), 2000);
        QCOMPARE(Engine::lastError(), int(ErrorHandle));
        QCOMPARE(m_engine->isActive(stationStream), int(ActivePlaying));
    }

    // Leaving the inner scope destroys the GreetingSound, and its stream must leave the engine at
    // once, long before the chime would have ended.
    void endsWithItsOwner()
    {
        Handle stream = 0;
        {
            GreetingSound greeting(*m_engine);
            QVERIFY(greeting.play(seedGreeting(), DeviceDefault));
            stream = greeting.stream();
            QVERIFY(m_engine->channelInfo(stream));
        }
        QVERIFY(!m_engine->channelInfo(stream));
    }

    void playsNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("device");
        QTest::addRow("no sound device") << seedGreeting() << int(DeviceNoSound);
        QTest::addRow("missing file") << QStringLiteral("/nonexistent/greeting.wav") << int(DeviceDefault);
        // Device 9 is expected to name no output on the test server, so play() must fail and leave
        // no stream behind.
        QTest::addRow("no such device") << seedGreeting() << 9;
    }
    void playsNothing()
    {
        QFETCH(QString, file);
        QFETCH(int, device);
        GreetingSound greeting(*m_engine);
        QVERIFY(!greeting.play(file, device));
        QCOMPARE(greeting.stream(), Handle(0));
    }

    // cici is stored under GreetingSound, automatic under AutoOutputDevice and dev under
    // OutputDevice; the rows expect automatic to give DeviceDefault, OutputDevice 1 to give engine
    // device 2, and -1 with automatic off to give DeviceNoSound, which plays nothing.
    void settingsChooseWhetherAndWhere_data()
    {
        QTest::addColumn<bool>("cici");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("dev");
        QTest::addColumn<int>("device");
        QTest::addColumn<bool>("plays");
        QTest::addRow("on, default output") << true << true << -1 << int(DeviceDefault) << true;
        QTest::addRow("on, second sink") << true << false << 1 << 2 << true;
        QTest::addRow("on, no sound chosen") << true << false << -1 << int(DeviceNoSound) << false;
        QTest::addRow("off") << false << true << -1 << int(DeviceDefault) << false;
    }
    void settingsChooseWhetherAndWhere()
    {
        QFETCH(bool, cici);
        QFETCH(bool, automatic);
        QFETCH(int, dev);
        QFETCH(int, device);
        QFETCH(bool, plays);
        Settings settings;
        settings.setValue(SettingKey::GreetingSound, cici);
        settings.setValue(SettingKey::AutoOutputDevice, automatic);
        settings.setValue(SettingKey::OutputDevice, dev);
        QCOMPARE(GreetingSound::deviceFor(settings), device);

        // The shipped file is found beside the seed files of this build.
        QCOMPARE(QFileInfo(GreetingSound::defaultFile()).canonicalFilePath(),
                 QFileInfo(seedGreeting()).canonicalFilePath());
        GreetingSound greeting(*m_engine);
        QCOMPARE(greeting.greet(settings), plays);
        QCOMPARE(greeting.stream() != 0, plays);
        // When the greeting plays, the engine must have switched to the device that deviceFor
        // chose.
        if (plays)
            QCOMPARE(m_engine->currentDevice(), device);
    }
};

QTEST_GUILESS_MAIN(TestGreetingSound)
#include "TestGreetingSound.moc"

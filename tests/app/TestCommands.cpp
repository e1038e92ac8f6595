// The playback commands as the program's core runs them, with no window:
// play by name whatever filter the view had, the recording question when
// another station starts, the desktop media controls, rows that do not play
// here, and the controls after a station fails to open.

#include "app/AppSession.h"
#include "app/MediaControlsBinding.h"
#include "platform/NetworkState.h"
#include "playback/PlaybackCommands.h"
#include "settings/Settings.h"
#include "support/MediaProbe.h"
#include "support/TestPeers.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace kes;

class TestCommands : public QObject {
    Q_OBJECT

    WindowFixture m_app; // its folder, prompter and session; no window is shown
    QString m_records;

    PlaybackCommands &commands() { return m_app.session->commands(); }
    Player &player() { return m_app.session->player(); }
    QString playing() { return m_app.session->playback().lastStationName(); }
    bool waitForSound()
    {
        return QTest::qWaitFor([this] { return player().isPlaying(); }, 15000);
    }

    static double mp3Seconds(const QString &file)
    {
        const MediaProbe probe = MediaProbe::of(file);
        return probe.format == QStringLiteral("mp3") ? probe.seconds : 0;
    }

private Q_SLOTS:
    void init()
    {
        m_app.prepare(true);
        const QString icecast = QStringLiteral("http://127.0.0.1:%1").arg(TestPeers::value("ICECAST_PORT"));
        Station tv = WindowFixture::audioStation("电视台一", icecast + "/tone.mp3");
        tv.setText(Field::VideoKind, QStringLiteral("电视台"));
        tv.setText(Field::StationKind, QStringLiteral("电视台"));
        QVERIFY(
            m_app.writeStations({WindowFixture::audioStation("测试电台", icecast + "/tone.mp3"),
                                 WindowFixture::audioStation("AAC电台", icecast + "/tone.aac"),
                                 WindowFixture::audioStation("坏电台", TestPeers::httpBase() + "/missing.mp3"), tv}));
        m_records = m_app.dataPath("records");
        QVERIFY(QDir().mkpath(m_records));
        Settings settings;
        settings.setValue(SettingKey::GreetingSound, false);
        settings.setValue(SettingKey::RecordingFolder, m_records);
        QVERIFY(settings.save());
        NetworkState::force(NetworkState::Forced::Online);
        m_app.session = std::make_unique<AppSession>();
        m_app.session->create();
        m_app.session->loadSettingsForShow();
    }
    void cleanup()
    {
        m_app.reset();
        QProcess::execute("umount", {"-q", m_records}); // a tmpfs a test mounted there
        NetworkState::force(NetworkState::Forced::No);
    }

    // A search or the blind box leaves a filter on the view; playing by name
    // (presets, dropped files) still finds the station among all rows.
    void playByNameIgnoresTheViewsFilter()
    {
        StationTable &stations = m_app.session->stations();
        QVERIFY(stations.setFilter("电台名称='坏电台'"));
        stations.setFiltered(true);
        QSignalSpy allStations(&commands(), &PlaybackCommands::allStationsRequested);
        commands().playByName("测试电台");
        QCOMPARE(allStations.size(), 1);
        QCOMPARE(stations.count(), stations.rowCount());
        QCOMPARE(stations.text(Field::Name), QString("测试电台"));
        QVERIFY(waitForSound());
        // A preset does the same from the slots stored in channel.dat.
        commands().storePreset(0); // the current row: 测试电台
        QVERIFY(stations.setFilter("电台名称='AAC电台'"));
        commands().playPreset(0);
        QVERIFY(waitForSound());
        QCOMPARE(playing(), QString("测试电台"));
    }

    // The desktop media controls act through the same commands, windowless:
    // Next plays the following row, Stop silences it, record starts a file.
    void mediaControlsDriveTheCore()
    {
        MediaControlsBinding binding(commands(), {});
        commands().playByName("测试电台");
        QVERIFY(waitForSound());
        binding.controls().record();
        QTRY_VERIFY(commands().isRecording());
        // Half a second of sound at 128 kbit/s has reached the file.
        const QString file = commands().recorder().currentFile();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 8000, 10000);
        binding.controls().record();
        QTRY_VERIFY(!commands().isRecording());
        QVERIFY(mp3Seconds(file) > 0.3);

        binding.controls().next();
        QTRY_COMPARE(playing(), QString("AAC电台"));
        QVERIFY(waitForSound());
        QTRY_VERIFY(binding.controls().isPlaying());
        binding.controls().pause();
        QTRY_VERIFY(!binding.controls().isPlaying());
        QVERIFY(!player().isPlaying());
        QVERIFY(!commands().isPlaying());
    }

    // Starting another station while recording asks first: Cancel keeps the
    // station and the recording, OK stops both and leaves a whole MP3 file.
    void anotherStationWhileRecordingAsks()
    {
        commands().playByName("测试电台");
        QVERIFY(waitForSound());
        commands().record();
        QVERIFY(commands().isRecording());
        const QString file = commands().recorder().currentFile();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 16000, 10000);

        m_app.prompter->answers.enqueue(Prompter::Answer::Cancel);
        commands().playByName("AAC电台");
        QCOMPARE(m_app.prompter->texts().last(), QString("检测到当前正在录音，是否强制停止？"));
        QVERIFY(commands().isRecording());
        QVERIFY(player().isPlaying());
        QCOMPARE(playing(), QString("测试电台"));

        m_app.prompter->answers.enqueue(Prompter::Answer::Ok);
        commands().next();
        QVERIFY(!commands().isRecording());
        QVERIFY(!commands().isPlaying());
        QTRY_VERIFY(!player().isPlaying());
        QCOMPARE(commands().recorder().indicators().itemText, QString("录制当前电台"));
        QVERIFY(mp3Seconds(file) > 0.5);
    }

    // A recording folder that fills up: the user is told, and the controls
    // return to idle instead of pretending to record.
    void aRecordingThatCannotBeWrittenIsReported()
    {
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", m_records}) != 0)
            QSKIP("mounting a small file system needs root");
        QSignalSpy changed(&commands(), &PlaybackCommands::recorderChanged);
        commands().playByName("测试电台");
        QVERIFY(waitForSound());
        commands().record();
        QVERIFY(commands().isRecording());
        QTRY_VERIFY_WITH_TIMEOUT(!commands().isRecording(), 20000);
        QVERIFY(m_app.prompter->texts().last().startsWith("录音失败"));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(commands().recorder().indicators().itemText, QString("录制当前电台"));
        QVERIFY(player().isPlaying()); // the station plays on
    }

    // A TV row (no TV player yet) or a failed open stops what plays, and the
    // controls say so: not playing, not muted, not recording.
    void rowsThatDoNotPlayAndFailuresResetEverything()
    {
        StationTable &stations = m_app.session->stations();
        commands().playByName("测试电台");
        QVERIFY(waitForSound());
        commands().toggleMute();
        QVERIFY(stations.locate("电视台一"));
        commands().playSelected();
        QVERIFY(!commands().isPlaying());
        QVERIFY(!commands().isMuted());
        QTRY_VERIFY(!player().isPlaying());

        commands().playByName("测试电台");
        QVERIFY(waitForSound());
        commands().toggleMute();
        commands().playByName("坏电台");
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_app.prompter->texts().isEmpty() && m_app.prompter->texts().last().startsWith("播放失败"), 15000);
        QVERIFY(!commands().isPlaying());
        QVERIFY(!commands().isMuted());
        QVERIFY(!player().isPlaying());
    }
};

QTEST_MAIN(TestCommands)
#include "TestCommands.moc"

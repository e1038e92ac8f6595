// The player against the real engine and local peers: the static HTTP server
// (files, HLS), icecast (station name and titles), the misbehaving ICY station
// (a station that answers late, a socket that never answers) and PulseAudio.
// Output goes to the engine's no-sound device, which plays at real-time pace,
// unless a test listens at the null sink.
#include "playback/Player.h"
#include "playback/engine/Engine.h"
#include "support/MediaProbe.h"
#include "support/SinkMonitor.h"
#include "support/TestPeers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace kes;

namespace {
QString http(const QString &path)
{
    return TestPeers::httpBase() + QStringLiteral("/engine/") + path;
}

QString icy(const QString &path)
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(TestPeers::value("ICY_PORT"), path);
}

// Accepts the connection and never answers.
QString silent()
{
    return QStringLiteral("http://127.0.0.1:%1/stream").arg(TestPeers::value("SILENT_PORT"));
}

Player::Request request(const QString &address, const QString &name = QStringLiteral("测试电台"))
{
    Player::Request r;
    r.stationName = name;
    r.address = address;
    r.autoDevice = false;
    r.deviceIndex = -1; // device 0: no sound
    return r;
}

// Collects what the player reports, on the test's thread.
class Log : public QObject {
public:
    explicit Log(Player &player)
    {
        connect(&player, &Player::status, this, [this](const PlayerStatus &s) { statuses.append(s); });
        connect(&player, &Player::currentTitleChanged, this, [this](const QString &t) { titles.append(t); });
        connect(&player, &Player::recordingFailed, this, [this](int error) { recordingErrors.append(error); });
    }
    QList<PlayerStatus> statuses;
    QStringList titles;
    QList<int> recordingErrors;

    QList<int> codes() const
    {
        QList<int> list;
        for (const auto &s : statuses)
            list.append(s.code);
        return list;
    }
    std::optional<PlayerStatus> first(int code) const
    {
        for (const auto &s : statuses)
            if (s.code == code)
                return s;
        return std::nullopt;
    }
    std::optional<PlayerStatus> last(int code) const
    {
        for (auto it = statuses.crbegin(); it != statuses.crend(); ++it)
            if (it->code == code)
                return *it;
        return std::nullopt;
    }
};

// How many requests the local ICY station has had for a path ("silent": the
// connections to the silent socket).
int stationHits(const QString &path)
{
    QProcess curl;
    curl.start("curl", {"-fsS", QStringLiteral("http://127.0.0.1:%1/hits?%2").arg(TestPeers::value("ICY_PORT"), path)});
    if (!curl.waitForFinished(10000) || curl.exitCode() != 0)
        return -1;
    return curl.readAllStandardOutput().toInt();
}

void setIcecastTitle(const QString &title)
{
    const QString url = QStringLiteral("http://127.0.0.1:%1/admin/metadata?mount=/tone.mp3&mode=updinfo&song=%2")
                            .arg(TestPeers::value("ICECAST_PORT"), QString::fromLatin1(QUrl::toPercentEncoding(title)));
    QProcess curl;
    curl.start("curl", {"-fsS", "-u", "admin:" + TestPeers::value("ICECAST_ADMIN_PASSWORD"), url});
    QVERIFY(curl.waitForFinished(10000));
    QCOMPARE(curl.exitCode(), 0);
}

} // namespace

class TestPlayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("PULSE_SERVER", TestPeers::value("PULSE_SERVER").toUtf8()); }

    void localFilePlaysWithoutProbeSuccess()
    {
        Engine engine;
        Player player(engine);
        QVERIFY(player.setUpAudio());
        Log log(player);
        player.setVolume(0.5f);
        player.play(request(TestPeers::value("HTTP_ROOT") + "/engine/long.mp3", "long.mp3"));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(log.titles, (QStringList{"", "long.mp3"}), 5000);
        QCOMPARE(log.codes().first(), int(PlayerStatus::Connecting));
        QCOMPARE(player.lastStationName(), QStringLiteral("long.mp3"));
        QCOMPARE(player.snapshot().volume, 0.5f);
        player.setVolume(0.25f);
        QCOMPARE(player.snapshot().volume, 0.25f);
        std::array<float, 512> bins{};
        QTRY_VERIFY_WITH_TIMEOUT(player.spectrum(bins) && *std::max_element(bins.begin(), bins.end()) > 0.01f, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(player.snapshot().seconds > 0.5, 5000);
        QVERIFY(!player.isBusy());
        QCOMPARE(player.openStreamCount(), std::size_t(1));
        player.stopStream();
        QVERIFY(!player.isPlaying());
        const auto stopped = player.snapshot();
        QVERIFY(stopped.hasStream);
        QCOMPARE(stopped.state, StreamState::Stopped);
        QVERIFY(!player.spectrum(bins));
        QCOMPARE(player.openStreamCount(), std::size_t(0));
    }

    // Without a sound server the output device cannot be set up.
    void setUpReportsAMissingSoundServer()
    {
        const QByteArray server = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
        Engine engine;
        Player player(engine);
        const bool ready = player.setUpAudio();
        qputenv("PULSE_SERVER", server);
        QVERIFY(!ready);
    }

    void urlBuffersThenPlays()
    {
        Engine engine;
        Player player(engine);
        Log log(player);
        player.play(request(http("long.mp3")));
        QVERIFY(player.isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(log.titles.size(), 2, 5000);
        QVERIFY(!player.isBusy());
        QVERIFY(player.lastProbeResult() != QStringLiteral("0"));
        const auto buffering = log.first(PlayerStatus::Buffering);
        QVERIFY(buffering);
        QVERIFY(buffering->value >= 0 && buffering->value <= 100);
        QVERIFY(!log.first(PlayerStatus::OpenFailed));
    }

    void hlsSkipsTheProbe()
    {
        Engine engine;
        Player player(engine);
        Log log(player);
        player.play(request(http("long.mp3")));
        QTRY_COMPARE_WITH_TIMEOUT(log.titles.size(), 2, 15000); // the first request is done
        const QString probe = player.lastProbeResult();
        player.play(request(http("hls/audio.m3u8"), "HLS"));
        QTRY_COMPARE_WITH_TIMEOUT(log.titles.size(), 4, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        QCOMPARE(player.lastProbeResult(), probe);
        QCOMPARE(log.titles.last(), QStringLiteral("HLS"));
        QCOMPARE(player.openStreamCount(), std::size_t(1));
    }

    void failureReportsTheEngineError()
    {
        Engine engine;
        Player player(engine);
        Log log(player);
        player.play(request(http("missing.mp3"), "Gone"));
        QTRY_COMPARE_WITH_TIMEOUT(log.titles, (QStringList{"", "Gone"}), 15000);
        const auto failed = log.first(PlayerStatus::OpenFailed);
        QVERIFY(failed);
        QCOMPARE(failed->value, qint64(2)); // the file could not be opened
        QCOMPARE(*failed->hint(), QStringLiteral("暂无播放电台"));
        QCOMPARE(player.current(), 0u);
        QVERIFY(!player.snapshot().hasStream);
        QCOMPARE(player.lastProbeResult(), QStringLiteral("0"));
    }

    // A dead address costs one connection and one time-out: the failed
    // probe's error is the request's error.
    void deadAddressIsTriedOnce_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<int>("error");
        QTest::addRow("never answers") << silent() << "silent" << 40;
        QTest::addRow("not found") << icy("missing.mp3") << "/missing.mp3" << 2;
    }

    void deadAddressIsTriedOnce()
    {
        QFETCH(QString, address);
        QFETCH(QString, counter);
        QFETCH(int, error);
        const int before = stationHits(counter);
        QVERIFY(before >= 0);
        Engine engine;
        Player player(engine);
        Log log(player);
        Player::Request dead = request(address, "Dead");
        dead.timeoutMs = 1500;
        player.play(dead);
        QTRY_COMPARE_WITH_TIMEOUT(log.titles, (QStringList{"", "Dead"}), 10000);
        QCOMPARE(log.first(PlayerStatus::OpenFailed)->value, qint64(error));
        QCOMPARE(stationHits(counter), before + 1);
    }

    // The format probe's connection becomes the stream: the station is asked
    // once, and its GBK name reads correctly.
    void aStationIsConnectedOnce()
    {
        const int before = stationHits("/gbk.mp3");
        QVERIFY(before >= 0);
        Engine engine;
        Player player(engine);
        Log log(player);
        player.play(request(icy("gbk.mp3")));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        QCOMPARE(stationHits("/gbk.mp3"), before + 1);
        QCOMPARE(player.lastProbeResult(), QString::number(player.current()));
        QTRY_VERIFY_WITH_TIMEOUT(log.first(PlayerStatus::StationName).has_value(), 5000);
        QCOMPARE(*log.first(PlayerStatus::StationName)->hint(), QStringLiteral("中文电台"));
    }

    void icecastNameAndTitles()
    {
        Engine engine;
        Player player(engine);
        Log log(player);
        player.play(request(QStringLiteral("http://127.0.0.1:%1/tone.mp3").arg(TestPeers::value("ICECAST_PORT"))));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(log.first(PlayerStatus::StationName).has_value(), 5000);
        QCOMPARE(*log.first(PlayerStatus::StationName)->hint(), QStringLiteral("测试电台"));
        setIcecastTitle(QStringLiteral("周杰伦 - 晴天; Live 'acoustic'"));
        QTRY_VERIFY_WITH_TIMEOUT(!log.statuses.isEmpty() && log.statuses.last().code == PlayerStatus::Title
                                     && log.statuses.last().title() == QStringLiteral("周杰伦 - 晴天; Live 'acoustic'"),
                                 15000);
    }

    // Stopped while the station has not answered yet: the station answers a
    // little later, and still nothing plays, nothing is left open and
    // nothing more is reported. The null sink stays silent.
    void stopWhileConnectingStaysSilent()
    {
        QTemporaryDir dir;
        SinkMonitor monitor(dir.filePath("sink.raw"));
        QVERIFY(monitor.waitUntilRecording());
        Engine engine;
        Player player(engine);
        Log log(player);
        Player::Request slow = request(icy("slow.mp3"), "Slow");
        slow.deviceIndex = 0; // the null sink
        player.play(slow);
        QTRY_VERIFY_WITH_TIMEOUT(log.first(PlayerStatus::Connecting).has_value(), 5000);
        QTest::qWait(500);
        player.stopStream();
        QVERIFY(!player.isBusy());
        const qsizetype reported = log.statuses.size();
        const qint64 stoppedAt = monitor.samples();
        QTest::qWait(6000); // the station answered after 3 s
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.openStreamCount(), std::size_t(0));
        QCOMPARE(log.statuses.size(), reported);
        QCOMPARE(log.titles, QStringList{""});
        const double peak = monitor.level(stoppedAt, monitor.samples()).peak;
        QVERIFY2(peak < 0.01, qPrintable(QString::number(peak)));
    }

    // The first station never answers; the second is asked for at once. The
    // first one's open is abandoned: what plays is the second one, under the
    // player's control, and the first never reports a failure.
    void switchAwayFromASilentStation()
    {
        const int silentBefore = stationHits("silent");
        Engine engine;
        Player player(engine);
        Log log(player);
        Player::Request dead = request(silent(), "A");
        dead.timeoutMs = 1500;
        player.play(dead);
        QTest::qWait(200); // A is connecting
        player.play(request(icy("gbk.mp3"), "B"));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
        QTest::qWait(3500); // past A's time-outs
        QVERIFY(player.isPlaying());
        QCOMPARE(player.openStreamCount(), std::size_t(1));
        QVERIFY(!log.first(PlayerStatus::OpenFailed));
        QCOMPARE(log.titles.last(), QStringLiteral("B"));
        QCOMPARE(stationHits("silent"), silentBefore + 1);
        player.setVolume(0.25f);
        QCOMPARE(player.snapshot().volume, 0.25f);
        QCOMPARE(*engine.attribute(player.current(), engine::AttribVol), 0.25f);
        QTemporaryDir dir;
        QVERIFY(player.startRecording(dir.filePath("B.mp3")));
        QVERIFY(engine.isEncoding(player.current()));
        player.stopRecording();
        QVERIFY(!engine.isEncoding(player.current()));
        player.stopStream();
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.openStreamCount(), std::size_t(0));
    }

    // A → B → C in quick succession, A silent and B slow to answer: C plays,
    // and what is reported last names C, also after A and B would have
    // answered.
    void theLastOfQuickRequestsPlays()
    {
        Engine engine;
        Player player(engine);
        Log log(player);
        Player::Request a = request(silent(), "A");
        a.timeoutMs = 1500;
        player.play(a);
        player.play(request(icy("slow.mp3"), "B"));
        const quint64 last = player.play(request(icy("gbk.mp3"), "C"));
        QVERIFY(last > 0);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && !player.isBusy(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(log.titles.last(), QStringLiteral("C"), 5000);
        QTest::qWait(4000); // B answers after 3 s, A times out after 1.5 s
        QVERIFY(player.isPlaying());
        QCOMPARE(player.openStreamCount(), std::size_t(1));
        QCOMPARE(log.titles.last(), QStringLiteral("C"));
        QCOMPARE(player.lastStationName(), QStringLiteral("C"));
        QVERIFY(!log.first(PlayerStatus::OpenFailed));
        QCOMPARE(*log.last(PlayerStatus::StationName)->hint(), QStringLiteral("中文电台"));
        for (const PlayerStatus &s : log.statuses)
            QVERIFY(s.code != PlayerStatus::StationName || *s.hint() == QStringLiteral("中文电台"));
    }

    // Volume and speed changed while a station connects are what it starts
    // with; the next station starts at its own rate with the volume kept.
    void soundChangedWhileConnectingHolds()
    {
        Engine engine;
        Player player(engine);
        player.setVolume(0.5f);
        player.play(request(icy("slow.mp3"), "Slow"));
        QTest::qWait(500);
        QVERIFY(player.isBusy());
        player.setVolume(0.0f); // muted
        player.setFrequency(22050);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
        QCOMPARE(player.snapshot().volume, 0.0f);
        QCOMPARE(*engine.attribute(player.current(), engine::AttribFreq), 22050.0f);
        QTest::qWait(500);
        QCOMPARE(player.snapshot().volume, 0.0f);

        player.play(request(http("long.mp3"), "Next"));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && !player.isBusy(), 10000);
        QCOMPARE(player.snapshot().volume, 0.0f);
        QCOMPARE(*engine.attribute(player.current(), engine::AttribFreq), 44100.0f);
    }

    void recordsWhatPlays()
    {
        QTemporaryDir dir;
        Engine engine;
        Player player(engine);
        Log log(player);
        const QString file = dir.filePath("WNYC 93.9 FM - 20240309180507.mp3");
        QVERIFY(!player.startRecording(file)); // nothing plays yet
        player.play(request(http("long.mp3")));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        QVERIFY(player.startRecording(file));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 4000, 10000);
        player.stopRecording();
        const qint64 size = QFileInfo(file).size();
        QTest::qWait(500);
        QCOMPARE(QFileInfo(file).size(), size);
        QCOMPARE(MediaProbe::of(file).format, QStringLiteral("mp3"));
        QVERIFY(log.recordingErrors.isEmpty());
    }

    // The recording folder vanished after it was checked: the file cannot be
    // created, and the player says so.
    void recordingIntoAVanishedFolderFails()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("Records"));
        Engine engine;
        Player player(engine);
        Log log(player);
        player.play(request(http("long.mp3")));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        QVERIFY(QDir(dir.filePath("Records")).removeRecursively());
        QVERIFY(!player.startRecording(dir.filePath("Records/x.mp3")));
        QTRY_COMPARE_WITH_TIMEOUT(log.recordingErrors, QList<int>{engine::ErrorCreate}, 2000);
    }

    // A full disk ends the recording, and the player says so.
    void recordingOntoAFullDiskFails()
    {
        QTemporaryDir dir;
        const QString mountPoint = dir.filePath("tiny");
        QVERIFY(QDir().mkpath(mountPoint));
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint}) != 0)
            QSKIP("a small file system cannot be mounted here");
        auto unmount = qScopeGuard([&] { QProcess::execute("umount", {mountPoint}); });
        Engine engine;
        Player player(engine);
        Log log(player);
        player.play(request(http("long.mp3")));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        const QString file = mountPoint + "/full.mp3";
        QVERIFY(player.startRecording(file));
        QTRY_COMPARE_WITH_TIMEOUT(log.recordingErrors, QList<int>{engine::ErrorWrite}, 15000);
        QVERIFY(!engine.isEncoding(player.current()));
        player.stopRecording();
        player.stopStream();
    }

    // The recorded station is left for another one: its file ends there as a
    // complete MP3, and stopping the recording later leaves the new station
    // alone.
    void switchingStationsEndsTheRecordingCleanly()
    {
        QTemporaryDir dir;
        Engine engine;
        Player player(engine);
        Log log(player);
        player.play(request(icy("gbk.mp3"), "A"));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        const QString file = dir.filePath("A - 20240309180507.mp3");
        QVERIFY(player.startRecording(file));
        QTest::qWait(2000);
        player.play(request(http("long.mp3"), "B"));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && !player.isBusy(), 15000);
        const auto [format, seconds] = MediaProbe::of(file);
        QCOMPARE(format, QStringLiteral("mp3"));
        QVERIFY2(seconds > 1.5 && seconds < 3.5, qPrintable(QString::number(seconds)));
        QVERIFY(player.startRecording(dir.filePath("B.mp3")));
        player.stopRecording();
        QVERIFY(!engine.isEncoding(player.current()));
        player.stopRecording(); // nothing records: nothing happens
        QVERIFY(player.isPlaying());
        QVERIFY(log.recordingErrors.isEmpty());
    }

    void closingWhileAServerNeverAnswers()
    {
        // The program can end while a request still waits for a server: the
        // player aborts the open and ends its thread instead of hanging.
        Engine engine;
        auto player = std::make_unique<Player>(engine);
        Log log(*player);
        player->play(request(silent()));
        QTRY_VERIFY_WITH_TIMEOUT(log.first(PlayerStatus::Connecting).has_value(), 5000);
        player.reset();
        QCoreApplication::processEvents();
        QVERIFY(!log.first(PlayerStatus::Buffering));
        QCOMPARE(engine.streamCount(), std::size_t(0));
    }

    // Many quick commands while requests run, as a user hammering the keys:
    // nothing breaks, and the last request is the one that plays.
    void quickCommandsWhileRequestsRun()
    {
        Engine engine;
        Player player(engine);
        Log log(player);
        const QStringList addresses
            = {silent(),         icy("slow.mp3"),        icy("gbk.mp3"),
               http("long.mp3"), http("hls/audio.m3u8"), TestPeers::value("HTTP_ROOT") + "/engine/tone.mp3"};
        auto *random = QRandomGenerator::global();
        std::array<float, 512> bins{};
        for (int i = 0; i < 150; ++i) {
            switch (random->bounded(6)) {
            case 0:
            case 1: {
                Player::Request r = request(addresses[random->bounded(addresses.size())], QString::number(i));
                r.timeoutMs = 1000;
                player.play(r);
                break;
            }
            case 2: player.stopStream(random->bounded(2) == 0); break;
            case 3: player.setVolume(float(random->bounded(100)) / 100.0f); break;
            case 4: player.setFrequency(float(22050 + random->bounded(44100))); break;
            case 5:
                player.snapshot();
                player.spectrum(bins);
                if (player.startRecording(QDir::temp().filePath("kes-stress.mp3")))
                    player.stopRecording();
                break;
            }
            QTest::qWait(random->bounded(40));
        }
        player.play(request(http("long.mp3"), "Last"));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && !player.isBusy(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(log.titles.last(), QStringLiteral("Last"), 5000);
        QTest::qWait(1500); // what the abandoned requests would still do
        QCOMPARE(player.openStreamCount(), std::size_t(1));
        QCOMPARE(log.titles.last(), QStringLiteral("Last"));
        QFile::remove(QDir::temp().filePath("kes-stress.mp3"));
    }
};

QTEST_GUILESS_MAIN(TestPlayer)
#include "TestPlayer.moc"

// The player against the real engine and local peers: the static HTTP server
// (files, HLS) and icecast (station name and titles). Output goes to the
// engine's no-sound device, which plays at real-time pace.
#include "playback/Player.h"
#include "playback/engine/Engine.h"
#include "support/TestPeers.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace kes;

namespace {
QString http(const QString &path)
{
    return TestPeers::httpBase() + QStringLiteral("/engine/") + path;
}

Player::Request request(const QString &address, const QString &name = QStringLiteral("测试电台"))
{
    Player::Request r;
    r.stationName = name;
    r.address = address;
    r.autoDevice = false;
    r.deviceIndex = -1; // device 0: no sound
    r.startVolume = 0.5f;
    return r;
}

// Collects what the player reports, on the test's thread.
class Log : public QObject {
public:
    explicit Log(Player &player)
    {
        connect(&player, &Player::status, this, [this](const PlayerStatus &s) { statuses.append(s); }, Qt::QueuedConnection);
        connect(&player, &Player::currentTitleChanged, this, [this](const QString &t) { titles.append(t); }, Qt::QueuedConnection);
    }
    QList<PlayerStatus> statuses;
    QStringList titles;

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
};

// How many requests the local ICY station has had for a path.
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
    void localFilePlaysWithoutProbeSuccess()
    {
        Engine engine;
        Player player(engine);
        player.initaudio();
        Log log(player);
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
        player.stopStream();
        QVERIFY(!player.isPlaying());
        const auto stopped = player.snapshot();
        QVERIFY(stopped.hasStream);
        QCOMPARE(stopped.state, StreamState::Stopped);
        QVERIFY(!player.spectrum(bins));
    }

    void urlBuffersThenPlays()
    {
        Engine engine;
        Player player(engine);
        Log log(player);
        player.play(request(http("long.mp3")));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(log.titles.size(), 2, 5000);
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
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        const QString probe = player.lastProbeResult();
        player.play(request(http("hls/audio.m3u8"), "HLS"));
        QTRY_COMPARE_WITH_TIMEOUT(log.titles.size(), 4, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        QCOMPARE(player.lastProbeResult(), probe);
        QCOMPARE(log.titles.last(), QStringLiteral("HLS"));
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

    // The format probe's connection becomes the stream: the station is asked
    // once, and its GBK name reads correctly.
    void aStationIsConnectedOnce()
    {
        const int before = stationHits("/gbk.mp3");
        QVERIFY(before >= 0);
        Engine engine;
        Player player(engine);
        Log log(player);
        player.play(request(QStringLiteral("http://127.0.0.1:%1/gbk.mp3").arg(TestPeers::value("ICY_PORT"))));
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

    void recordsWhatPlays()
    {
        QTemporaryDir dir;
        Engine engine;
        Player player(engine);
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
        QVERIFY(!player.startRecording(dir.filePath("missing/x.mp3")));
    }

    void closingWhileAServerNeverAnswers()
    {
        // The program can end while a request still waits for a server: the
        // player aborts the open and ends its threads instead of hanging.
        Engine engine;
        auto player = std::make_unique<Player>(engine);
        Log log(*player);
        player->play(request(QStringLiteral("http://127.0.0.1:%1/stream").arg(TestPeers::value("SILENT_PORT"))));
        QTRY_VERIFY_WITH_TIMEOUT(log.first(PlayerStatus::Connecting).has_value(), 5000);
        player.reset();
        QCoreApplication::processEvents();
        QVERIFY(!log.first(PlayerStatus::Buffering));
    }

    void laterRequestOwnsTheStream()
    {
        Engine engine;
        Player player(engine);
        Log log(player);
        player.play(request(http("long.mp3"), "A"));
        player.play(request(http("tone.mp3"), "B"));
        QTRY_COMPARE_WITH_TIMEOUT(log.titles.size(), 4, 20000); // both requests are done
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        QVERIFY(player.current() != 0);
    }
};

QTEST_GUILESS_MAIN(TestPlayer)
#include "TestPlayer.moc"

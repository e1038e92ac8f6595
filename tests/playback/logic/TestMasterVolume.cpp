// The master volume for timed playback against the test run's PulseAudio:
// the sink is put at another level and muted with pactl, and pactl reads back
// what applyPlanLevel made of it. A missing or silent server fails in bounded time.
#include "platform/SystemVolume.h"
#include "playback/MasterVolume.h"
#include "settings/Settings.h"
#include "support/TestPeers.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace kes;

namespace {

// Runs pactl against whatever PULSE_SERVER names and returns its standard output; a failure or a
// run longer than ten seconds ends the whole test process, not just one function.
QString pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        qFatal("pactl %s failed: %s", qPrintable(arguments.join(' ')), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The raw volume of every channel of a sink.
QList<int> channelVolumes(const QString &sink)
{
    const QString text = pactl({QStringLiteral("get-sink-volume"), sink});
    // Captures the raw number in front of each "/ NN%" pair: a channel printed as "front-left:
    // 24248 /  37%" gives 24248.
    static const QRegularExpression channel(QStringLiteral(":\\s*(\\d+)\\s*/\\s*\\d+%"));
    QList<int> volumes;
    for (auto it = channel.globalMatch(text); it.hasNext();)
        volumes.append(it.next().captured(1).toInt());
    return volumes;
}

bool isMuted(const QString &sink)
{
    // pactl prints "Mute: yes" or "Mute: no", so "yes" marks a muted sink.
    return pactl({QStringLiteral("get-sink-mute"), sink}).contains(QStringLiteral("yes"));
}

void setSink(const QString &sink, const QString &volume, bool muted)
{
    pactl({QStringLiteral("set-sink-volume"), sink, volume});
    pactl({QStringLiteral("set-sink-mute"), sink, muted ? QStringLiteral("1") : QStringLiteral("0")});
}

} // namespace

class TestMasterVolume : public QObject {
    Q_OBJECT

    QString m_sink;
    // A second sink beside the default one, used to show that applying a level changes only the
    // default sink.
    QString m_other = QStringLiteral("kes_other");
    QByteArray m_server;

private Q_SLOTS:
    void initTestCase()
    {
        m_server = TestPeers::value(QStringLiteral("PULSE_SERVER")).toLocal8Bit();
        m_sink = TestPeers::value(QStringLiteral("PULSE_SINK"));
    }
    // Reset before every test, because the server tests point PULSE_SERVER at a socket that is
    // absent or silent.
    void init() { qputenv("PULSE_SERVER", m_server); }
    void cleanupTestCase()
    {
        // Other tests listen to this sink's monitor at full level.
        qputenv("PULSE_SERVER", m_server);
        setSink(m_sink, QStringLiteral("100%"), false);
        setSink(m_other, QStringLiteral("100%"), false);
    }

    void openVolumnFollowsTheSetting_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected"); // raw volume; -1: left as it was

        // The raw values are levelFor's level times PulseAudio's full level of 65536: 0.2 gives
        // 13107.2, expected as 13107; 0.5 gives 32768; 1.0 gives 65536.
        QTest::addRow("缓和") << 0 << 13107;
        QTest::addRow("响亮") << 1 << 32768;
        QTest::addRow("最响") << 2 << 65536;
        QTest::addRow("no choice") << -1 << -1;
    }
    void openVolumnFollowsTheSetting()
    {
        QFETCH(int, index);
        QFETCH(int, expected);
        // Both sinks start muted at uneven levels, so an applied level and an unmute show up as
        // changes, and the other sink staying put means something.
        setSink(m_sink, QStringLiteral("37%"), true);
        setSink(m_other, QStringLiteral("61%"), true);
        const QList<int> before = channelVolumes(m_sink);
        const QList<int> otherBefore = channelVolumes(m_other);
        // The sink is stereo, so both channels are expected to hold the same raw value.
        QCOMPARE(before.size(), 2);

        Settings settings;
        settings.setValue(SettingKey::PlanVolumeLevel, index);
        MasterVolume volume(settings);
        const MasterVolume::Outcome outcome = volume.applyPlanLevel();

        if (expected < 0) {
            QCOMPARE(outcome, MasterVolume::Outcome::NotChosen);
            QCOMPARE(channelVolumes(m_sink), before);
            QVERIFY(isMuted(m_sink));
        } else {
            QVERIFY2(outcome == MasterVolume::Outcome::Set, qPrintable(volume.errorString()));
            QCOMPARE(channelVolumes(m_sink), QList<int>({expected, expected}));
            QVERIFY(!isMuted(m_sink));
        }
        // Only the default sink is the master output.
        QVERIFY(isMuted(m_other));
        QCOMPARE(channelVolumes(m_other), otherBefore);
    }

    void levelsOfTheSetting()
    {
        QCOMPARE(MasterVolume::levelFor(0), std::optional<double>(0.2));
        QCOMPARE(MasterVolume::levelFor(1), std::optional<double>(0.5));
        QCOMPARE(MasterVolume::levelFor(2), std::optional<double>(1.0));
        QCOMPARE(MasterVolume::levelFor(3), std::nullopt);
        QCOMPARE(MasterVolume::levelFor(-1), std::nullopt);
    }

    void levelsOutsideTheRangeAreClamped()
    {
        setSink(m_sink, QStringLiteral("50%"), true);
        SystemVolume volume;
        // 1.7 is clamped to the full level of 65536 and -0.3 to 0, and the sink is unmuted even at
        // zero.
        QVERIFY2(volume.setLevelAndUnmute(1.7), qPrintable(volume.errorString()));
        QCOMPARE(channelVolumes(m_sink), QList<int>({65536, 65536}));
        QVERIFY2(volume.setLevelAndUnmute(-0.3), qPrintable(volume.errorString()));
        QCOMPARE(channelVolumes(m_sink), QList<int>({0, 0}));
        QVERIFY(!isMuted(m_sink));
        // NaN is refused and leaves the last level in place.
        QVERIFY(!volume.setLevelAndUnmute(std::nan("")));
        QCOMPARE(channelVolumes(m_sink), QList<int>({0, 0}));
    }

    void missingServerFailsAtOnce()
    {
        QTemporaryDir dir;
        // The socket path sits in a fresh, empty temporary directory, so nothing listens there and
        // the connection fails at once.
        qputenv("PULSE_SERVER", ("unix:" + dir.filePath(QStringLiteral("no-such-socket"))).toLocal8Bit());
        Settings settings;
        settings.setValue(SettingKey::PlanVolumeLevel, 1);
        MasterVolume volume(settings);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(volume.applyPlanLevel(), MasterVolume::Outcome::Failed);
        // Refused at once, not left to the time-out.
        QVERIFY2(clock.elapsed() < SystemVolume::DefaultTimeoutMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(volume.errorString().startsWith(QStringLiteral("无法连接声音服务器")),
                 qPrintable(volume.errorString()));
    }

    void silentServerGivesUpAtTheTimeOut()
    {
        // A socket that accepts the connection and never answers.
        QTemporaryDir dir;
        // The socket takes the connection, but nothing ever answers on it, so the client is left
        // waiting for a reply.
        QLocalServer server;
        QVERIFY(server.listen(dir.filePath(QStringLiteral("native"))));
        qputenv("PULSE_SERVER", ("unix:" + server.fullServerName()).toLocal8Bit());
        // A 300 ms bound in place of the default keeps the wait short; the call must fail with the
        // no-response message.
        SystemVolume volume(300);
        QVERIFY(!volume.setLevelAndUnmute(0.5));
        QCOMPARE(volume.errorString(), QStringLiteral("声音服务器没有响应。"));
    }
};

QTEST_GUILESS_MAIN(TestMasterVolume)
#include "TestMasterVolume.moc"

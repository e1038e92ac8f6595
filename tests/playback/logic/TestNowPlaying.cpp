/*
 * Checks the pure status logic behind the now-playing display. NowPlaying::tick turns one Input
 * snapshot into an optional status, and each field of that status is optional too. The tests cover
 * the status line, tray picture, tray hint, elapsed text and clock hint, plus progressLine and
 * elapsedText on their own, and WorldClock's country table and local-time hint. Every test starts
 * from the playing() fixture and changes only the fields it probes. Most tests are data-driven:
 * rows are added in a _data slot and QFETCH reads them back.
 */
#include "playback/NowPlaying.h"
#include "playback/WorldClock.h"

#include <QTest>

using namespace kes;

namespace {
// Baseline input: a playing stream at volume 35/40 from the user source, with three distinct
// titles so the chosen one can be recognised in the output, both hotkeys set, and a fixed
// wall-clock time.
NowPlaying::Input playing(PlaySource source = PlaySource::User)
{
    NowPlaying::Input in;
    in.hasStream = true;
    in.state = StreamState::Playing;
    // 35/40 = 0.875, the same nonzero volume as the "playing" row, so the mute suffix is absent by
    // default.
    in.volume = 35.0f / 40.0f;
    in.source = source;
    in.userTitle = QStringLiteral("中国之声");
    in.planTitle = QStringLiteral("早间新闻");
    in.lastStationName = QStringLiteral("经济之声");
    in.muteHotkey = QStringLiteral("Ctrl+M");
    in.recordHotkey = QStringLiteral("Ctrl+R");
    in.country = QStringLiteral("中国");
    in.now = QDateTime(QDate(2026, 3, 9), QTime(18, 5, 7));
    return in;
}
} // namespace

class TestNowPlaying : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noStreamChangesNothing()
    {
        NowPlaying::Input in = playing();
        in.hasStream = false;
        // Without a stream, tick returns no value at all rather than a status with empty fields.
        QVERIFY(!NowPlaying::tick(in).has_value());
    }

    // The state integers follow the row names: 0 is stopped, 1 playing, 2 stalled and 3 paused.
    // Volume 0.125 still counts as unmuted and gives the same picture as 0.875. Volume 0 appends "
    // - 静音" and changes the picture, except while recording, where the picture stays the same
    // whether muted or not.
    void stateTextsAndTrayPictures_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<float>("volume");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("tray"); // -1: unchanged
        const QString t = QStringLiteral("中国之声");
        QTest::addRow("playing") << 1 << 0.875f << false << QStringLiteral("正在播放:   ") + t << 6;
        QTest::addRow("playing lowest bar") << 1 << 0.125f << false << QStringLiteral("正在播放:   ") + t << 6;
        QTest::addRow("playing muted") << 1 << 0.0f << false
                                       << QStringLiteral("正在播放:   ") + t + QStringLiteral(" - 静音") << 2;
        QTest::addRow("recording") << 1 << 0.875f << true << QStringLiteral("正在播放:   ") + t << 8;
        QTest::addRow("recording muted") << 1 << 0.0f << true
                                         << QStringLiteral("正在播放:   ") + t + QStringLiteral(" - 静音") << 8;
        QTest::addRow("stopped") << 0 << 0.0f << false << QStringLiteral("已停止:   ") + t << 7;
        // Stalled and paused leave the tray picture unchanged. Their lines use different
        // separators ("...  " and ":   "), and the strings are compared exactly.
        QTest::addRow("stalled") << 2 << 0.0f << false << QStringLiteral("正在缓冲...  ") + t << -1;
        QTest::addRow("paused") << 3 << 1.0f << false << QStringLiteral("已暂停:   ") + t << -1;
    }
    void stateTextsAndTrayPictures()
    {
        QFETCH(int, state);
        QFETCH(float, volume);
        QFETCH(bool, recording);
        QFETCH(QString, line);
        QFETCH(int, tray);
        NowPlaying::Input in = playing();
        in.state = StreamState(state);
        in.volume = volume;
        in.recording = recording;
        const auto status = NowPlaying::tick(in);
        QVERIFY(status);
        QCOMPARE(*status->statusLine, line);
        QCOMPARE(status->trayPicture.value_or(-1), tray);
        // Every row expects the spectrum enabled, including stopped and stalled.
        QVERIFY(status->enableSpectrum);
    }

    // The source picks the title: user gives userTitle, plan gives planTitle, and resume gives
    // lastStationName.
    void titleBySource_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("title");
        QTest::addRow("user") << 1 << QStringLiteral("中国之声");
        QTest::addRow("plan") << 2 << QStringLiteral("早间新闻");
        QTest::addRow("resume") << 3 << QStringLiteral("经济之声");
    }
    void titleBySource()
    {
        QFETCH(int, source);
        QFETCH(QString, title);
        const auto status = NowPlaying::tick(playing(PlaySource(source)));
        QCOMPARE(*status->statusLine, QStringLiteral("正在播放:   ") + title);
        // The hint joins the program name, the title and the hotkey section with carriage returns.
        QCOMPARE(*status->trayHint,
                 QStringLiteral("Kestrune\r") + title + QStringLiteral("\r静音键: Ctrl+M | 录音键: Ctrl+R"));
    }

    // Only non-empty hotkeys are named, joined by " | ". When both are empty, the trailing
    // carriage return is dropped as well.
    void trayHintNamesOnlyTheHotkeysSet_data()
    {
        QTest::addColumn<QString>("mute");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("hint");
        QTest::addRow("both") << "Ctrl+M"
                              << "F7"
                              << "Kestrune\r中国之声\r静音键: Ctrl+M | 录音键: F7";
        QTest::addRow("mute only") << "Ctrl+M"
                                   << ""
                                   << "Kestrune\r中国之声\r静音键: Ctrl+M";
        QTest::addRow("record only") << ""
                                     << "F7"
                                     << "Kestrune\r中国之声\r录音键: F7";
        QTest::addRow("none") << ""
                              << ""
                              << "Kestrune\r中国之声";
    }
    void trayHintNamesOnlyTheHotkeysSet()
    {
        QFETCH(QString, mute);
        QFETCH(QString, record);
        QFETCH(QString, hint);
        NowPlaying::Input in = playing();
        in.muteHotkey = mute;
        in.recordHotkey = record;
        QCOMPARE(*NowPlaying::tick(in)->trayHint, hint);
    }

    // Only Connecting and Buffering produce a line, and Buffering prints its value as a
    // percentage, 100 included. OpenFailed, StationName and Title give nullopt whatever value they
    // carry.
    void progressOfARequestShowsInTheStatusLine_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("line"); // null: not a progress report
        QTest::addRow("connecting") << int(PlayerStatus::Connecting) << qint64(0) << QStringLiteral("正在连接...");
        QTest::addRow("buffering") << int(PlayerStatus::Buffering) << qint64(40)
                                   << QStringLiteral("电台播放速率... 40%");
        QTest::addRow("buffered") << int(PlayerStatus::Buffering) << qint64(100)
                                  << QStringLiteral("电台播放速率... 100%");
        QTest::addRow("failed") << int(PlayerStatus::OpenFailed) << qint64(2) << QString();
        QTest::addRow("station name") << int(PlayerStatus::StationName) << qint64(0) << QString();
        QTest::addRow("title") << int(PlayerStatus::Title) << qint64(0) << QString();
    }
    void progressOfARequestShowsInTheStatusLine()
    {
        QFETCH(int, code);
        QFETCH(qint64, value);
        QFETCH(QString, line);
        const std::optional<QString> progress = NowPlaying::progressLine(PlayerStatus{code, value, "名"});
        // Comparing has_value with isNull tells "no report" apart from an empty line.
        QCOMPARE(progress.has_value(), !line.isNull());
        QCOMPARE(progress.value_or(QString()), line);
    }

    // With source None a status still comes back, with the same tray picture as plain playing.
    // Line and hint are nullopt, so the caller keeps what it already shows.
    void nothingStartedKeepsLineAndHint()
    {
        const auto status = NowPlaying::tick(playing(PlaySource::None));
        QVERIFY(status);
        QVERIFY(!status->statusLine && !status->trayHint);
        QCOMPARE(status->trayPicture.value_or(-1), 6);
    }

    // Rounding is half-to-even: 0.5 gives 0, 1.5 gives 2, and 2.5 gives 2. 59.5 rounds to 60 and
    // carries into 00:01:00. Hours do not wrap at 24 and grow past two digits (360000 s gives
    // 100:00:00), and negative input clamps to zero.
    void elapsed_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << 0.0 << QStringLiteral("00:00:00");
        QTest::addRow("half down to even") << 0.5 << QStringLiteral("00:00:00");
        QTest::addRow("half up to even") << 1.5 << QStringLiteral("00:00:02");
        QTest::addRow("2.5 to even") << 2.5 << QStringLiteral("00:00:02");
        QTest::addRow("just below half") << 59.49 << QStringLiteral("00:00:59");
        QTest::addRow("minute carry") << 59.5 << QStringLiteral("00:01:00");
        QTest::addRow("mixed") << 3725.0 << QStringLiteral("01:02:05");
        QTest::addRow("ten hours") << 36000.0 << QStringLiteral("10:00:00");
        QTest::addRow("a day") << 86400.0 << QStringLiteral("24:00:00");
        QTest::addRow("hundred hours") << 360000.0 << QStringLiteral("100:00:00");
        QTest::addRow("negative") << -3.0 << QStringLiteral("00:00:00");
    }
    void elapsed()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(NowPlaying::elapsedText(seconds), text);
        // tick must format positionSeconds exactly as elapsedText does.
        NowPlaying::Input in = playing();
        in.positionSeconds = seconds;
        QCOMPARE(NowPlaying::tick(in)->elapsed, text);
    }

    // The table is fixed at 70 unique names with a fixed first entry, last entry and entry at
    // index 47, so adding or reordering countries fails this test.
    void worldClockTable()
    {
        const auto &table = WorldClock::countries();
        QCOMPARE(table.size(), 70);
        QCOMPARE(table.first().name, QStringLiteral("阿根廷"));
        QCOMPARE(table.last().name, QStringLiteral("冰岛"));
        QCOMPARE(table[47].name, QStringLiteral("中国含港澳台"));
        QSet<QString> names;
        for (const auto &c : table)
            names.insert(c.name);
        QCOMPARE(names.size(), 70);
    }

    // An unlisted or empty country keeps the given time under the 北京时间 label. A listed one shifts
    // it by its offset, wrapping across midnight, and shows only hours and minutes. For example,
    // 新西兰 moves 22:30 to 03:30 (+5 h), 菲律宾 moves 00:10 to 22:40 (−1.5 h), and 尼泊尔 moves 18:05 to
    // 13:35. 新加坡 has a zero shift but still gets the local-time label.
    void worldClockHint_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("hint");
        const QTime t(18, 5, 7);
        QTest::addRow("not listed") << QStringLiteral("中国") << t << QStringLiteral("北京时间: 18:05");
        QTest::addRow("empty") << QString() << t << QStringLiteral("北京时间: 18:05");
        QTest::addRow("listed zero") << QStringLiteral("新加坡") << t << QStringLiteral("新加坡当地时间: 18:05");
        QTest::addRow("ahead") << QStringLiteral("新西兰") << t << QStringLiteral("新西兰当地时间: 23:05");
        QTest::addRow("ahead past midnight")
            << QStringLiteral("新西兰") << QTime(22, 30) << QStringLiteral("新西兰当地时间: 03:30");
        QTest::addRow("behind") << QStringLiteral("墨西哥") << t << QStringLiteral("墨西哥当地时间: 04:05");
        QTest::addRow("behind past midnight")
            << QStringLiteral("美国") << QTime(9, 0) << QStringLiteral("美国当地时间: 20:00");
        QTest::addRow("half hour") << QStringLiteral("尼泊尔") << t << QStringLiteral("尼泊尔当地时间: 13:35");
        QTest::addRow("minus 2.5") << QStringLiteral("保加利亚") << t << QStringLiteral("保加利亚当地时间: 15:35");
        QTest::addRow("minus 1.5") << QStringLiteral("菲律宾") << QTime(0, 10)
                                   << QStringLiteral("菲律宾当地时间: 22:40");
        // Lookup is by exact name: a trailing space misses the entry and falls back to the default
        // hint.
        QTest::addRow("exact names only") << QStringLiteral("美国 ") << t << QStringLiteral("北京时间: 18:05");
    }
    void worldClockHint()
    {
        QFETCH(QString, country);
        QFETCH(QTime, now);
        QFETCH(QString, hint);
        // WorldClock::hint and the clockHint that tick returns must agree for the same country and
        // time.
        QCOMPARE(WorldClock::hint(country, QDateTime(QDate(2026, 3, 29), now)), hint);
        NowPlaying::Input in = playing();
        in.country = country;
        in.now = QDateTime(QDate(2026, 3, 29), now);
        QCOMPARE(NowPlaying::tick(in)->clockHint, hint);
    }
};

// Runs without a GUI application object. The moc include is required because this Q_OBJECT class
// is declared inside the .cpp file.
QTEST_GUILESS_MAIN(TestNowPlaying)
#include "TestNowPlaying.moc"

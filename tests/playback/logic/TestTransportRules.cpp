/*
 * Tests for the plain rules behind the transport controls: the blind-box genre table and the
 * filter text built from each genre, quoting, random record numbers, previous and next limits,
 * button hints and views, the kinds of dropped paths, names of dropped files, diagnosis text,
 * ending tools by process name and the online check. Most are static TransportRules functions
 * taking plain values, so each slot compares results directly without a table. The process slot
 * starts real processes, and the online slot forces NetworkState and ends with force(No).
 */
#include "platform/NetworkState.h"
#include "playback/TransportRules.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

class TestTransportRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void blindBoxTable_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("itemText");
        QTest::addColumn<QString>("filter");
        // Each genre pairs a category with inside or outside 中国; the filter compares 电台类别 with =
        // and 电台国家 with = or <>. Item text can differ from the category: 体育频道(国内) and 新闻 (国内)
        // filter on the bare category.
        QTest::addRow("0") << 0 << "交通台"
                           << "(电台类别='交通台') and (电台国家='中国')";
        QTest::addRow("1") << 1 << "成人时代"
                           << "(电台类别='成人时代') and (电台国家<>'中国')";
        QTest::addRow("2") << 2 << "体育频道(国内)"
                           << "(电台类别='体育频道') and (电台国家='中国')";
        QTest::addRow("3") << 3 << "新闻 (国内)"
                           << "(电台类别='新闻') and (电台国家='中国')";
        QTest::addRow("4") << 4 << "外媒中文台"
                           << "(电台类别='外媒中文台') and (电台国家<>'中国')";
        QTest::addRow("5") << 5 << "网络电台"
                           << "(电台类别='网络电台') and (电台国家='中国')";
        QTest::addRow("6") << 6 << "文艺广播"
                           << "(电台类别='文艺广播') and (电台国家='中国')";
        QTest::addRow("7") << 7 << "戏曲小说"
                           << "(电台类别='戏曲小说') and (电台国家='中国')";
        QTest::addRow("8") << 8 << "乡村音乐"
                           << "(电台类别='乡村音乐') and (电台国家<>'中国')";
        QTest::addRow("9") << 9 << "RAP"
                           << "(电台类别='RAP') and (电台国家<>'中国')";
        QTest::addRow("10") << 10 << "舞曲"
                            << "(电台类别='舞曲') and (电台国家<>'中国')";
        QTest::addRow("11") << 11 << "体育频道(国外)"
                            << "(电台类别='体育频道') and (电台国家<>'中国')";
        QTest::addRow("12") << 12 << "新闻 (国外)"
                            << "(电台类别='新闻') and (电台国家<>'中国')";
        QTest::addRow("13") << 13 << "流行乐(国外)"
                            << "(电台类别='流行乐') and (电台国家<>'中国')";
    }
    void blindBoxTable()
    {
        QFETCH(int, index);
        QFETCH(QString, itemText);
        QFETCH(QString, filter);
        // The table holds exactly 14 genres, indexes 0 to 13.
        QCOMPARE(TransportRules::blindBoxGenres().size(), 14);
        const auto genre = TransportRules::blindBoxGenre(index);
        QVERIFY(genre);
        QCOMPARE(genre->itemText, itemText);
        QCOMPARE(TransportRules::blindBoxFilter(*genre), filter);
    }

    void blindBoxOutOfRangeAndQuoting()
    {
        // Indexes outside 0 to 13 give an empty result rather than being clamped.
        QVERIFY(!TransportRules::blindBoxGenre(-1));
        QVERIFY(!TransportRules::blindBoxGenre(14));
        // quoted wraps the text in single quotes and doubles each inner quote, so a quote inside a
        // name cannot end the filter literal early.
        QCOMPARE(TransportRules::quoted("Rock 'n' Roll"), QStringLiteral("'Rock ''n'' Roll'"));
    }

    void randomReachesEveryRow()
    {
        QRandomGenerator random(42);
        // A count of 0 gives no record number; a count of 1 can only give 1.
        QVERIFY(!TransportRules::randomRecordNumber(0, random));
        QCOMPARE(*TransportRules::randomRecordNumber(1, random), 1);
        QSet<int> seen;
        // 2000 draws over 7 rows must stay in 1 to 7 and reach both ends, which a range of 0 to 6
        // or 1 to 6 would not.
        for (int i = 0; i < 2000; ++i) {
            const int n = *TransportRules::randomRecordNumber(7, random);
            QVERIFY(n >= 1 && n <= 7);
            seen.insert(n);
        }
        QCOMPARE(seen.size(), 7); // the first and the last row included
    }

    void navigationLimits()
    {
        // hasPrevious needs a record number of at least 2; hasNext needs the record number below
        // the count, so (0, 0) has no next.
        QVERIFY(!TransportRules::hasPrevious(1));
        QVERIFY(!TransportRules::hasPrevious(0));
        QVERIFY(TransportRules::hasPrevious(2));
        QVERIFY(TransportRules::hasNext(4, 5));
        QVERIFY(!TransportRules::hasNext(5, 5));
        QVERIFY(!TransportRules::hasNext(0, 0));
    }

    void hints()
    {
        // The action and the mute key are joined by a bare \r, not \r\n.
        QCOMPARE(TransportRules::playHint("Ctrl+M"), QStringLiteral("播放,热键：空格\r静音键：Ctrl+M"));
        QCOMPARE(TransportRules::stopHint("Ctrl+M"), QStringLiteral("停止,热键：空格\r静音键：Ctrl+M"));
        // Playing gives the stop look with tag and picture 1, stopped gives the play look with 0;
        // only while playing does the grid item (停止播放) differ from the tray item (停止).
        const auto playing = TransportRules::playButtonView(true, "F9");
        QCOMPARE(playing.tag, 1);
        QCOMPARE(playing.picture, 1);
        QCOMPARE(playing.hint, QStringLiteral("停止,热键：空格\r静音键：F9"));
        QCOMPARE(playing.trayItem, QStringLiteral("停止"));
        QCOMPARE(playing.gridItem, QStringLiteral("停止播放"));
        const auto stopped = TransportRules::playButtonView(false, "F9");
        QCOMPARE(stopped.tag, 0);
        QCOMPARE(stopped.picture, 0);
        QCOMPARE(stopped.hint, QStringLiteral("播放,热键：空格\r静音键：F9"));
        QCOMPARE(stopped.trayItem, QStringLiteral("播放"));
        QCOMPARE(stopped.gridItem, QStringLiteral("播放"));
    }

    void dropKinds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        using K = TransportRules::DropKind;
        QTest::addRow("cds") << "/home/u/备份.cds" << int(K::Import);
        // addRow with a format names each media row after its extension.
        for (const char *ext : {"mp3", "m4a", "ogg", "flac", "wav"})
            QTest::addRow("%s", ext) << QStringLiteral("/m/song.%1").arg(ext) << int(K::Media);
        // Extensions match case-sensitively and only as the last suffix of the file name, so MP3,
        // CDS, a folder named a.mp3 and a.mp3.part all come out Unsupported.
        QTest::addRow("capitals") << "/m/song.MP3" << int(K::Unsupported);
        QTest::addRow("cds capitals") << "/m/fav.CDS" << int(K::Unsupported);
        QTest::addRow("other") << "/m/readme.txt" << int(K::Unsupported);
        QTest::addRow("none") << "/m/README" << int(K::Unsupported);
        QTest::addRow("dot folder") << "/m/a.mp3/file" << int(K::Unsupported);
        QTest::addRow("double extension") << "/m/a.mp3.part" << int(K::Unsupported);
    }
    void dropKinds()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QCOMPARE(int(TransportRules::dropKind(path)), kind);
    }

    void droppedNames()
    {
        // The name is the file name with its extension, trimmed of surrounding spaces.
        QCOMPARE(TransportRules::droppedStationName("/m/周杰伦 - 晴天.mp3"), QStringLiteral("周杰伦 - 晴天.mp3"));
        QCOMPARE(TransportRules::droppedStationName("/m/ spaced.ogg "), QStringLiteral("spaced.ogg"));
    }

    void diagnose()
    {
        // The result comes in as text; 0 is the value shown here as not playable, and 2147483649,
        // past the 32-bit signed range, must still parse and count as playable.
        QCOMPARE(TransportRules::diagnose("0").playable, false);
        QCOMPARE(TransportRules::diagnose("0").text, QStringLiteral("您添加的电台可能失效。"));
        QCOMPARE(TransportRules::diagnose("2147483649").playable, true);
        QCOMPARE(TransportRules::diagnose("7").text, QStringLiteral("恭喜你,当前电台经测试可以播放哦。"));
    }

    void killthunderEndsOnlyTheNamedTools()
    {
        // Copies of /bin/sleep under two names give real processes whose names differ only by a
        // suffix; the call must end the exact name only, report one process, and leave the other
        // running.
        QTemporaryDir dir;
        const QString tool = dir.path() + "/Thunder.exe";
        const QString other = dir.path() + "/ThunderX.exe";
        QVERIFY(QFile::copy("/bin/sleep", tool) && QFile::copy("/bin/sleep", other));
        QProcess toolProcess, otherProcess;
        toolProcess.start(tool, {"30"});
        otherProcess.start(other, {"30"});
        QVERIFY(toolProcess.waitForStarted() && otherProcess.waitForStarted());
        QCOMPARE(TransportRules::killDownloadManagers(), 1);
        QVERIFY(toolProcess.waitForFinished(5000));
        QCOMPARE(otherProcess.state(), QProcess::Running);
        // The other process is ended here so it does not outlive the test.
        otherProcess.kill();
        otherProcess.waitForFinished();
    }

    void checkOfflineFollowsNetworkState()
    {
        // force overrides the real network state so isOnline can be checked both ways; force(No)
        // at the end lifts the override.
        NetworkState::force(NetworkState::Forced::Offline);
        QVERIFY(!TransportRules::isOnline());
        NetworkState::force(NetworkState::Forced::Online);
        QVERIFY(TransportRules::isOnline());
        NetworkState::force(NetworkState::Forced::No);
    }
};

QTEST_GUILESS_MAIN(TestTransportRules)
#include "TestTransportRules.moc"

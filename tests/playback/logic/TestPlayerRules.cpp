/*
 * Tests the stateless rules in PlayerRules: choosing how an address is opened from the address and
 * a probed format name, naming numeric format types, turning buffer counters into a fill
 * percentage and a done flag, splitting a NUL-separated header block into texts and statuses, and
 * mapping a buffer setting index to milliseconds. Each data-driven pair builds named rows in its
 * _data method and fetches the same columns by name in the test method, so the column names and
 * types must match between the two.
 */
#include "playback/PlayerRules.h"

#include <QTest>

using namespace kes;
using Kind = PlayerRules::OpenKind;

class TestPlayerRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows trace the order of the rules. A ".m3u8" address is Hls in any letter case and with
    // a query string, even when the probe says AAC. Otherwise an "AAC" probe gives Aac, even for
    // an address ending in ".mp3". After that, the scheme and the extension choose between Url and
    // File.
    void openKinds_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<int>("kind");
        QTest::addRow("hls") << "https://x/live/playlist.m3u8"
                             << "" << int(Kind::Hls);
        QTest::addRow("hls any case, probe ignored") << "http://x/a.M3U8?t=1"
                                                     << "AAC" << int(Kind::Hls);
        QTest::addRow("aac") << "http://x/stream"
                             << "AAC" << int(Kind::Aac);
        QTest::addRow("aac with extension") << "http://x/a.mp3"
                                            << "AAC" << int(Kind::Aac);
        QTest::addRow("plain url") << "http://x/stream"
                                   << "MP3" << int(Kind::Url);
        QTest::addRow("url with mp3") << "http://x/live.mp3"
                                      << "MP3" << int(Kind::Url);
        QTest::addRow("https with flac") << "https://x/a.flac"
                                         << "" << int(Kind::Url);
        // A scheme in capitals is still recognised as a stream address.
        QTest::addRow("HTTP capitals") << "HTTP://x/a.ogg"
                                       << "" << int(Kind::Url);
        QTest::addRow("rtmp") << "rtmp://x/live"
                              << "" << int(Kind::Url);
        QTest::addRow("mms") << "mms://x/live"
                             << "" << int(Kind::Url);
        QTest::addRow("local mp3") << "/home/u/Music/a.mp3"
                                   << "" << int(Kind::File);
        QTest::addRow("local capitals") << "/home/u/Music/A.WAV"
                                        << "" << int(Kind::File);
        QTest::addRow("local m4a") << "/m/b.m4a"
                                   << "" << int(Kind::File);
        // A local path with no extension falls back to Url, not File.
        QTest::addRow("local without extension") << "/m/b"
                                                 << "" << int(Kind::Url);
        // The row expects File for an ftp address whose extension sits before a later path part,
        // so ftp is not among the schemes that give Url here.
        QTest::addRow("extension mid-path") << "ftp://x/a.ogg/stream"
                                            << "" << int(Kind::File);
    }
    void openKinds()
    {
        QFETCH(QString, address);
        QFETCH(QString, probe);
        QFETCH(int, kind);
        // Kind is compared as int because the column was declared as int; QCOMPARE needs the same
        // type on both sides.
        QCOMPARE(int(PlayerRules::openKind(address, probe)), kind);
        // isHls must agree with openKind, true exactly for the Hls rows, including the one whose
        // probe says AAC.
        QCOMPARE(PlayerRules::isHls(address), kind == int(Kind::Hls));
    }

    // Types that are not listed, including 0, map to an empty name.
    void formatNames()
    {
        const QList<QPair<quint32, QString>> table = {{0x10002, "Ogg"},
                                                      {0x10003, "MP1"},
                                                      {0x10004, "MP2"},
                                                      {0x10005, "MP3"},
                                                      {0x10006, "AIFF"},
                                                      {0x10B00, "AAC"},
                                                      {0x40000, "Wave"},
                                                      {0x50001, "PCM WAVE"},
                                                      {0x50003, "Floating-point WAVE"},
                                                      {0x10008, ""},
                                                      {0, ""},
                                                      {0x10300, ""}};
        for (const auto &[type, name] : table)
            QCOMPARE(PlayerRules::formatName(type), name);
    }

    // Fill is buffer × 100 / end, truncated. 759 gives 75 and 760 gives 76, so done needs more
    // than 75. A connected value of 0 means done at any fill. 3999999999 × 100 / 4000000000 gives
    // 99 without overflow. An end of -1 or with its low 32 bits all set gives no fill and is done
    // at once. A zero end gives fill 0 with no division fault.
    void bufferPolls_data()
    {
        QTest::addColumn<qint64>("end");
        QTest::addColumn<qint64>("buffer");
        QTest::addColumn<qint64>("connected");
        QTest::addColumn<qint64>("fill"); // -1: none
        QTest::addColumn<bool>("done");
        QTest::addRow("unknown length") << qint64(-1) << qint64(0) << qint64(1) << qint64(-1) << true;
        QTest::addRow("low bits all ones") << qint64(0x1FFFFFFFFll) << qint64(0) << qint64(1) << qint64(-1) << true;
        QTest::addRow("filling") << qint64(1000) << qint64(500) << qint64(1) << qint64(50) << false;
        QTest::addRow("75 is not enough") << qint64(1000) << qint64(759) << qint64(1) << qint64(75) << false;
        QTest::addRow("76 is") << qint64(1000) << qint64(760) << qint64(1) << qint64(76) << true;
        QTest::addRow("download finished") << qint64(1000) << qint64(100) << qint64(0) << qint64(10) << true;
        QTest::addRow("large values") << qint64(4000000000ll) << qint64(3999999999ll) << qint64(1) << qint64(99)
                                      << true;
        QTest::addRow("zero length") << qint64(0) << qint64(0) << qint64(1) << qint64(0) << false;
    }
    void bufferPolls()
    {
        QFETCH(qint64, end);
        QFETCH(qint64, buffer);
        QFETCH(qint64, connected);
        QFETCH(qint64, fill);
        QFETCH(bool, done);
        const auto poll = PlayerRules::pollBuffer(end, buffer, connected);
        // value_or(-1) maps a missing fill onto the column's -1 sentinel.
        QCOMPARE(poll.fill.value_or(-1), fill);
        QCOMPARE(poll.done, done);
    }

    void headerTags()
    {
        // The length is explicit because the literal holds embedded NULs. Its 62 bytes end after
        // the double NUL and the first two letters of the trailing text.
        const QByteArray block("HTTP/1.0 200 OK\0icy-br:128\0icy-genre:Pop\0icy-name:Radio \xd6\xd0\0\0junk", 62);
        const QList<QByteArray> texts = PlayerRules::splitTags(block);
        // Splitting stops at the first empty text, the double NUL, so the trailing letters are not
        // returned.
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts[3], QByteArray("icy-name:Radio \xd6\xd0"));
        const QList<PlayerStatus> statuses = PlayerRules::headerStatuses(texts);
        // Only the bitrate and name tags produce statuses. The status line and the genre tag
        // produce none.
        QCOMPARE(statuses.size(), 2);
        QCOMPARE(statuses[0].code, int(PlayerStatus::Bitrate));
        QCOMPARE(statuses[0].text, QByteArray("bitrate: 128"));
        QCOMPARE(statuses[1].code, int(PlayerStatus::StationName));
        // The two non-ASCII name bytes come back through hint() decoded as the single character
        // shown.
        QCOMPARE(*statuses[1].hint(), QStringLiteral("Radio 中"));
        QVERIFY(PlayerRules::splitTags(QByteArray()).isEmpty());
        // A final text with no closing NUL is still kept.
        QCOMPARE(PlayerRules::splitTags(QByteArray("a\0b", 3)), (QList<QByteArray>{"a", "b"}));
    }

    // Index 0 gives 500 and index n from 1 to 6 gives n × 5000. A negative index gives the 500 of
    // index 0.
    void bufferSetting()
    {
        const QList<int> expected{500, 5000, 10000, 15000, 20000, 25000, 30000};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(PlayerRules::bufferMs(i), expected[i]);
        QCOMPARE(PlayerRules::bufferMs(-1), 500);
    }
};

QTEST_GUILESS_MAIN(TestPlayerRules)
#include "TestPlayerRules.moc"

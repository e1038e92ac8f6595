// Playlists in and out: the three formats with Chinese names, other
// encodings, bad and hostile lists, and the user-defined rows they become.

#include "catalogue/CdsFormat.h"
#include "catalogue/StationTable.h"
#include "collections/OpenedItems.h"
#include "collections/Playlist.h"
#include "collections/PlaylistFiles.h"
#include "collections/UserStations.h"
#include "support/RecordingPrompter.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace kes;

namespace {

// Succeeds only if the file opens and every byte is written.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList titles(const QList<Playlist::Entry> &entries)
{
    QStringList list;
    for (const Playlist::Entry &entry : entries)
        list.append(entry.title);
    return list;
}

QStringList addresses(const QList<Playlist::Entry> &entries)
{
    QStringList list;
    for (const Playlist::Entry &entry : entries)
        list.append(entry.address);
    return list;
}

} // namespace

class TestPlaylists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Favourites exported and imported again as user-defined stations.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("m3u") << QStringLiteral("收藏.m3u");
        QTest::newRow("m3u8") << QStringLiteral("收藏.m3u8");
        QTest::newRow("pls") << QStringLiteral("收藏.pls");
        QTest::newRow("xspf") << QStringLiteral("收藏.xspf");
    }

    void roundTrip()
    {
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        QString error;
        std::vector<Station> rows;
        // Names containing &, angle brackets, commas and quotes, which each format must escape or
        // quote to read back intact.
        const QStringList names
            = {QStringLiteral("中国之声"), QStringLiteral("经济之声 & <财经>"), QStringLiteral("Radio 1, \"live\"")};
        for (int i = 0; i < names.size(); ++i) {
            // Addresses carry a non-ASCII path segment and a query with &.
            Station row = UserStations::row(names[i], QStringLiteral("http://127.0.0.1:8000/流%1?a=1&b=2").arg(i));
            row.setText(Field::Category, QStringLiteral("新闻"));
            row.setText(Field::Favourite, QStringLiteral("★"));
            rows.push_back(row);
        }
        // An unstarred fourth row, which the favourites selection must leave out, giving 3
        // entries.
        rows.push_back(UserStations::row(QStringLiteral("不是收藏"), QStringLiteral("http://127.0.0.1/x")));
        const QString rd = dir.filePath(QStringLiteral("rd.cds"));
        QVERIFY(CdsFormat::save(rd, rows, &error));
        StationTable table;
        QVERIFY(table.load(rd));

        const QList<Playlist::Entry> out = PlaylistFiles::entriesOf(table, PlaylistFiles::Selection::Favourites);
        QCOMPARE(out.size(), 3);
        const QString file = dir.filePath(fileName);
        QVERIFY2(PlaylistFiles::writeFile(file, out, &error), qPrintable(error));
        const Playlist::ReadResult in = PlaylistFiles::readFile(file);
        QVERIFY2(in.ok, qPrintable(in.error));
        QCOMPARE(titles(in.entries), names);
        // Compared as QUrl rather than as text, so an address that changes encoding on the way
        // through still matches.
        QCOMPARE(QUrl(in.entries[0].address), QUrl(out[0].address));

        const UserStations::Added added = UserStations::add(table, in.entries);
        QCOMPARE(added.added, 3);
        // 4 rows before plus 3 imported gives 7.
        QCOMPARE(table.rowCount(), 7);
        QCOMPARE(table.rows().back().text(Field::Category), QStringLiteral("用户自定义"));
        // The add also saved rd.cds, which holds 7 rows on disk.
        QCOMPARE(CdsFormat::load(rd).rows.size(), std::size_t(7));
        // Importing the same list again adds nothing.
        QCOMPARE(UserStations::add(table, in.entries).alreadyThere, 3);
        QCOMPARE(table.rowCount(), 7);
    }

    void otherEncodings()
    {
        // GB18030 bytes with no byte-order mark; the titles must still decode correctly.
        QStringEncoder gb("GB18030");
        const QByteArray m3u = gb(QStringLiteral("#EXTM3U\r\n#EXTINF:-1,湖南音乐广播\r\nhttp://127.0.0.1/hn\r\n"));
        QCOMPARE(titles(Playlist::read(m3u, QUrl(QStringLiteral("http://127.0.0.1/a.m3u"))).entries),
                 QStringList{QStringLiteral("湖南音乐广播")});
        const QByteArray pls
            = gb(QStringLiteral("[playlist]\nFile1=http://127.0.0.1/gd\nTitle1=广东新闻频道\nNumberOfEntries=1\n"));
        QCOMPARE(titles(Playlist::read(pls, QUrl(QStringLiteral("http://127.0.0.1/a.pls"))).entries),
                 QStringList{QStringLiteral("广东新闻频道")});
        // A UTF-8 byte-order mark before #EXTM3U must not hide the header or spoil the title.
        const QByteArray bom = "\xEF\xBB\xBF#EXTM3U\n#EXTINF:0,北京\nhttp://127.0.0.1/bj\n";
        QCOMPARE(titles(Playlist::read(bom, QUrl()).entries), QStringList{QStringLiteral("北京")});
    }

    void badAndHostileLists()
    {
        const QUrl remote(QStringLiteral("http://127.0.0.1:8080/lists/radio.m3u"));
        // Kept: the relative path and the root path, both resolved against the list's server, and
        // the https address. Skipped (5 in all): the garbage line, file:, ftp:, the Windows path,
        // and the list's own URL. Entries without a title take the last path segment as their
        // title, as passwd does; the empty #EXTINF title gives live.
        const QByteArray m3u = "#EXTM3U\n"
                               "garbage \x01\x02 line\n"
                               "#EXTINF:-1,相对\n"
                               "stream/one.mp3\n"
                               "/etc/passwd\n"
                               "file:///etc/hosts\n"
                               "ftp://127.0.0.1/x\n"
                               "C:\\Music\\a.mp3\n"
                               "http://127.0.0.1:8080/lists/radio.m3u\n"
                               "#EXTINF:-1,\n"
                               "https://127.0.0.1/live\n";
        const Playlist::ReadResult read = Playlist::read(m3u, remote);
        QVERIFY(read.ok);
        QCOMPARE(addresses(read.entries),
                 (QStringList{QStringLiteral("http://127.0.0.1:8080/lists/stream/one.mp3"),
                              QStringLiteral("http://127.0.0.1:8080/etc/passwd"), // a path on that server, not here
                              QStringLiteral("https://127.0.0.1/live")}));
        QCOMPARE(titles(read.entries),
                 (QStringList{QStringLiteral("相对"), QStringLiteral("passwd"), QStringLiteral("live")}));
        QCOMPARE(read.skipped, 5);

        // A segmented stream playlist marked by #EXT-X-TARGETDURATION is refused with an error
        // rather than read as a station list.
        const Playlist::ReadResult hls = Playlist::read("#EXTM3U\n#EXT-X-TARGETDURATION:10\nseg1.ts\n", remote);
        QVERIFY(!hls.ok);
        QVERIFY(!hls.error.isEmpty());
        // Truncated XSPF fails and yields no partial entries.
        const Playlist::ReadResult xml
            = Playlist::read("<?xml version=\"1.0\"?><playlist><trackList><track><location>http://127.0.0.1/a", remote);
        QVERIFY(!xml.ok);
        QVERIFY(xml.entries.isEmpty());

        // 5000 pls entries without NumberOfEntries are all kept, in order.
        QByteArray many = "[playlist]\n";
        for (int i = 1; i <= 5000; ++i)
            many += "File" + QByteArray::number(i) + "=http://127.0.0.1/s" + QByteArray::number(i) + "\n";
        const Playlist::ReadResult big = Playlist::read(many, remote);
        QCOMPARE(big.entries.size(), 5000);
        QCOMPARE(big.entries.last().address, QStringLiteral("http://127.0.0.1/s5000"));
    }

    // Local lists: relative files next to the list; lists naming each other
    // or themselves are read once each.
    void localListsIncludingThemselves()
    {
        QTemporaryDir dir;
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("song.mp3")), "ID3"));
        // a.m3u names itself and b.pls, and b.pls names a.m3u and itself. b.pls's http entry is
        // spliced in at its position, song.mp3 becomes an absolute path, missing.mp3 is dropped,
        // and the self-references add nothing.
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("a.m3u")),
                           "a.m3u\nb.pls\nsong.mp3\nmissing.mp3\nhttp://127.0.0.1/a\n"));
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("b.pls")),
                           "[playlist]\nFile1=a.m3u\nFile2=http://127.0.0.1/b\nFile3=b.pls\n"));
        const Playlist::ReadResult read = PlaylistFiles::readFile(dir.filePath(QStringLiteral("a.m3u")));
        QVERIFY(read.ok);
        QCOMPARE(addresses(read.entries),
                 (QStringList{QStringLiteral("http://127.0.0.1/b"), dir.filePath(QStringLiteral("song.mp3")),
                              QStringLiteral("http://127.0.0.1/a")}));
        // A local file's title is its file name.
        QCOMPARE(titles(read.entries).at(1), QStringLiteral("song.mp3"));

        QVERIFY(!PlaylistFiles::readFile(dir.filePath(QStringLiteral("none.m3u"))).ok);
    }

    // Opened items in order: an address becomes a station once and plays, a
    // playlist is imported, a .cds goes to the preview, other files are refused.
    void openedItems()
    {
        QTemporaryDir dir;
        RecordingPrompter prompter;
        QString error;
        const QString rd = dir.filePath(QStringLiteral("rd.cds"));
        // An empty catalogue, so every row counted later comes from these opened items.
        QVERIFY(CdsFormat::save(rd, {}, &error));
        StationTable table;
        QVERIFY(table.load(rd));
        const QString list = dir.filePath(QStringLiteral("a.pls"));
        QVERIFY(writeBytes(list, "[playlist]\nFile1=http://127.0.0.1/x\nTitle1=列表台\n"));
        const QString url = QStringLiteral("http://127.0.0.1:8000/直播");
        // Five items: an address, a playlist, a backup, an unsupported file, and the same address
        // again. Only the two addresses and the backup produce actions; the playlist is imported
        // silently and the .txt is refused with a message.
        const QList<OpenedItems::Action> actions = OpenedItems::handle(
            table, {url, list, dir.filePath(QStringLiteral("b.cds")), dir.filePath(QStringLiteral("c.txt")), url});
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0].kind, OpenedItems::Action::Kind::Play);
        QCOMPARE(actions[1].kind, OpenedItems::Action::Kind::Preview);
        QCOMPARE(actions[1].value, dir.filePath(QStringLiteral("b.cds")));
        // The repeated address reuses the first station rather than adding another; hence 2 rows,
        // that station plus 列表台.
        QCOMPARE(actions[2].value, actions[0].value);
        QCOMPARE(table.rowCount(), 2);
        QVERIFY(table.locate(actions[0].value));
        // The stored address is the fully percent-encoded form of the URL.
        QCOMPARE(table.text(Field::Address), QUrl(url).toString(QUrl::FullyEncoded));
        QVERIFY(table.locate(QStringLiteral("列表台")));
        QCOMPARE(prompter.texts().last(),
                 QStringLiteral("文件导入出错，当前仅支持cds、mp3、m4a、flac、ogg、wav等格式文件!"));
    }
};

QTEST_GUILESS_MAIN(TestPlaylists)
#include "TestPlaylists.moc"

/*
 * Tests the CDS catalogue packet. It covers CdsFormat encode and decode round trips, the byte
 * layout of header, column descriptors and rows, loading another writer's file with change-log
 * records, and the refusal of truncated, corrupted and malformed packets. It also checks atomic
 * saving and the kescat tool's dump, build, amend and filter subcommands. The helpers header and
 * oneColumnPacket assemble bytes by hand, so the layout and error tests do not depend on the
 * encoder. kescat runs as a separate process, and the tests compare its exit code, standard output
 * and standard error.
 */
#include "catalogue/CdsFormat.h"
#include "catalogue/CdsReader.h"

#include "support/TestPeers.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <unistd.h>

using namespace kes;

namespace {

QString seedFile()
{
    // KES_TEST_SEED_DIR is a string literal joined to the file name at compile time.
    return QStringLiteral(KES_TEST_SEED_DIR "/rd.cds");
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // Gives an empty array when the file cannot be opened, so a missing file shows up as a failed
    // comparison rather than a crash.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two rows covering null vs empty, both field kinds beside texts, limits.
std::vector<Station> sampleRows()
{
    // Its texts mix a tab, a backslash, a newline and a carriage return with a surrogate pair, so
    // that every character survives encoding.
    Station plan;
    plan.setText(Field::Name, QStringLiteral("中国之声"));
    plan.setText(Field::BitRate, QStringLiteral("64kbps"));
    plan.setText(Field::Favourite, QString()); // empty, not null
    plan.setText(Field::Weibo, QStringLiteral("a\tb\\c\nd\re"));
    plan.setText(Field::Custom2, QStringLiteral("𠀀北京")); // a surrogate pair
    // One date-time falls on a leap day at its last millisecond and the other falls in 1899, so
    // both the millisecond fraction and early dates must survive the conversion.
    plan.setDateTime(Field::StartTime,
                     CdsDateTime::fromDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999))));
    plan.setDateTime(Field::EndTime, CdsDateTime::fromDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))));
    // A negative interval checks that the signed value is kept.
    plan.setInterval(-42);

    Station tv;
    tv.setText(Field::Name, QString(300, u'长'));  // cut to 255
    tv.setText(Field::BitRate, QString(60, u'k')); // cut to 50
    tv.setText(Field::VideoKind, QStringLiteral("电视台"));
    // The largest 32-bit interval, to check the upper limit.
    tv.setInterval(std::numeric_limits<qint32>::max());
    // The third, default Station has every field null, as the round-trip test verifies.
    return {plan, tv, Station()};
}

// Builds the 24-byte header in little-endian order. The column count sits at offset 12 and the row
// count at offset 14, and offset 8 holds the header length 24, which a malformed case later
// rewrites; the other values are fixed.
QByteArray header(quint16 columns, quint32 rows)
{
    QByteArray out(24, '\0');
    uchar *p = reinterpret_cast<uchar *>(out.data());
    qToLittleEndian<quint32>(0xBDE01996, p);
    qToLittleEndian<quint16>(1, p + 4);
    qToLittleEndian<quint32>(24, p + 8);
    qToLittleEndian<quint16>(columns, p + 12);
    qToLittleEndian<quint32>(rows, p + 14);
    qToLittleEndian<quint32>(3, p + 18);
    qToLittleEndian<quint16>(0x026B, p + 22);
    return out;
}

// One-column packet (电台名称, 2-byte prefix) holding the given row bytes.
QByteArray oneColumnPacket(quint32 rows, const QByteArray &rowBytes)
{
    QByteArray out = header(1, rows);
    const QByteArray name = QStringLiteral("电台名称").toUtf8();
    // The column name is one length byte followed by its UTF-8 bytes. 电台名称 is 4 characters of 3
    // bytes each, so 12 bytes.
    out += char(name.size()) + name;
    out += QByteArray::fromHex("02004a0000000000"); // size 2, type 0x4A, attributes 0, no parameters
    out += QByteArray::fromHex("0000");             // no table parameters
    return out + rowBytes;
}

// Holds what one kescat run left behind: its exit code and both output streams.
struct KescatRun {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

KescatRun kescat(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(KESCAT), args);
    // Waits up to 60 seconds for the child process before reading its results.
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Succeeds only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestCdsFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTripKeepsEveryValue()
    {
        const std::vector<Station> rows = sampleRows();
        // Encoding the decoded rows must give back the same bytes, so decode followed by encode is
        // lossless.
        const QByteArray packet = CdsFormat::encode(rows);
        const CdsFormat::LoadResult loaded = CdsFormat::decode(packet);
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        QCOMPARE(loaded.rows.size(), rows.size());
        QVERIFY(loaded.rows == rows);
        QCOMPARE(CdsFormat::encode(loaded.rows), packet);

        const Station &plan = loaded.rows[0];
        // Favourite was set to an empty text and Group was never set, so null and empty are kept
        // apart through the packet.
        QVERIFY(!plan.isNull(Field::Favourite));
        QVERIFY(plan.text(Field::Favourite).isEmpty());
        QVERIFY(plan.isNull(Field::Group));
        QCOMPARE(plan.value(Field::StartTime).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
        QCOMPARE(plan.value(Field::EndTime).toDateTime(), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
        QCOMPARE(plan.interval(), -42);
        // Cutting happens at encode time, so the decoded texts are 255 and 50 characters long.
        QCOMPARE(loaded.rows[1].text(Field::Name).size(), 255);
        QCOMPARE(loaded.rows[1].text(Field::BitRate).size(), 50);
        // Each of the kFieldCount fields of the default row is still null after the round trip.
        for (int i = 0; i < kFieldCount; ++i)
            QVERIFY(loaded.rows[2].isNull(static_cast<Field>(i)));
    }

    void layoutIsTheDatasetPacket()
    {
        Station only;
        only.setText(Field::Name, QStringLiteral("A"));
        only.setDateTime(Field::StartTime,
                         CdsDateTime::fromDateTime(QDateTime(QDate(2023, 3, 15), QTime(12, 34, 56, 789))));
        const QByteArray packet = CdsFormat::encode({only});
        // A packet always describes 20 columns, and this one holds 1 row.
        QCOMPARE(packet.left(24), header(20, 1));
        const QByteArray name = QStringLiteral("电台名称").toUtf8();
        // The first column descriptor is compared byte for byte right after the header: the
        // length-prefixed name, the descriptor bytes, then a WIDTH parameter.
        const QByteArray firstColumn = char(name.size()) + name
                                       + QByteArray::fromHex("02004a000000"
                                                             "0100"
                                                             "05")
                                       + "WIDTH" + QByteArray::fromHex("02000200fe01");
        QCOMPARE(packet.mid(24, firstColumn.size()), firstColumn);
        const QByteArray bitRate = QStringLiteral("编码率").toUtf8();
        // Later descriptors are only searched for anywhere in the packet, since their offsets
        // depend on the columns before them.
        QVERIFY(packet.contains(QByteArray(char(bitRate.size()) + bitRate + QByteArray::fromHex("01004a0000000100")
                                           + "\x05WIDTH" + QByteArray::fromHex("020002006400"))));
        const QByteArray start = QStringLiteral("开始时间").toUtf8();
        QVERIFY(packet.contains(QByteArray(char(start.size()) + start + QByteArray::fromHex("0800080000000000"))));
        const QByteArray interval = QStringLiteral("间隔").toUtf8();
        QVERIFY(
            packet.contains(QByteArray(char(interval.size()) + interval + QByteArray::fromHex("0400010000000000"))));

        // Row: status, null map (2 bits a column, low bits first), name, start.
        const double days = 45000 + (12 * 3600 + 34 * 60 + 56) * 1000.0 / 86400000.0 + 789 / 86400000.0;
        const double written = 45000 + ((12 * 3600 + 34 * 60 + 56) * 1000 + 789) / 86400000.0;
        QVERIFY(qAbs(days - written) < 1e-9);
        // The row holds a status byte, then a 5-byte null map (20 columns × 2 bits = 40 bits),
        // then the name as a 2-byte length 2 followed by "A" in UTF-16, i.e. the bytes A and 0.
        QByteArray row = QByteArray::fromHex("00"
                                             "5454555555")
                         + QByteArray::fromHex("0200") + "A" + '\0';
        row.append(reinterpret_cast<const char *>(&written), 8); // little-endian machine
        // The packet ends with the two bytes of empty table parameters followed directly by the
        // only row.
        QVERIFY(packet.endsWith(QByteArray(QByteArray::fromHex("0000") + row)));
    }

    void anotherWritersFileLoadsByColumnName()
    {
        const CdsFormat::LoadResult loaded = CdsFormat::load(TestPeers::fixture("catalogue/other-writer.cds"));
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        // Inserted rows are data; the deleted record is dropped; original +
        // modified become one row; a modified record alone is data.
        QCOMPARE(loaded.rows.size(), size_t(5));
        // The original and the modified record of one row, merged into one, count as two
        // change-log records.
        QCOMPARE(loaded.mergedChangeLogRecords, 2);
        const Station &a = loaded.rows[0];
        QCOMPARE(a.text(Field::Name), QStringLiteral("甲台"));
        QCOMPARE(a.text(Field::Address), QStringLiteral("http://a.example/live"));
        QCOMPARE(a.value(Field::StartTime).toDateTime(), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
        QCOMPARE(a.interval(), -3);
        QCOMPARE(a.text(Field::Category), QStringLiteral("新闻"));
        QCOMPARE(a.text(Field::Favourite), QStringLiteral("★"));
        QCOMPARE(a.text(Field::Custom1), QStringLiteral("今日收听"));                       // fixed-size 8-bit text
        QVERIFY(a.isNull(Field::Country));                                                  // not in the file
        QCOMPARE(loaded.rows[1].text(Field::Address), QStringLiteral("http://例子.cn/流")); // GB18030
        const Station &merged = loaded.rows[2];
        QCOMPARE(merged.text(Field::Name), QStringLiteral("丙台"));
        QCOMPARE(merged.text(Field::Address), QStringLiteral("http://c.example/new"));
        QCOMPARE(merged.text(Field::Category), QStringLiteral("音乐"));
        QCOMPARE(merged.text(Field::Favourite), QStringLiteral("★"));
        QCOMPARE(merged.interval(), 5);
        // Row 3 has the category column present with an empty text, which is not null.
        QVERIFY(!loaded.rows[3].isNull(Field::Category));
        QVERIFY(loaded.rows[3].text(Field::Category).isEmpty());
        QCOMPARE(loaded.rows[4].text(Field::Name), QStringLiteral("戊台"));
    }

    void everyTruncationIsAnError()
    {
        const QList<QByteArray> packets = {
            readAll(TestPeers::fixture("catalogue/other-writer.cds")),
            CdsFormat::encode(sampleRows()),
        };
        // For each valid packet, every shorter prefix, from 0 bytes up to one byte short, must
        // fail with a message and no rows, so decode never hands back partial data.
        for (const QByteArray &packet : packets) {
            QVERIFY(CdsFormat::decode(packet).ok);
            for (qsizetype length = 0; length < packet.size(); ++length) {
                const CdsFormat::LoadResult result = CdsFormat::decode(packet.left(length));
                QVERIFY2(!result.ok, qPrintable(QString::number(length)));
                QVERIFY(!result.error.isEmpty());
                QVERIFY(result.rows.empty());
            }
        }
    }

    void damagedBytesNeverCrash()
    {
        // Flipped bytes may still give a valid packet; they must never crash
        // or read outside the data.
        const QByteArray original = readAll(TestPeers::fixture("catalogue/other-writer.cds"));
        // A fixed seed makes any failure reproducible.
        QRandomGenerator random(20240229);
        for (int round = 0; round < 5000; ++round) {
            QByteArray packet = original;
            // Each round replaces 1 to 3 random bytes with random values.
            for (int flips = 1 + random.bounded(3); flips > 0; --flips)
                packet[random.bounded(int(packet.size()))] = char(random.bounded(256));
            const CdsFormat::LoadResult result = CdsFormat::decode(packet);
            // Only two outcomes are acceptable, success or a non-empty error; a crash or an
            // out-of-bounds read would stop the run.
            QVERIFY(result.ok || !result.error.isEmpty());
        }
    }

    void malformedPackets_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("message");
        QByteArray badSignature = oneColumnPacket(0, {});
        badSignature[0] = 'X';
        QTest::newRow("signature") << badSignature << "签名";
        // Only four bytes, far short of the 24-byte header.
        QTest::newRow("too short") << QByteArray("\x96\x19\xE0\xBD", 4) << "太短";
        // The largest row count with only 100 bytes after the header must be refused because of
        // its row count.
        QTest::newRow("absurd row count") << oneColumnPacket(0xFFFFFFFF, QByteArray(100, '\0')) << "行数";
        // 60000 columns with 100 zero bytes after the header.
        QByteArray columns = header(60000, 0) + QByteArray(100, '\0');
        QTest::newRow("absurd column count") << columns << "列数";
        // A length prefix much larger than the two bytes that follow it.
        QTest::newRow("text past the end") << oneColumnPacket(1, QByteArray::fromHex("0000"
                                                                                     "ff7f")
                                                                     + "ab")
                                           << "超出";
        // A UTF-16 text needs an even byte count, and here the length is 3 for "abc".
        QTest::newRow("odd UTF-16 length") << oneColumnPacket(1, QByteArray::fromHex("0000"
                                                                                     "0300")
                                                                     + "abc")
                                           << "奇数";
        QByteArray headerSize = oneColumnPacket(0, {});
        // Sets the header length at offset 8 to 10, smaller than the 24 bytes actually present.
        headerSize[8] = 10;
        QTest::newRow("header size") << headerSize << "头部";
        QByteArray nested = oneColumnPacket(0, {});
        // Offset 39 is 24 header bytes, 1 name-length byte, 12 name bytes and the 2 size bytes,
        // which lands on the column's type byte.
        nested[24 + 1 + 12 + 2] = 14; // embedded table
        QTest::newRow("nested table column") << nested << "不受支持";
    }

    void malformedPackets()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QString, message);
        // The message only has to appear somewhere in the error, so each case pins a keyword and
        // not the full wording.
        const CdsFormat::LoadResult result = CdsFormat::decode(packet);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(message), qPrintable(result.error));
    }

    void saveIsAtomicAndReportsFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("rd.cds");
        // The target already exists with the content "old" before the save.
        QVERIFY(writeFile(path, "old"));
        // A hard link sees in-place writes; a rename leaves it on the old file.
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("old-view")).constData())
                == 0);
        QString error;
        QVERIFY(CdsFormat::save(path, sampleRows(), &error));
        QCOMPARE(readAll(path), CdsFormat::encode(sampleRows()));
        // The hard link still reads "old", so save wrote a new file and renamed it over the path
        // instead of writing in place.
        QCOMPARE(readAll(dir.filePath("old-view")), QByteArray("old"));
        // Only rd.cds and old-view are left in the directory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary file left

        // Saving into a directory that does not exist fails, and the error names the path.
        QVERIFY(!CdsFormat::save(dir.filePath("missing/rd.cds"), sampleRows(), &error));
        QVERIFY(error.contains("missing"));
        // Loading a missing file fails, and the error names the file.
        const CdsFormat::LoadResult missing = CdsFormat::load(dir.filePath("nothing.cds"));
        QVERIFY(!missing.ok);
        QVERIFY(missing.error.contains("nothing.cds"));
    }

    void seedCatalogue()
    {
        const CdsFormat::LoadResult seed = CdsFormat::load(seedFile());
        QVERIFY2(seed.ok, qPrintable(seed.error));
        // The seed's row count is only checked against loose bounds.
        QVERIFY(seed.rows.size() > 3600 && seed.rows.size() < 3800);
        int audio = 0;
        int tv = 0;
        for (const Station &station : seed.rows) {
            // The plan and scheduling fields are null in every seed station.
            for (Field field : {Field::StartTime, Field::EndTime, Field::Favourite, Field::PlanKind,
                                Field::FinishAction, Field::Cycle, Field::Interval, Field::Group, Field::Custom1})
                QVERIFY(station.isNull(field));
            QVERIFY(!station.text(Field::Name).isEmpty());
            QVERIFY(!station.text(Field::Address).isEmpty());
            // Each row must be an audio station or a TV station, which the sum after the loop
            // confirms. TV rows repeat the TV text in VideoKind, while audio rows leave it null.
            if (station.text(Field::StationKind) == Vocab::kAudioStation) {
                ++audio;
                QVERIFY(station.isNull(Field::VideoKind));
            } else if (station.text(Field::StationKind) == Vocab::kTvStation) {
                ++tv;
                QCOMPARE(station.text(Field::VideoKind), Vocab::kTvStation);
            }
        }
        QCOMPARE(audio + tv, int(seed.rows.size()));
        QVERIFY(audio > 2000 && tv > 1400);
    }

    void kescatDumpBuildRoundTrips()
    {
        QTemporaryDir dir;
        // The seed: dump, build the dump, same bytes.
        const KescatRun seedDump = kescat({"dump", seedFile()});
        QCOMPARE(seedDump.exitCode, 0);
        QVERIFY(writeFile(dir.filePath("seed.tsv"), seedDump.out));
        QCOMPARE(kescat({"build", dir.filePath("seed.tsv"), dir.filePath("seed.cds")}).exitCode, 0);
        QCOMPARE(readAll(dir.filePath("seed.cds")), readAll(seedFile()));

        // A dump with every kind of cell: build, dump, same text.
        QStringList header;
        for (int i = 0; i < kFieldCount; ++i)
            header << fieldName(static_cast<Field>(i));
        // \N marks a null cell. Cell 0 holds escaped tab, backslash, newline and carriage return;
        // cell 1 is an empty text; cells 4 and 5 are date-times; and cell 12 is the smallest
        // 32-bit integer.
        QStringList full(kFieldCount, "\\N");
        full[0] = "a\\tb\\\\c\\nd\\re";
        full[1] = "";
        full[4] = "2024-02-29T23:59:59.999";
        full[5] = "1899-12-29T06:00:00";
        full[12] = "-2147483648";
        // An escaped backslash before N reads back as the two-character text \N, not as null.
        full[19] = "\\\\N";
        const QStringList empty(kFieldCount, "\\N");
        const QByteArray tsv = (header.join('\t') + '\n' + full.join('\t') + '\n' + empty.join('\t') + '\n').toUtf8();
        QVERIFY(writeFile(dir.filePath("in.tsv"), tsv));
        QCOMPARE(kescat({"build", dir.filePath("in.tsv"), dir.filePath("in.cds")}).exitCode, 0);
        const KescatRun dumped = kescat({"dump", dir.filePath("in.cds")});
        QCOMPARE(dumped.exitCode, 0);
        // Dumping the built file gives back the input text exactly, header row included.
        QCOMPARE(dumped.out, tsv);
        const CdsFormat::LoadResult built = CdsFormat::load(dir.filePath("in.cds"));
        QCOMPARE(built.rows[0].text(Field::Name), QStringLiteral("a\tb\\c\nd\re"));
        QVERIFY(!built.rows[0].isNull(Field::Country) && built.rows[0].text(Field::Country).isEmpty());
        QCOMPARE(built.rows[0].text(Field::Custom2), QStringLiteral("\\N"));
    }

    void kescatBuildReadsListsInAnyOrder()
    {
        QTemporaryDir dir;
        // No \N anywhere: a hand-written list, its empty cells are null.
        QVERIFY(writeFile(dir.filePath("list.tsv"),
                          "电台类型\t电台名称\t视频类型\r\n普通电台\t甲\t\r\n电视台\t乙\t电视台\r\n"));
        QCOMPARE(kescat({"build", dir.filePath("list.tsv"), dir.filePath("list.cds")}).exitCode, 0);
        CdsFormat::LoadResult list = CdsFormat::load(dir.filePath("list.cds"));
        QCOMPARE(list.rows.size(), size_t(2));
        QCOMPARE(list.rows[0].text(Field::Name), QStringLiteral("甲"));
        QVERIFY(list.rows[0].isNull(Field::VideoKind));
        QVERIFY(list.rows[0].isNull(Field::Country));
        QCOMPARE(list.rows[1].text(Field::VideoKind), QStringLiteral("电视台"));
        // The same list read as a dump: empty cells are empty texts.
        QCOMPARE(kescat({"build", dir.filePath("list.tsv"), dir.filePath("list.cds"), "--empty-text"}).exitCode, 0);
        list = CdsFormat::load(dir.filePath("list.cds"));
        QVERIFY(!list.rows[0].isNull(Field::VideoKind));

        // Each bad list must make build exit with 1 and leave the given text on standard error.
        // The third case's second line has one cell for two columns, so the error cites :2:.
        const QList<QPair<QByteArray, QByteArray>> bad = {
            {"电台名称\t未知\n甲\t乙\n", "unknown column"},
            {"电台名称\t电台名称\n甲\t乙\n", "twice"},
            {"电台名称\t电台国家\n甲\n", ":2:"},
            {"电台名称\n\\x\n", "escape"},
            {"开始时间\n2024-13-01T00:00:00\n", "date-time"},
            {"间隔\n12a\n", "integer"},
            {"电台名称\n" + QByteArray(256, 'x') + "\n", "longer"},
        };
        for (const auto &[text, message] : bad) {
            QVERIFY(writeFile(dir.filePath("bad.tsv"), text));
            const KescatRun run = kescat({"build", dir.filePath("bad.tsv"), dir.filePath("bad.cds")});
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(message), run.err.constData());
        }
        // A row too long for its field is left out on request.
        QVERIFY(writeFile(dir.filePath("long.tsv"), "电台名称\n" + QByteArray(256, 'x') + "\n甲\n"));
        QCOMPARE(kescat({"build", dir.filePath("long.tsv"), dir.filePath("long.cds"), "--skip-overlong"}).exitCode, 0);
        // Only the 甲 row is kept.
        QCOMPARE(CdsFormat::load(dir.filePath("long.cds")).rows.size(), size_t(1));
    }

    // Amend rows find their target by 电台地址. Lines starting with # are skipped anywhere in the
    // file, and columns may come in any order.
    void kescatBuildAmendsRowsByAddress()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("list.tsv"),
                          "电台名称\t电台类别\t电台地址\n甲\t新闻\thttp://a/\n乙\t综合\thttp://b/\n"));
        QVERIFY(writeFile(dir.filePath("amend.tsv"),
                          "# comments go anywhere\n电台地址\t电台类别\t电台名称\n# why\nhttp://b/\t英语\t\n"));
        const KescatRun run = kescat(
            {"build", dir.filePath("list.tsv"), dir.filePath("list.cds"), "--amend", dir.filePath("amend.tsv")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const CdsFormat::LoadResult list = CdsFormat::load(dir.filePath("list.cds"));
        QCOMPARE(list.rows.size(), size_t(2));
        QCOMPARE(list.rows[0].text(Field::Category), QStringLiteral("新闻"));
        QCOMPARE(list.rows[1].text(Field::Category), QStringLiteral("英语"));
        QCOMPARE(list.rows[1].text(Field::Name), QStringLiteral("乙")); // an empty cell keeps the value

        // Amendments that no longer fit the list stop the build.
        const QList<QPair<QByteArray, QByteArray>> bad = {
            {"电台地址\t电台类别\nhttp://gone/\t英语\n", "amend.tsv:2: 0 rows"},
            {"电台地址\t电台类别\nhttp://a/\t英语\nhttp://a/\t新闻\n", "amended twice"},
            {"电台类别\n英语\n", "need the column"},
            {"电台地址\t自定义2\nhttp://a/\t欧洲\n", "is not in"},
        };
        for (const auto &[text, message] : bad) {
            QVERIFY(writeFile(dir.filePath("amend.tsv"), text));
            const KescatRun failed = kescat(
                {"build", dir.filePath("list.tsv"), dir.filePath("bad.cds"), "--amend", dir.filePath("amend.tsv")});
            QCOMPARE(failed.exitCode, 1);
            QVERIFY2(failed.err.contains(message), failed.err.constData());
        }
        // Two list rows share one address, so the amendment matches 2 rows and the build fails.
        QVERIFY(writeFile(dir.filePath("twice.tsv"), "电台名称\t电台地址\n甲\thttp://a/\n乙\thttp://a/\n"));
        QVERIFY(writeFile(dir.filePath("amend.tsv"), "电台地址\t电台名称\nhttp://a/\t丙\n"));
        const KescatRun ambiguous = kescat(
            {"build", dir.filePath("twice.tsv"), dir.filePath("bad.cds"), "--amend", dir.filePath("amend.tsv")});
        QCOMPARE(ambiguous.exitCode, 1);
        QVERIFY2(ambiguous.err.contains("2 rows"), ambiguous.err.constData());
    }

    void kescatFilter()
    {
        // The quoted value ends in a * wildcard. Output is one matching name per line, each
        // followed by a newline, so the last split piece is empty.
        const KescatRun bbc = kescat({"filter", seedFile(), "电台名称='bbc radio*'", "--case-insensitive"});
        QCOMPARE(bbc.exitCode, 0);
        const QList<QByteArray> names = bbc.out.split('\n');
        QVERIFY(names.size() > 3);
        QCOMPARE(names.last(), QByteArray());
        for (qsizetype i = 0; i + 1 < names.size(); ++i)
            QVERIFY(names[i].toLower().startsWith("bbc radio"));
        // Without --case-insensitive the same pattern matches nothing in the seed.
        QCOMPARE(kescat({"filter", seedFile(), "电台名称='bbc radio*'"}).out, QByteArray());

        // The quote inside O'Brien ends the quoted value early. kescat exits with 2 and writes
        // only to standard error.
        const KescatRun error = kescat({"filter", seedFile(), "电台名称 ='O'Brien*'"});
        QCOMPARE(error.exitCode, 2);
        QVERIFY(!error.err.isEmpty());
        QVERIFY(error.out.isEmpty());

        // In the other writer's file, 甲台 and the merged 丙台 are the rows whose 收藏 is ★, printed in
        // row order.
        const KescatRun other = kescat({"filter", TestPeers::fixture("catalogue/other-writer.cds"), "收藏='★'"});
        QCOMPARE(other.out, QStringLiteral("甲台\n丙台\n").toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestCdsFormat)
#include "TestCdsFormat.moc"

// The TV mode's rules without a window: the recommended list file, the moves
// over TV rows with their messages and the random draw, and listen-to-TV
// mode's rewrite and restore.

#include "catalogue/StationTable.h"
#include "playback/Selection.h"
#include "support/RecordingPrompter.h"
#include "tv/ListenToTv.h"
#include "tv/TvList.h"
#include "tv/TvNavigator.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

namespace {

// Builds one catalogue row whose address is a local URL ending in the name, so each row's address
// is unique and can be checked after a restore. Only TV rows get the video kind, and the listen
// address is set only when one is given.
Station row(const QString &name, bool tv, const QString &webAddress = {})
{
    Station s;
    s.setText(Field::Name, name);
    s.setText(Field::Country, QStringLiteral("中国"));
    s.setText(Field::Address, QStringLiteral("http://127.0.0.1:9/") + name);
    s.setText(Field::StationKind, tv ? Vocab::kTvStation : Vocab::kAudioStation);
    if (tv)
        s.setText(Field::VideoKind, Vocab::kTvStation);
    if (!webAddress.isEmpty())
        s.setText(Field::ListenAddress, webAddress);
    return s;
}

// Returns the raw bytes, so the test sees the exact encoding and line ends the list file was
// written with. A file that cannot be opened gives an empty array.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestTvRules : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Each case pairs a file's bytes with the list that load should yield. Duplicates are compared
    // without case, the first spelling is kept and the rest is sorted. The Chinese case expects 上
    // before 北, which is the order of their character codes.
    void recommendedListIsSortedWithoutDuplicates_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("items");
        QTest::addRow("case-blind duplicate") << QByteArray("B\r\nA\r\nb\r\n") << QStringList{"A", "B"};
        QTest::addRow("first spelling kept")
            << QByteArray("cctv-2\r\nCCTV-1\r\nCCTV-2\r\ncctv-1") << QStringList{"CCTV-1", "cctv-2"};
        QTest::addRow("chinese, LF only")
            << QByteArray("北京卫视\n上海东方卫视\n北京卫视\n") << QStringList{"上海东方卫视", "北京卫视"};
        // The same text as GB18030 bytes must load to the same item, so the loader has to read
        // more than UTF-8.
        QStringEncoder gb18030("GB18030");
        QTest::addRow("windows code page")
            << QByteArray(gb18030.encode(QStringLiteral("湖南卫视\r\n"))) << QStringList{"湖南卫视"};
        // An empty file loads as an empty list, not as a failure, unlike the missing file in the
        // next test.
        QTest::addRow("empty") << QByteArray() << QStringList{};
    }
    void recommendedListIsSortedWithoutDuplicates()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, items);
        // The file is rewritten for each data row; Truncate drops the bytes left over from a
        // previous, longer case.
        const QString path = m_dir.filePath("list.txt");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file);
        out.close();
        const std::optional<QStringList> loaded = TvList(path).load();
        QVERIFY(loaded);
        QCOMPARE(*loaded, items);
    }

    void addingAppendsTrimmedLinesAndClearingDeletes()
    {
        const TvList list(m_dir.filePath("added.txt"));
        QVERIFY(!list.load()); // unreadable: the drop-down keeps its items
        // add trims spaces, tabs and the carriage return at both ends and returns the text it
        // stored.
        QCOMPARE(list.add(QStringLiteral(" \tCCTV-1 综合频道\r ")), QString("CCTV-1 综合频道"));
        QCOMPARE(list.add(QStringLiteral("CCTV-1 综合频道")), QString("CCTV-1 综合频道"));
        // Adding a duplicate still appends it, so the file holds both lines, in UTF-8 with CRLF
        // ends; only load folds them into one.
        QCOMPARE(readAll(list.file()), QStringLiteral("CCTV-1 综合频道\r\nCCTV-1 综合频道\r\n").toUtf8());
        QCOMPARE(*list.load(), QStringList{"CCTV-1 综合频道"});
        QCOMPARE(TvList::addedMessage("CCTV-1"), QString("<CCTV-1> 已成功添加到推荐列表中。"));
        // clear deletes the file itself rather than emptying it.
        QVERIFY(list.clear());
        QVERIFY(!QFile::exists(list.file()));
        QVERIFY(list.clear()); // nothing to delete is no failure
        // A folder that cannot hold the file: nothing is added.
        QVERIFY(!TvList(m_dir.filePath("missing/list.txt")).add("x"));
    }

    // The rows are TV, TV, radio. The moves run from the first row to the end and back, checking
    // the result code, the current row and the message for each code.
    void previousAndNextOverTvRows()
    {
        StationTable table;
        table.setRows({row("电视一", true), row("电视二", true), row("电台三", false)});
        TvNavigator navigator(table);
        table.first();
        QCOMPARE(navigator.previous(), TvNavigator::Move::AtFirst);
        // The second argument of message picks the wording for the direction: false here for a
        // backward move, true below for forward ones, where NotTv reads as the last-TV-station
        // notice.
        QCOMPARE(TvNavigator::message(TvNavigator::Move::AtFirst, false), QString("已经是第一个电视台！"));
        QCOMPARE(navigator.next(), TvNavigator::Move::Moved);
        QCOMPARE(table.text(Field::Name), QString("电视二"));
        // Onto a radio row: moved there, and the user is told.
        QCOMPARE(navigator.next(), TvNavigator::Move::NotTv);
        QCOMPARE(table.text(Field::Name), QString("电台三"));
        QCOMPARE(TvNavigator::message(TvNavigator::Move::NotTv, true), QString("已经是最后一个电视台！"));
        // On the last row: no move and no message.
        QCOMPARE(navigator.next(), TvNavigator::Move::AtLast);
        QCOMPARE(table.text(Field::Name), QString("电台三"));
        QVERIFY(TvNavigator::message(TvNavigator::Move::AtLast, true).isEmpty());
        // previous from the radio row lands on the nearest TV row, 电视二.
        QCOMPARE(navigator.previous(), TvNavigator::Move::Moved);
        QCOMPARE(table.text(Field::Name), QString("电视二"));
    }

    // Every TV row can be drawn, the last one too, and no other row ever is;
    // the TV filter stays on the view.
    void randomDrawsAnyTvRow()
    {
        StationTable table;
        table.setRows({row("电台甲", false), row("电视一", true), row("电台乙", false), row("电视二", true),
                       row("电视三", true)});
        // A fixed seed makes the 300 draws repeat from run to run, so the count bounds below
        // cannot fail at random.
        QRandomGenerator random(7);
        TvNavigator navigator(table, &random);
        QHash<QString, int> drawn;
        for (int draw = 0; draw < 300; ++draw) {
            QCOMPARE(navigator.random(), TvNavigator::Move::Moved);
            ++drawn[table.text(Field::Name)];
        }
        // The drawn names must be exactly the three TV rows: the radio rows 电台甲 and 电台乙 never come
        // up, and 电视三, the last row, does.
        QCOMPARE(QSet<QString>(drawn.keyBegin(), drawn.keyEnd()), (QSet<QString>{"电视一", "电视二", "电视三"}));
        for (int count : std::as_const(drawn))
            QVERIFY2(count > 60, "a uniform draw gives each of three rows about 100 of 300");
        // After the draws the table stays filtered to rows whose video kind is TV, so its count is
        // 3 of the 5 rows.
        QCOMPARE(table.filter(), QString("视频类型='电视台'"));
        QVERIFY(table.isFiltered());
        QCOMPARE(table.count(), 3);

        StationTable radioOnly;
        radioOnly.setRows({row("电台甲", false)});
        // With no TV row, random reports Nothing instead of moving.
        QCOMPARE(TvNavigator(radioOnly).random(), TvNavigator::Move::Nothing);
    }

    void listenToTvRewritesRowsUntilTurnedOff()
    {
        // The table is saved and reloaded from a file, so turnOff can be checked both in memory
        // and on disk.
        const QString file = m_dir.filePath("rd.cds");
        StationTable table;
        // 电视一 has an HLS playlist as its listen address, with the extension in upper case; 电视二 has
        // a web page; 电台三 is radio.
        table.setRows({row("电视一", true, "http://127.0.0.1:9/live/INDEX.M3U8"),
                       row("电视二", true, "http://x/y.html"), row("电台三", false)});
        QVERIFY(table.saveAs(file));
        QVERIFY(table.load(file));

        ListenToTv listen;
        // With the mode on, selecting 电视一 shows it as an audio station with no video kind, and its
        // listen address becomes both the row's address and the play address.
        listen.turnOn(table);
        Selection selection;
        QVERIFY(table.locate("电视一"));
        selection.refresh(table, true);
        table.post();
        QCOMPARE(table.text(Field::StationKind), Vocab::kAudioStation);
        QVERIFY(table.text(Field::VideoKind).isEmpty());
        QCOMPARE(table.text(Field::Address), QString("http://127.0.0.1:9/live/INDEX.M3U8"));
        QCOMPARE(selection.playAddress, QString("http://127.0.0.1:9/live/INDEX.M3U8"));
        // Without an HLS web address the row stays a TV station.
        QVERIFY(table.locate("电视二"));
        selection.refresh(table, true);
        QCOMPARE(table.text(Field::StationKind), Vocab::kTvStation);
        // The edits made while the mode is on must commit before turnOff is called.
        QVERIFY(table.commit());

        // turnOff restores the original kind, video kind and address both in the open table and in
        // the file, as the reread table shows.
        QVERIFY(listen.turnOff(table));
        QVERIFY(!listen.isOn());
        StationTable reread;
        QVERIFY(reread.load(file));
        for (StationTable *t : {&table, &reread}) {
            QVERIFY(t->locate("电视一"));
            QCOMPARE(t->text(Field::StationKind), Vocab::kTvStation);
            QCOMPARE(t->text(Field::VideoKind), Vocab::kTvStation);
            QCOMPARE(t->text(Field::Address), QString("http://127.0.0.1:9/电视一"));
        }
    }
};

QTEST_GUILESS_MAIN(TestTvRules)
#include "TestTvRules.moc"

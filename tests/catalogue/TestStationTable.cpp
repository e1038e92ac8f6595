/*
 * Tests StationTable, a cursor over a vector of Station rows. Rows are loaded with setRows. A view
 * is built from them by an optional filter expression and sort field, and a one-based cursor
 * (recNo) walks that view. Edits go to a buffer until post, cancel or a cursor move. Further tests
 * cover saving and reloading through CdsFormat, the name-hash column kept beside the rows, the
 * signals sent as the view changes, and StationTableModel as an item model over the view. Each
 * test builds its own table from the seven-row catalogue, so no state passes between tests.
 */
#include "catalogue/CdsFormat.h"
#include "catalogue/StationTable.h"
#include "catalogue/StationTableModel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace kes;

namespace {

// A default QString() argument leaves country or video kind null rather than set to an empty text,
// which is what the isNull checks elsewhere expect of untouched fields.
Station station(const QString &name, const QString &country = QString(), const QString &videoKind = QString())
{
    Station s;
    s.setText(Field::Name, name);
    if (!country.isNull())
        s.setText(Field::Country, country);
    if (!videoKind.isNull())
        s.setText(Field::VideoKind, videoKind);
    return s;
}

// Data order: a small catalogue with a duplicate name and mixed scripts.
std::vector<Station> catalogue()
{
    // The trailing numbers are one-based data positions, the same numbers recNo gives while no
    // sort or filter applies. Rows 3 and 5 share a name so tests can see which of the two locate
    // and the sort pick.
    return {
        station("上海之声", "中国"),           // 1
        station("BBC World Service", "英国"),  // 2
        station("北京新闻", "中国", "电视台"), // 3
        station("abc", "美国"),                // 4
        station("北京新闻", "中国"),           // 5 (same name as 3)
        station("ABD", "美国"),                // 6
        station("bbc radio 1", "英国"),        // 7
    };
}

// Reads through viewRow, so the list follows the current filter and sort, not data order. viewRow
// takes zero-based positions while recNo counts from one.
QStringList viewNames(const StationTable &table)
{
    QStringList names;
    for (int i = 0; i < table.count(); ++i)
        names << table.viewRow(i).text(Field::Name);
    return names;
}

// Gives an empty array when the file cannot be opened, so a later comparison fails instead of the
// run aborting.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestStationTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Setting a filter only stores it; the view changes when setFiltered(true) is called. 'bbc*'
    // matches by prefix and, until the case option is set, with case counting, so first only "bbc
    // radio 1" passes and then both BBC rows do.
    void filterViewAndCaseOption()
    {
        StationTable table;
        table.setRows(catalogue());
        QCOMPARE(table.count(), 7);
        QVERIFY(table.setFilter("电台名称='bbc*'"));
        QCOMPARE(table.count(), 7); // filtering still off
        table.setFiltered(true);
        QCOMPARE(viewNames(table), QStringList{"bbc radio 1"});
        table.setCaseInsensitive(true);
        QCOMPARE(viewNames(table), (QStringList{"BBC World Service", "bbc radio 1"}));
        // Changing the case option rebuilds the view and puts the cursor on its first row.
        QCOMPARE(table.recNo(), 1);

        // A filter that does not parse changes nothing.
        QVERIFY(!table.setFilter("电台名称 ='O'Brien*'"));
        // The refused text leaves a message, while the earlier filter and its two-row view stay as
        // they were.
        QVERIFY(!table.errorString().isEmpty());
        QCOMPARE(table.filter(), QStringLiteral("电台名称='bbc*'"));
        QCOMPARE(table.count(), 2);

        // Of the seven rows, row 3 is a TV station and rows 1, 3 and 5 are in 中国, so rows 2, 4, 6
        // and 7 remain. Their null video kind passes the <> test, giving 4.
        QVERIFY(table.setFilter("视频类型<>'电视台'and 电台国家<>'中国'"));
        QCOMPARE(table.count(), 4);
        // An empty filter is accepted and shows every row even while filtering is on.
        QVERIFY(table.setFilter(""));
        QCOMPARE(table.count(), 7);
        QVERIFY(table.setFilter("电台国家='中国'"));
        // With filtering off all seven rows show although a filter text is still set.
        table.setFiltered(false);
        QCOMPARE(table.count(), 7);
    }

    void sortIsStableAndByCollation()
    {
        StationTable table;
        table.setRows(catalogue());
        QVERIFY(table.setSortField("电台名称"));
        // Letters alphabetically whatever their case, Chinese by pinyin
        // (北 bei before 上 shang), equal names in data order.
        QCOMPARE(viewNames(table),
                 (QStringList{"abc", "ABD", "bbc radio 1", "BBC World Service", "北京新闻", "北京新闻", "上海之声"}));
        // dataIndex maps a zero-based view position to a zero-based data index. View 4 is data
        // index 2 (row 3) and view 5 is data index 4 (row 5), so equal names keep data order.
        QCOMPARE(table.dataIndex(4), 2);
        QCOMPARE(table.dataIndex(5), 4);
        // An unknown field name is refused and the previous sort field is kept.
        QVERIFY(!table.setSortField("不存在"));
        QCOMPARE(table.sortField(), QStringLiteral("电台名称"));

        // Sorting keeps the current row; no sort field is data order.
        QVERIFY(table.locate("上海之声"));
        // Back in data order 上海之声 is data row 1, so the cursor that followed it reports recNo 1.
        QVERIFY(table.setSortField(""));
        QCOMPARE(table.recNo(), 1);
        QCOMPARE(table.text(Field::Name), QStringLiteral("上海之声"));

        // Date-times: null first, then in time order.
        std::vector<Station> rows = catalogue();
        // Only rows 1 and 2 get a start time. The other five are null and sort first, so mid(5)
        // holds the two timed rows, row 2's earlier time first.
        rows[0].setDateTime(Field::StartTime, CdsDateTime::fromDateTime(QDateTime(QDate(2024, 1, 2), QTime(8, 0))));
        rows[1].setDateTime(Field::StartTime, CdsDateTime::fromDateTime(QDateTime(QDate(2024, 1, 1), QTime(9, 0))));
        table.setRows(rows);
        QVERIFY(table.setSortField("开始时间"));
        QCOMPARE(viewNames(table).mid(5), (QStringList{"BBC World Service", "上海之声"}));
    }

    void locateFindsTheFirstOfTheView()
    {
        StationTable table;
        table.setRows(catalogue());
        QVERIFY(table.locate("北京新闻"));
        // In data order the first 北京新闻 is row 3, the one with a video kind.
        QCOMPARE(table.recNo(), 3);
        QCOMPARE(table.text(Field::VideoKind), QStringLiteral("电视台"));
        // Exact comparison: case counts; a miss leaves the cursor.
        QVERIFY(!table.locate("bbc world service"));
        QCOMPARE(table.recNo(), 3);
        // In another sort order the first is another row.
        QVERIFY(table.setSortField("视频类型"));
        QVERIFY(table.locate("北京新闻"));
        QVERIFY(table.text(Field::VideoKind).isEmpty());
        // Only the view is searched.
        QVERIFY(table.setFilter("电台国家='英国'"));
        table.setFiltered(true);
        QVERIFY(!table.locate("北京新闻"));
        QVERIFY(table.locate("bbc radio 1"));
    }

    void locateFollowsEditsAndAppends()
    {
        // The pattern of an import: locate, then edit or append, by turns.
        for (const QString &sortField : {QString(), QStringLiteral("电台名称")}) {
            StationTable table;
            table.setRows(catalogue());
            QVERIFY(table.setSortField(sortField));
            QVERIFY(!table.locate("新台"));
            table.append();
            table.setText(Field::Name, "新台");
            table.post();
            QVERIFY(table.locate("abc"));
            QVERIFY(table.locate("新台"));
            QCOMPARE(table.text(Field::Name), QStringLiteral("新台"));
            table.append();
            // This row comes after the original abc in data order, so locating abc must still find
            // the original with country 美国 until that one is renamed.
            table.setText(Field::Name, "abc"); // a second abc, later in data order
            table.setText(Field::Country, "新");
            table.post();
            QVERIFY(table.locate("abc"));
            QCOMPARE(table.text(Field::Country), QStringLiteral("美国"));
            // Renaming the original leaves the appended row as the only abc, so the next locate
            // finds the one with country 新.
            table.setText(Field::Name, "abd");
            table.post();
            QVERIFY(table.locate("abc"));
            QCOMPARE(table.text(Field::Country), QStringLiteral("新"));
            QVERIFY(table.locate("abd"));
            QCOMPARE(table.text(Field::Country), QStringLiteral("美国"));
            // An edit to a field other than the name must leave both names locatable.
            table.setText(Field::Favourite, Vocab::kFavouriteMark);
            table.post();
            QVERIFY(table.locate("新台"));
            QVERIFY(table.locate("abd"));
        }
    }

    void cursor()
    {
        StationTable table;
        // An empty table reports recNo 0, is at both ends, refuses edit, and gives a current row
        // whose name is null.
        QCOMPARE(table.recNo(), 0);
        QVERIFY(table.eof() && table.bof());
        QVERIFY(!table.next());
        QVERIFY(!table.edit());
        QVERIFY(table.current().isNull(Field::Name));
        table.setRows(catalogue());
        QCOMPARE(table.recNo(), 1);
        QVERIFY(table.bof() && !table.eof());
        QVERIFY(table.next());
        QCOMPARE(table.recNo(), 2);
        // moveBy returns the steps actually taken. From row 2, +3 reaches row 5; +10 from row 5
        // stops at row 7 after 2 steps and sets eof; -100 from row 7 moves -6 to row 1 and sets
        // bof.
        QCOMPARE(table.moveBy(3), 3);
        QCOMPARE(table.recNo(), 5);
        QCOMPARE(table.moveBy(10), 2);
        QVERIFY(table.eof());
        QVERIFY(!table.next());
        QCOMPARE(table.moveBy(-100), -6);
        QVERIFY(table.bof());
        QVERIFY(!table.prior());
        QVERIFY(table.setRecNo(7));
        QCOMPARE(table.text(Field::Name), QStringLiteral("bbc radio 1"));
        // Out-of-range numbers (0 and 8 for seven rows) are refused and the cursor stays on row 7.
        QVERIFY(!table.setRecNo(8));
        QVERIFY(!table.setRecNo(0));
        QCOMPARE(table.recNo(), 7);
        table.last();
        QCOMPARE(table.recNo(), 7);
        table.first();
        QCOMPARE(table.recNo(), 1);

        // eof turns true only once next fails on the last row, so this first/next loop visits all
        // seven rows.
        int walked = 0;
        for (table.first(); !table.eof(); table.next())
            ++walked;
        QCOMPARE(walked, 7);
    }

    void editPostCancelDelete()
    {
        StationTable table;
        table.setRows(catalogue());
        QVERIFY(table.setRecNo(2));
        // setText on a browsing row starts an edit by itself. text() then reads the edit buffer,
        // while viewRow still shows the posted data.
        QVERIFY(table.setText(Field::Favourite, Vocab::kFavouriteMark)); // starts the edit
        QCOMPARE(table.state(), StationTable::State::Edit);
        QCOMPARE(table.text(Field::Favourite), Vocab::kFavouriteMark); // the buffer
        QVERIFY(table.viewRow(1).isNull(Field::Favourite));            // not posted yet
        table.cancel();
        QVERIFY(table.text(Field::Favourite).isEmpty());

        // setValue takes a field caption and converts the value. A text that is not a number for
        // 间隔 is refused, and so is an unknown caption.
        QVERIFY(table.setValue("间隔", 30));
        QVERIFY(!table.setValue("间隔", "thirty"));
        QVERIFY(!table.setValue("没有", 1));
        QVERIFY(table.setValue("开始时间", QDateTime(QDate(2024, 5, 1), QTime(7, 30))));
        // Moving the cursor posts the pending edit first. rows()[1] is data row 2, the one that
        // was edited.
        table.next(); // moving posts
        QCOMPARE(table.state(), StationTable::State::Browse);
        QCOMPARE(table.rows()[1].interval(), 30);
        QCOMPARE(table.rows()[1].value(Field::StartTime).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(7, 30)));

        // Delete: the next row becomes current.
        QVERIFY(table.locate("abc"));
        // Deleting abc (row 4) makes the next row, row 5 北京新闻, current.
        QVERIFY(table.deleteCurrent());
        QCOMPARE(table.rowCount(), 6);
        QCOMPARE(table.text(Field::Name), QStringLiteral("北京新闻"));
        table.last();
        // The last row has no next row, so after deleting it the new last row, ABD, becomes
        // current.
        QVERIFY(table.deleteCurrent());
        QCOMPARE(table.text(Field::Name), QStringLiteral("ABD"));

        // Append: a new row at the end of the data.
        table.append();
        QVERIFY(table.current().isNull(Field::Name));
        table.setText(Field::Name, "新台");
        table.post();
        QCOMPARE(table.rowCount(), 6);
        QCOMPARE(table.text(Field::Name), QStringLiteral("新台"));
        QCOMPARE(table.recNo(), 6);
    }

    void postedRowsFollowTheView()
    {
        StationTable table;
        table.setRows(catalogue());
        QVERIFY(table.setSortField("电台名称"));
        QVERIFY(table.setFilter("电台国家<>'英国'"));
        table.setFiltered(true);
        // Excluding 英国 leaves 上海之声, 北京新闻 twice, abc and ABD, sorted as abc, ABD, 北京新闻, 北京新闻, 上海之声.
        QCOMPARE(table.count(), 5);

        // Renamed: moves to its sorted place, stays current.
        QVERIFY(table.locate("abc"));
        // 南方之声 (nan) sorts between 北京 (bei) and 上海 (shang), so the renamed row moves to view
        // position 4.
        table.setText(Field::Name, "南方之声");
        table.post();
        QCOMPARE(viewNames(table), (QStringList{"ABD", "北京新闻", "北京新闻", "南方之声", "上海之声"}));
        QCOMPARE(table.text(Field::Name), QStringLiteral("南方之声"));
        QCOMPARE(table.recNo(), 4);

        // No longer matching: leaves the view; the next row becomes current.
        table.setText(Field::Country, "英国");
        table.post();
        QCOMPARE(table.count(), 4);
        QCOMPARE(table.text(Field::Name), QStringLiteral("上海之声"));

        // Appended rows appear only when they match.
        table.append();
        table.setText(Field::Name, "Zed FM");
        table.setText(Field::Country, "英国");
        table.post();
        QCOMPARE(table.count(), 4);
        table.append();
        table.setText(Field::Name, "Aardvark");
        table.post();
        QCOMPARE(table.count(), 5);
        QCOMPARE(table.recNo(), 1);
        QCOMPARE(table.rowCount(), 9);

        // With the case option the folded texts of edited rows are used.
        table.setCaseInsensitive(true);
        // The new filter replaces the old one. Of the nine names only Zed FM contains FM, and with
        // the case option the lower-case rename still matches, while plain Zed leaves an empty
        // view with recNo 0.
        QVERIFY(table.setFilter("电台名称 like '%FM%'"));
        QCOMPARE(viewNames(table), QStringList{"Zed FM"});
        table.setText(Field::Name, "Zed fm");
        table.post();
        QCOMPARE(viewNames(table), QStringList{"Zed fm"});
        table.setText(Field::Name, "Zed");
        table.post();
        QVERIFY(table.isEmpty());
        QCOMPARE(table.recNo(), 0);
    }

    void commitIsAtomicAndReloadKeepsTheView()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("rd.cds");
        StationTable table;
        table.setRows(catalogue());
        // Commit needs a file name, so it fails before setFileName.
        QVERIFY(!table.commit()); // no file yet
        table.setFileName(path);
        QVERIFY(table.commit());
        // A hard link keeps the old inode. If the save wrote into the file in place, the link
        // would show the new content instead of the first save's bytes.
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("before")).constData())
                == 0);

        QVERIFY(table.setSortField("电台名称"));
        QVERIFY(table.setFilter("电台国家='中国'"));
        table.setFiltered(true);
        QVERIFY(table.locate("上海之声"));
        // The current row 上海之声 is data row 1, so rows[0] of the saved file carries the mark. The
        // table is left browsing after the save.
        QVERIFY(table.markAndSave());
        QCOMPARE(table.state(), StationTable::State::Browse);
        // The save replaced the file (the old inode still holds the old table).
        QCOMPARE(readAll(dir.filePath("before")), CdsFormat::encode(catalogue()));
        CdsFormat::LoadResult saved = CdsFormat::load(path);
        QCOMPARE(saved.rows[0].text(Field::Custom1), Vocab::kListenedToday);

        table.setText(Field::Group, "我的");
        // The pending group edit is posted, saved and reloaded, and the filter text, filtering
        // flag and sort field come back with the cursor on the first view row.
        QVERIFY(table.commitAndReload());
        QCOMPARE(table.filter(), QStringLiteral("电台国家='中国'"));
        QVERIFY(table.isFiltered());
        QCOMPARE(table.sortField(), QStringLiteral("电台名称"));
        QCOMPARE(viewNames(table), (QStringList{"北京新闻", "北京新闻", "上海之声"}));
        QCOMPARE(table.recNo(), 1);
        QVERIFY(table.locate("上海之声"));
        QCOMPARE(table.text(Field::Group), QStringLiteral("我的"));
        QCOMPARE(table.text(Field::Custom1), Vocab::kListenedToday);

        // A failed load keeps the table; a failed save reports itself.
        QVERIFY(!table.load(dir.filePath("none.cds")));
        QCOMPARE(table.rowCount(), 7);
        table.setFileName(dir.filePath("no/such/dir/rd.cds"));
        QVERIFY(!table.commit());
        QVERIFY(!table.errorString().isEmpty());
    }

    void copiesAreIndependent()
    {
        StationTable table;
        table.setRows(catalogue());
        // Starts an edit of row 1 without posting it.
        table.setText(Field::Name, "未提交");
        StationTable runner;
        // Only posted data is copied, so runner sees the old name. Deleting runner's first row
        // leaves table unchanged.
        runner.copyDataFrom(table);
        QCOMPARE(runner.rowCount(), 7);
        QCOMPARE(runner.text(Field::Name), QStringLiteral("上海之声")); // the pending edit is not data
        runner.deleteCurrent();
        QCOMPARE(table.rowCount(), 7);
        // Posting in table does not reach runner, whose first row is BBC after its delete.
        // Appending table's 7 rows to runner's 6 gives 13.
        table.post();
        QCOMPARE(runner.rows()[0].text(Field::Name), QStringLiteral("BBC World Service"));
        runner.appendRows(table.rows());
        QCOMPARE(runner.rowCount(), 13);
    }

    // Imports compare names by the hash a row keeps: every way of setting a
    // name keeps it in step.
    void nameHashFollowsTheName()
    {
        const auto inStep
            = [](const Station &row) { return row.nameHash() == Station::hashName(row.text(Field::Name)); };
        Station row;
        QVERIFY(inStep(row));
        row.setText(Field::Name, QStringLiteral("中央人民广播电台"));
        QVERIFY(inStep(row));
        // A 300-character name is cut to the field's maxLength, and the hash is that of the cut
        // text.
        row.setText(Field::Name, QString(300, QChar(u'长'))); // cut to the field's length
        QVERIFY(inStep(row));
        QCOMPARE(row.nameHash(), Station::hashName(QString(fieldDef(Field::Name).maxLength, QChar(u'长'))));
        QVERIFY(row.setValue(Field::Name, QStringLiteral("经济之声")));
        QVERIFY(inStep(row));
        // A copied row keeps the same hash.
        const Station copy = row;
        QCOMPARE(copy.nameHash(), Station::hashName(QStringLiteral("经济之声")));
        row.setNull(Field::Name);
        QVERIFY(inStep(row));
        QVERIFY(row.setValue(Field::Name, QVariant()));
        QVERIFY(inStep(row));

        // The table keeps a column of them through every change of its rows.
        StationTable table;
        // The column must have one entry per data row, each equal to the hash of that row's
        // current name.
        const auto columnInStep = [&table] {
            if (table.nameHashes().size() != table.rows().size())
                return false;
            for (size_t i = 0; i < table.rows().size(); ++i) {
                if (table.nameHashes()[i] != Station::hashName(table.rows()[i].text(Field::Name)))
                    return false;
            }
            return true;
        };
        table.setRows(catalogue());
        QVERIFY(columnInStep());
        table.setText(Field::Name, QStringLiteral("改名电台"));
        table.post();
        QVERIFY(columnInStep());
        table.append();
        table.setText(Field::Name, QStringLiteral("新电台"));
        table.post();
        QVERIFY(columnInStep());
        table.first();
        QVERIFY(table.deleteCurrent());
        QVERIFY(columnInStep());
        Station renamed = table.rows()[1];
        renamed.setText(Field::Name, QStringLiteral("替换"));
        // A replacement at data index 1 plus the nameless row as the second argument must leave
        // the column in step as well.
        table.updateRows({{1, renamed}}, {row});
        QVERIFY(columnInStep());
        table.appendRows(catalogue());
        QVERIFY(columnInStep());
    }

    void signalsFollowTheView()
    {
        StationTable table;
        table.setRows(catalogue());
        // The spies are attached after setRows, so only later signals count.
        QSignalSpy reset(&table, &StationTable::viewReset);
        QSignalSpy changed(&table, &StationTable::rowChanged);
        QSignalSpy current(&table, &StationTable::currentChanged);
        // Setting the filter alone sends no reset; setFiltered(true) sends the single reset
        // counted below.
        QVERIFY(table.setFilter("电台国家='中国'"));
        table.setFiltered(true);
        QCOMPARE(reset.size(), 1);
        table.next();
        // currentChanged carries the one-based recNo, here 2 after next.
        QCOMPARE(current.last().at(0).toInt(), 2);
        table.setText(Field::Favourite, Vocab::kFavouriteMark);
        table.post();
        // A posted edit that keeps the row in the view sends rowChanged with its zero-based view
        // index (1 for recNo 2) and no reset.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().at(0).toInt(), 1);
        QCOMPARE(reset.size(), 1);

        reset.clear();
        current.clear();
        QSignalSpy aboutToReset(&table, &StationTable::viewAboutToBeReset);
        // Disabling twice needs two enables. While disabled, posted edits and a filter change send
        // nothing, and the second enable sends one aboutToBeReset/reset pair and one
        // currentChanged.
        table.disableControls();
        table.disableControls();
        for (table.first(); !table.eof(); table.next()) {
            table.setText(Field::Group, "组");
            table.post();
        }
        table.setFiltered(false);
        table.enableControls();
        QCOMPARE(reset.size(), 0);
        table.enableControls();
        QCOMPARE(aboutToReset.size(), 1);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(current.size(), 1);
    }

    void modelOverTheView()
    {
        StationTable table;
        table.setRows(catalogue());
        StationTableModel model(&table, StationTableModel::stationGridColumns());
        // The tester checks the model's consistency after every change the table makes below.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("电台名称"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("电台国家"));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("语言类型"));
        QCOMPARE(model.columnWidth(0), 263);
        QCOMPARE(model.columnWidth(1), 90);
        QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHCenter,
                 Qt::AlignHCenter);
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        // Row 1 of the unfiltered view is data row 2, BBC World Service, in 英国.
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("英国"));

        QSignalSpy modelReset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
        // The 美国 filter leaves abc and ABD, and the table's reset becomes a model reset.
        QVERIFY(table.setFilter("电台国家='美国'"));
        table.setFiltered(true);
        QCOMPARE(modelReset.size(), 1);
        QCOMPARE(model.rowCount(), 2);
        // With a trailing space the country no longer equals '美国', so the row leaves the view,
        // which the model shows as another reset.
        table.setText(Field::Country, "美国 ");
        table.post(); // leaves the view
        QCOMPARE(modelReset.size(), 2);
        QCOMPARE(model.rowCount(), 1);
        // A change that keeps the row in place gives only dataChanged.
        table.setText(Field::Language, "英语");
        table.post(); // stays in place
        QCOMPARE(dataChanged.size(), 1);

        // Column specs give a field, a width and optionally an alignment. setTimeFormat sets how
        // the start-time column is shown.
        StationTableModel plans(&table, {{Field::Name, 167, Qt::AlignLeft}, {Field::StartTime, 70}});
        plans.setTimeFormat(Field::StartTime, "hh:mm:ss");
        QVERIFY(table.setValue(Field::StartTime, QDateTime(QDate(2024, 1, 1), QTime(6, 5, 4))));
        table.post();
        QCOMPARE(plans.data(plans.index(0, 1)).toString(), QStringLiteral("06:05:04"));
    }

    void seedLoads()
    {
        StationTable table;
        QVERIFY2(table.load(QStringLiteral(KES_TEST_SEED_DIR "/rd.cds")), qPrintable(table.errorString()));
        // The seed file's exact size is not pinned; loose bounds only check that the whole file
        // was read.
        QVERIFY(table.count() > 3600 && table.count() < 3800);
        table.setCaseInsensitive(true);
        QVERIFY(table.setFilter("视频类型='电视台'"));
        table.setFiltered(true);
        QVERIFY(table.count() > 1400);
        QVERIFY(table.setFilter("电台名称='bbc*'"));
        QVERIFY(table.count() > 0);
        QVERIFY(table.text(Field::Name).startsWith("BBC", Qt::CaseInsensitive));
    }
};

QTEST_GUILESS_MAIN(TestStationTable)
#include "TestStationTable.moc"

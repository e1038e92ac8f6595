/*
 * Tests for picking and moving through stations: Selection copies the current row's fields out of
 * a StationTable, StationNavigator moves the table's cursor by step, at random, by genre or by
 * exact name, and DroppedFiles turns dropped paths into import or play actions plus new rows. Each
 * slot builds its own StationTable from station() rows, mostly sampleRows, and some give it a file
 * in a QTemporaryDir so commit() has somewhere to write. A RecordingPrompter captures the prompts
 * from StationNavigator::report and DroppedFiles, so their texts and flags can be compared, and
 * random generators are seeded so draws repeat.
 */
#include "catalogue/StationTable.h"
#include "playback/DroppedFiles.h"
#include "playback/Selection.h"
#include "playback/StationNavigator.h"
#include "support/RecordingPrompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

namespace {
// Builds a row with just the fields selection and navigation read; the address is made from the
// name, so each row has its own, and VideoKind stays null unless a video kind is given.
Station station(const QString &name, const QString &country, const QString &category,
                const QString &kind = Vocab::kAudioStation, const QString &video = QString())
{
    Station s;
    s.setText(Field::Name, name);
    s.setText(Field::Country, country);
    s.setText(Field::Category, category);
    s.setText(Field::Address, "http://127.0.0.1/" + name);
    s.setText(Field::StationKind, kind);
    if (!video.isEmpty())
        s.setText(Field::VideoKind, video);
    return s;
}

// Ten audio stations of several genres and countries, a TV row last.
std::vector<Station> sampleRows()
{
    // Row order matters to the tests: record 7 is the first Jazz, the TV row is the 11th and last,
    // and categories mix case (RAP and rap) and countries so the blind-box filters find rows both
    // in and outside 中国.
    return {station("交通1", "中国", "交通台"),
            station("交通2", "中国", "交通台"),
            station("外交通", "美国", "交通台"),
            station("新闻1", "中国", "新闻"),
            station("新闻2", "中国", "新闻"),
            station("World", "英国", "新闻"),
            station("Jazz", "美国", "爵士乐"),
            station("Rap1", "美国", "RAP"),
            station("Rap2", "法国", "rap"),
            station("Rap3", "中国", "RAP"),
            station("CCTV", "中国", "电视", Vocab::kTvStation, Vocab::kTvStation)};
}
} // namespace

class TestTransport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selectionCopiesTheRow()
    {
        StationTable table;
        Station row = station("中国之声", "中国", "新闻");
        row.setText(Field::Custom2, "北京");
        row.setText(Field::ListenAddress, "http://127.0.0.1/tv.m3u8");
        table.setRows({row, station("CCTV", "中国", "电视", Vocab::kTvStation, Vocab::kTvStation)});
        Selection selection;
        // The second argument is the listen-to-TV mode; it stays off here, so no row is rewritten
        // and only the copy is checked.
        selection.refresh(table, false);
        QCOMPARE(selection.name, QStringLiteral("中国之声"));
        QCOMPARE(selection.country, QStringLiteral("中国"));
        QCOMPARE(selection.region, QStringLiteral("北京"));
        QCOMPARE(selection.category, QStringLiteral("新闻"));
        QCOMPARE(selection.listenAddress, QStringLiteral("http://127.0.0.1/tv.m3u8"));
        // For an audio row the play address is taken from Field::Address, not from ListenAddress.
        QCOMPARE(selection.playAddress, QStringLiteral("http://127.0.0.1/中国之声"));
        QVERIFY(selection.isAudio() && !selection.isTvVideo());
        // A TV row keeps the last audio address as the play address.
        table.next();
        selection.refresh(table, false);
        QCOMPARE(selection.name, QStringLiteral("CCTV"));
        QVERIFY(selection.isTvVideo() && !selection.isAudio());
        QCOMPARE(selection.playAddress, QStringLiteral("http://127.0.0.1/中国之声"));
    }

    // A rewrite needs the mode on and a listen address ending in .m3u8, matched without regard to
    // case and allowed to carry a query; an .flv or empty address leaves the row a TV row.
    void listenToTvRewritesTheRow_data()
    {
        QTest::addColumn<bool>("mode");
        QTest::addColumn<QString>("listen");
        QTest::addColumn<bool>("rewritten");
        QTest::addRow("mode off") << false << "http://127.0.0.1/a.m3u8" << false;
        QTest::addRow("hls") << true << "http://127.0.0.1/a.m3u8" << true;
        QTest::addRow("hls capitals") << true << "http://127.0.0.1/A.M3U8?k=1" << true;
        QTest::addRow("not hls") << true << "http://127.0.0.1/a.flv" << false;
        QTest::addRow("none") << true << "" << false;
    }
    void listenToTvRewritesTheRow()
    {
        QFETCH(bool, mode);
        QFETCH(QString, listen);
        QFETCH(bool, rewritten);
        QTemporaryDir dir;
        StationTable table;
        // The file name lets commit() below write the rewritten row.
        table.setFileName(dir.filePath("rd.cds"));
        Station tv = station("CCTV", "中国", "电视", Vocab::kTvStation, Vocab::kTvStation);
        tv.setText(Field::ListenAddress, listen);
        table.setRows({tv});
        Selection selection;
        selection.refresh(table, mode);
        QCOMPARE(selection.kind, Vocab::kTvStation); // the copy is taken before the rewrite
        // When rewritten the row becomes an audio row with no video kind and the listen address
        // becomes the play address; otherwise playAddress stays empty, since this fresh Selection
        // holds no earlier audio address.
        QCOMPARE(table.text(Field::StationKind), rewritten ? Vocab::kAudioStation : Vocab::kTvStation);
        QCOMPARE(table.text(Field::VideoKind), rewritten ? QString() : Vocab::kTvStation);
        QCOMPARE(selection.playAddress, rewritten ? listen : QString());
        // Address itself holds the listen address only after commit(); without a rewrite it keeps
        // the helper's address.
        QVERIFY(table.commit());
        QCOMPARE(table.rows()[0].text(Field::Address), rewritten ? listen : QStringLiteral("http://127.0.0.1/CCTV"));
    }

    void favouriteViews()
    {
        // The star mark gives one picture and the remove hint, an empty mark the other picture and
        // the add hint, and any other text gives no view.
        QCOMPARE(Selection::favouriteView("★")->buttonPicture, 5);
        QCOMPARE(Selection::favouriteView("★")->hint, QStringLiteral("取消收藏"));
        QCOMPARE(Selection::favouriteView("")->buttonPicture, 4);
        QCOMPARE(Selection::favouriteView("")->hint, QStringLiteral("添加收藏"));
        QVERIFY(!Selection::favouriteView("x"));
    }

    void previousAndNext()
    {
        // Created first so the prompts from report() below are recorded.
        RecordingPrompter prompter;
        StationTable table;
        table.setRows(sampleRows());
        StationNavigator navigator(table);
        // Record numbers start at 1; on the first row previous() does not move and answers
        // AtFirst.
        QCOMPARE(navigator.previous(), StationNavigator::Move::AtFirst);
        QCOMPARE(table.recNo(), 1);
        QCOMPARE(navigator.next(), StationNavigator::Move::Moved);
        QCOMPARE(table.recNo(), 2);
        QCOMPARE(navigator.previous(), StationNavigator::Move::Moved);
        QCOMPARE(table.recNo(), 1);
        table.last();
        // On the last row next() stays put and answers AtLast.
        QCOMPARE(navigator.next(), StationNavigator::Move::AtLast);
        QCOMPARE(table.recNo(), table.count());
        // Only the two edge moves show a prompt, so Moved adds nothing and two texts are recorded,
        // the first flagged topmost.
        StationNavigator::report(StationNavigator::Move::AtFirst);
        StationNavigator::report(StationNavigator::Move::AtLast);
        StationNavigator::report(StationNavigator::Move::Moved);
        QCOMPARE(prompter.texts(), (QStringList{"已经是第一个电台！", "已经是最后一个电台！"}));
        QVERIFY(prompter.messages[0].topmost);
        StationTable empty;
        // An empty table answers AtLast to next and AtFirst to previous, never Moved.
        QCOMPARE(StationNavigator(empty).next(), StationNavigator::Move::AtLast);
        QCOMPARE(StationNavigator(empty).previous(), StationNavigator::Move::AtFirst);
    }

    void randomPlayReachesEveryRow()
    {
        StationTable table;
        table.setRows(sampleRows());
        // The view starts narrowed to the 美国 rows; the compares after the loop show randomPlay
        // clears the filter and draws from all 11 rows.
        table.setFilter("电台国家='美国'");
        table.setFiltered(true);
        // A fixed seed makes the 500 draws the same on every run.
        QRandomGenerator random(7);
        StationNavigator navigator(table, &random);
        QSet<int> seen;
        for (int i = 0; i < 500; ++i) {
            QCOMPARE(navigator.randomPlay(), StationNavigator::Move::Moved);
            seen.insert(table.recNo());
        }
        QCOMPARE(table.filter(), QString());
        QCOMPARE(table.count(), 11);
        QCOMPARE(seen.size(), 11); // first and last rows included
    }

    void randomPlayDoesNothingWhenFirstRowIsTv()
    {
        StationTable table;
        std::vector<Station> rows = sampleRows();
        // Rotating right by one puts the TV row first; with a TV row first randomPlay does nothing
        // at all, just as on an empty table.
        std::rotate(rows.begin(), rows.end() - 1, rows.end());
        table.setRows(rows);
        QCOMPARE(StationNavigator(table).randomPlay(), StationNavigator::Move::Nothing);
        StationTable empty;
        QCOMPARE(StationNavigator(empty).randomPlay(), StationNavigator::Move::Nothing);
    }

    // Indexes follow the blind-box table of TransportRules: 0 is domestic 交通台, 3 domestic 新闻, 12
    // foreign 新闻, 9 foreign RAP, and 1 a category no sample row has. Foreign genres exclude 中国
    // rows, so Rap3 and the 新闻 rows of 中国 never appear there, while Rap2's lower-case rap still
    // matches.
    void blindBoxPicksFromItsGenre_data()
    {
        QTest::addColumn<int>("genre");
        QTest::addColumn<QStringList>("names");
        QTest::addRow("domestic traffic") << 0 << QStringList{"交通1", "交通2"};
        QTest::addRow("domestic news") << 3 << QStringList{"新闻1", "新闻2"};
        QTest::addRow("foreign news") << 12 << QStringList{"World"};
        QTest::addRow("foreign rap, any case") << 9 << QStringList{"Rap1", "Rap2"};
        QTest::addRow("nothing of it") << 1 << QStringList{};
    }
    void blindBoxPicksFromItsGenre()
    {
        QFETCH(int, genre);
        QFETCH(QStringList, names);
        StationTable table;
        table.setRows(sampleRows());
        QRandomGenerator random(3);
        StationNavigator navigator(table, &random);
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            // Each call filters the table to the genre and moves to a random row of it; 200 draws
            // with seed 3 are expected to reach every listed name.
            const auto move = navigator.blindBox(genre);
            QCOMPARE(move, names.isEmpty() ? StationNavigator::Move::Nothing : StationNavigator::Move::Moved);
            if (move == StationNavigator::Move::Moved)
                seen.insert(table.text(Field::Name));
        }
        QCOMPARE(seen, QSet<QString>(names.begin(), names.end()));
        QCOMPARE(table.count(), names.size()); // the filter stays on the view
        // The genre filter compares without regard to case, which is how rap and RAP both match.
        QVERIFY(table.isCaseInsensitive());
        // Index 14 lies past the 14-entry table, so the call does nothing instead of failing.
        QCOMPARE(navigator.blindBox(14), StationNavigator::Move::Nothing);
    }

    void locateByExactName()
    {
        StationTable table;
        std::vector<Station> rows = sampleRows();
        // A second Jazz row after the first shows that locate stops at the first exact match.
        rows.push_back(station("Jazz", "德国", "爵士乐"));
        table.setRows(rows);
        StationNavigator navigator(table);
        QVERIFY(navigator.locate("Jazz"));
        QCOMPARE(table.recNo(), 7); // the first of two
        QCOMPARE(table.text(Field::Country), QStringLiteral("美国"));
        table.setRecNo(3);
        // Matching is case-sensitive: jazz does not find Jazz.
        QVERIFY(!navigator.locate("jazz"));
        QCOMPARE(table.recNo(), 3); // not found: the current row stays
    }

    void droppedFiles()
    {
        QTemporaryDir dir;
        RecordingPrompter prompter;
        StationTable table;
        table.setFileName(dir.filePath("rd.cds"));
        table.setRows(sampleRows());
        // Paths are sorted by extension: the .cds file becomes an Import action with its full
        // path, lower-case media files become Play actions named by file name only, and LOUD.MP3
        // is refused because capital extensions are unsupported, which gives the one error prompt
        // and no action.
        const QList<DroppedFiles::Action> actions
            = DroppedFiles::handle(table, {dir.filePath("备份.cds"), dir.filePath("晴天.mp3"), dir.filePath("LOUD.MP3"),
                                           dir.filePath("b.flac")});
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0].kind, DroppedFiles::Action::Kind::Import);
        QCOMPARE(actions[0].value, dir.filePath("备份.cds"));
        QCOMPARE(actions[1].kind, DroppedFiles::Action::Kind::Play);
        QCOMPARE(actions[1].value, QStringLiteral("晴天.mp3"));
        QCOMPARE(actions[2].value, QStringLiteral("b.flac"));
        QCOMPARE(prompter.texts(), QStringList{"文件导入出错，当前仅支持cds、mp3、m4a、flac、ogg、wav等格式文件!"});
        QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Error);

        // Both media rows are appended and saved with their fields.
        StationTable saved;
        QVERIFY(saved.load(dir.filePath("rd.cds")));
        // 11 sample rows plus the two media rows gives 13, so the first appended row sits at index
        // 11.
        QCOMPARE(saved.rowCount(), 13);
        const Station &row = saved.rows()[11];
        QCOMPARE(row.text(Field::Name), QStringLiteral("晴天.mp3"));
        // Appended rows get fixed values: country 中国, the user category, 64kbps, the full path as
        // address and the ordinary station kind, with the other fields left null.
        QCOMPARE(row.text(Field::Country), QStringLiteral("中国"));
        QCOMPARE(row.text(Field::Category), QStringLiteral("用户自定义"));
        QCOMPARE(row.text(Field::BitRate), QStringLiteral("64kbps"));
        QCOMPARE(row.text(Field::Address), dir.filePath("晴天.mp3"));
        QCOMPARE(row.text(Field::StationKind), QStringLiteral("普通电台"));
        QVERIFY(row.isNull(Field::Favourite) && row.isNull(Field::VideoKind) && row.isNull(Field::Custom1));
        // The table that handled the drop holds the new rows too, so locate finds b.flac by its
        // name.
        QVERIFY(StationNavigator(table).locate("b.flac"));
    }

    void droppedFileWhoseRowCannotBeSavedStillPlays()
    {
        RecordingPrompter prompter;
        StationTable table; // no file: the commit fails
        // When saving fails the row still stays in the table and the Play action is still
        // returned; only an error prompt starting with the save-failure text is added.
        const auto actions = DroppedFiles::handle(table, {"/m/a.ogg"});
        QCOMPARE(actions.size(), 1);
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(prompter.messages.size(), 1);
        QVERIFY(prompter.messages[0].text.startsWith("电台数据保存失败："));
    }
};

QTEST_GUILESS_MAIN(TestTransport)
#include "TestTransport.moc"

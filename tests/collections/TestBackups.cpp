// Backups of favourites and user-defined stations, the four imports, the
// preview's import and the record of the latest backups, over small tables.

#include "catalogue/CdsFormat.h"
#include "catalogue/NodeRules.h"
#include "catalogue/StationTable.h"
#include "collections/BackupPreview.h"
#include "collections/CollectionBackups.h"
#include "platform/Clock.h"
#include "settings/Settings.h"
#include "support/RecordingPrompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kes;
using Kind = CollectionBackups::Kind;
using Place = CollectionBackups::Place;

namespace {

Station station(const QString &name, const QString &category, const QString &favourite = {}, const QString &group = {},
                const QString &kind = QStringLiteral("普通电台"))
{
    Station row;
    row.setText(Field::Name, name);
    row.setText(Field::Category, category);
    row.setText(Field::Address, QStringLiteral("http://127.0.0.1/") + name);
    row.setText(Field::StationKind, kind);
    if (!favourite.isEmpty())
        row.setText(Field::Favourite, favourite);
    if (!group.isEmpty())
        row.setText(Field::Group, group);
    row.setText(Field::Custom2, QStringLiteral("地域"));
    return row;
}

// Counts the rows from rows() that carry the name. A count above one shows that an import added a
// second copy instead of matching the existing row.
int countNamed(const StationTable &table, const QString &name)
{
    int count = 0;
    for (const Station &row : table.rows())
        count += row.text(Field::Name) == name ? 1 : 0;
    return count;
}

// Returns the first row, in row order, that has the name. Returns nullptr when no row matches, so
// callers that dereference it depend on the name being present.
const Station *firstNamed(const StationTable &table, const QString &name)
{
    for (const Station &row : table.rows()) {
        if (row.text(Field::Name) == name)
            return &row;
    }
    return nullptr;
}

} // namespace

// Each test gets a fresh temporary data folder, prompter, settings, station table and backups
// object from init(), and cleanup() tears them down again. Tests therefore share no files or
// recorded messages.
class TestBackups : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Tests queue the save/open paths and the Ok/Cancel answers here before an operation runs.
    // texts() and messages then hold what the operation told the user, in order.
    std::unique_ptr<RecordingPrompter> m_prompter;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<StationTable> m_table;
    std::unique_ptr<CollectionBackups> m_backups;
    // Filled by the goToNode hook. A test can check which view an operation switched to first (for
    // example AllStations) or last (for example Favourites).
    QStringList m_nodes; // tree nodes the operations selected

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // The table on disk with its view set as the tree node would set it.
    void openTable(const std::vector<Station> &rows)
    {
        // Writes the rows to rd.cds and loads the table from that file. rd.cds is the file later
        // checked for a committed merge, or for being byte-for-byte unchanged after a failure.
        QString error;
        QVERIFY(CdsFormat::save(path(QStringLiteral("rd.cds")), rows, &error));
        QVERIFY(m_table->load(path(QStringLiteral("rd.cds"))));
    }

    // Mimics the tree. The favourites node filters on the ★ mark, the user-defined node filters on
    // that category, and any other node clears the filter. Filtering is switched on in every case,
    // so the searched view is exactly what the node shows.
    void showNode(const QString &text)
    {
        m_nodes.append(text);
        if (text == NodeTexts::Favourites)
            m_table->setFilter(QStringLiteral("收藏='★'"));
        else if (text == NodeTexts::UserDefined)
            m_table->setFilter(QStringLiteral("电台类别='用户自定义'"));
        else
            m_table->setFilter(QString());
        m_table->setFiltered(true);
    }

    // Re-reads a file from disk and ignores any load error. A missing or unreadable file simply
    // yields no rows.
    std::vector<Station> fileRows(const QString &file) { return CdsFormat::load(file).rows; }

private Q_SLOTS:
    void init()
    {
        // The data-folder variable is set before Settings, the table and the backups object are
        // created. Whatever they write then lands in the temporary folder.
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("KESTRUNE_DATA_DIR", m_dir->path().toLocal8Bit());
        m_prompter = std::make_unique<RecordingPrompter>();
        m_settings = std::make_unique<Settings>();
        m_table = std::make_unique<StationTable>();
        m_backups = std::make_unique<CollectionBackups>(*m_table, *m_settings);
        // Operations change views only through this hook. The test applies the node's filter
        // itself and records the node text.
        m_backups->goToNode = [this](const QString &text) { showNode(text); };
        m_nodes.clear();
    }

    // The backups object holds the table and the settings it was given, so it is destroyed first.
    // The temporary folder is removed last, after the variable that points at it is cleared.
    void cleanup()
    {
        m_backups.reset();
        m_table.reset();
        m_settings.reset();
        m_prompter.reset();
        qunsetenv("KESTRUNE_DATA_DIR");
        m_dir.reset();
    }

    // Of the 15 news rows only i < 12 get the ★ mark, and the one user-defined row is unmarked.
    // The favourites backup must therefore report and save exactly 12 rows.
    void favouritesBackupCountsAndEnforcesCds()
    {
        std::vector<Station> rows;
        for (int i = 0; i < 15; ++i)
            rows.push_back(station(QStringLiteral("台%1").arg(i), QStringLiteral("新闻"),
                                   i < 12 ? QStringLiteral("★") : QString()));
        rows.push_back(station(QStringLiteral("自己的"), QStringLiteral("用户自定义")));
        openTable(rows);
        // A manual clock fixes the time that the backup label records. The clock is uninstalled
        // right after the backup so later code reads the normal clock again.
        ManualClock clock(QDateTime(QDate(2024, 2, 10), QTime(14, 5, 9)));
        Clock::install(&clock);
        // The dialog answers with a .txt name, yet the backup ends up as the .cds file of the same
        // base name, and no .txt file is written.
        m_prompter->paths.enqueue(path(QStringLiteral("我的收藏.txt")));
        m_backups->backup(Kind::Favourites, Place::MainWindow);
        Clock::install(nullptr);

        QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("收藏夹备份成功,共保存了12条记录！")});
        // The success message is shown with the Question icon, not an information icon.
        QCOMPARE(m_prompter->messages.last().icon, Prompter::Icon::Question);
        const QString saved = path(QStringLiteral("我的收藏.cds"));
        QVERIFY(!QFile::exists(path(QStringLiteral("我的收藏.txt"))));
        QCOMPARE(fileRows(saved).size(), std::size_t(12));
        QCOMPARE(fileRows(saved).front().text(Field::Custom2), QStringLiteral("地域")); // every field
        QCOMPARE(m_backups->latestBackup(Kind::Favourites), saved);
        QCOMPARE(m_backups->latestBackupLabel(Kind::Favourites), QStringLiteral("最后备份于: 2024-02-10-14:05:09"));

        // The user-defined backup keeps its own pair and saves the settings at once.
        m_prompter->paths.enqueue(path(QStringLiteral("mine")));
        m_backups->backup(Kind::UserStations, Place::MainWindow);
        QCOMPARE(m_prompter->texts().last(), QStringLiteral("自定义电台备份成功,共备份了1条记录！"));
        QCOMPARE(fileRows(path(QStringLiteral("mine.cds"))).size(), std::size_t(1));
        // The user-defined backup updates only its own record; the favourites record still names
        // the earlier file.
        QCOMPARE(m_backups->latestBackup(Kind::Favourites), saved);
        // A fresh Settings read from disk sees the new path, which proves the backup saved the
        // settings immediately.
        Settings reread;
        reread.load();
        QCOMPARE(reread.stringValue(SettingKey::CustomStationsBackupFile), path(QStringLiteral("mine.cds")));

        // A cancelled save dialog writes and says nothing.
        const int before = m_prompter->messages.size();
        // An empty path stands for a cancelled dialog. The message count must stay the same, so
        // nothing was written or shown.
        m_prompter->paths.enqueue(QString());
        m_backups->backup(Kind::Favourites, Place::Settings);
        QCOMPARE(m_prompter->messages.size(), before);
    }

    // Of these four cases, only user stations from the main window with the flag set give the
    // other label. The Settings place gives the same label whether the flag is set or not.
    void dialogFilters()
    {
        QCOMPARE(CollectionBackups::dialogFilter(Kind::Favourites, Place::MainWindow, true),
                 QStringLiteral("Kestrune 收藏夹文件 (*.cds)"));
        QCOMPARE(CollectionBackups::dialogFilter(Kind::UserStations, Place::MainWindow, false),
                 QStringLiteral("Kestrune 用户自定义电台 (*.cds)"));
        QCOMPARE(CollectionBackups::dialogFilter(Kind::UserStations, Place::Settings, true),
                 QStringLiteral("Kestrune 用户自定义电台 (*.cds)"));
        QCOMPARE(CollectionBackups::dialogFilter(Kind::UserStations, Place::MainWindow, true),
                 QStringLiteral("KES用户自定义文件 (*.cds)"));
    }

    // The smart import searches the favourites view: a station whose mark was
    // removed since the backup is hidden there and comes back a second time;
    // importing again adds nothing and reports the file's count again.
    void favouritesSmartImportAddsHiddenRowsAgain()
    {
        // The backup file has 甲 (in group 早上), 乙 and 丙, all marked. In the table 甲 is unmarked and
        // so hidden from the favourites view, 乙 is marked, and 丙 is a marked row with no category.
        QString error;
        const QString backup = path(QStringLiteral("fav.cds"));
        QVERIFY(CdsFormat::save(
            backup,
            {station(QStringLiteral("甲"), QStringLiteral("新闻"), QStringLiteral("★"), QStringLiteral("早上")),
             station(QStringLiteral("乙"), QStringLiteral("音乐"), QStringLiteral("★")),
             station(QStringLiteral("丙"), QStringLiteral("音乐"), QStringLiteral("★"))},
            &error));
        // A TV-like row with no category. The import is expected to find it in the view, set its
        // kind to "电视台" and take the file's category "音乐".
        Station tv = station(QStringLiteral("丙"), QString(), QStringLiteral("★"), {}, QStringLiteral("rtmp | m3u8"));
        openTable({station(QStringLiteral("甲"), QStringLiteral("新闻")),
                   station(QStringLiteral("乙"), QStringLiteral("音乐"), QStringLiteral("★")), tv});
        m_settings->setValue(SettingKey::FavouritesBackupFile, backup);

        // Round one adds a marked copy of 甲. Round two finds that copy in the favourites view, so
        // 甲 stays at 2 rows, while both rounds report the file's three records.
        for (int round = 0; round < 2; ++round) {
            m_backups->smartImport(Kind::Favourites);
            QCOMPARE(m_prompter->texts().last(), QStringLiteral("收藏夹导入成功,共导入了3条记录！"));
            QCOMPARE(countNamed(*m_table, QStringLiteral("甲")), 2);
            QCOMPARE(countNamed(*m_table, QStringLiteral("乙")), 1);
        }
        // The added copy has the file's group and mark; the found TV row is fixed up.
        const Station &added = m_table->rows().back();
        QCOMPARE(added.text(Field::Group), QStringLiteral("早上"));
        QCOMPARE(added.text(Field::Favourite), QStringLiteral("★"));
        QVERIFY(added.isNull(Field::Custom2));
        const Station *fixed = firstNamed(*m_table, QStringLiteral("丙"));
        QCOMPARE(fixed->text(Field::StationKind), QStringLiteral("电视台"));
        QCOMPARE(fixed->text(Field::Category), QStringLiteral("音乐"));
        // Committed: the file on disk has the merge.
        QCOMPARE(fileRows(path(QStringLiteral("rd.cds"))).size(), std::size_t(4));
        QCOMPARE(m_nodes.last(), NodeTexts::Favourites);
    }

    // Only the news genre is shown, so the user-defined row is hidden and gets added again (2
    // copies). The news row is visible and matched (1 copy). The message counts the file's 2
    // records.
    void userSmartImportSearchesTheCurrentView()
    {
        QString error;
        const QString backup = path(QStringLiteral("u.cds"));
        QVERIFY(CdsFormat::save(backup,
                                {station(QStringLiteral("我的台"), QStringLiteral("用户自定义")),
                                 station(QStringLiteral("新闻台"), QStringLiteral("新闻"))},
                                &error));
        openTable({station(QStringLiteral("我的台"), QStringLiteral("用户自定义")),
                   station(QStringLiteral("新闻台"), QStringLiteral("新闻"))});
        m_table->setFilter(QStringLiteral("电台类别='新闻'")); // one genre shown
        m_table->setFiltered(true);
        m_settings->setValue(SettingKey::CustomStationsBackupFile, backup);
        m_backups->smartImport(Kind::UserStations);
        QCOMPARE(m_prompter->texts().last(), QStringLiteral("自定义电台导入成功,共导入了2条记录！"));
        QCOMPARE(countNamed(*m_table, QStringLiteral("我的台")), 2);
        QCOMPARE(countNamed(*m_table, QStringLiteral("新闻台")), 1);
    }

    // The file marks 老台 and puts it in group 组, while 新台 is unmarked but grouped. After a manual
    // favourites import the existing 老台 gains the mark but keeps its empty group, and the added 新台
    // is marked and keeps 组.
    void manualImportsMarkFavouritesButKeepGroups()
    {
        QString error;
        const QString backup = path(QStringLiteral("m.cds"));
        Station unmarked = station(QStringLiteral("新台"), QStringLiteral("新闻"), {}, QStringLiteral("组"));
        QVERIFY(CdsFormat::save(
            backup,
            {station(QStringLiteral("老台"), QStringLiteral("新闻"), QStringLiteral("★"), QStringLiteral("组")),
             unmarked},
            &error));
        openTable({station(QStringLiteral("老台"), QStringLiteral("新闻"))});
        m_prompter->paths.enqueue(backup);
        m_backups->manualImport(Kind::Favourites, Place::MainWindow);
        QCOMPARE(m_prompter->texts().last(), QStringLiteral("收藏夹同步成功,共导入了2条记录！"));
        QCOMPARE(m_nodes.first(), NodeTexts::AllStations);
        const Station *old = firstNamed(*m_table, QStringLiteral("老台"));
        QCOMPARE(old->text(Field::Favourite), QStringLiteral("★"));
        QVERIFY(old->text(Field::Group).isEmpty());
        const Station *added = firstNamed(*m_table, QStringLiteral("新台"));
        QCOMPARE(added->text(Field::Favourite), QStringLiteral("★"));
        QCOMPARE(added->text(Field::Group), QStringLiteral("组"));

        // The preview's import marks existing rows but not the ones it adds.
        const QString other = path(QStringLiteral("p.cds"));
        QVERIFY(CdsFormat::save(other,
                                {station(QStringLiteral("老台"), QStringLiteral("新闻"), QStringLiteral("★")),
                                 station(QStringLiteral("第三"), QStringLiteral("新闻"), QStringLiteral("★"))},
                                &error));
        // Clears the favourite mark on record 1 and commits it, so the preview's import has a mark
        // to set again.
        m_table->setRecNo(1);
        m_table->setText(Field::Favourite, QString());
        m_table->commit();
        // The preview's import restores the mark on the existing 老台. It adds 第三 without a mark but
        // with its other fields; Custom2 keeps "地域".
        QVERIFY(m_backups->importPreviewed(other));
        QCOMPARE(m_prompter->texts().last(), QStringLiteral("数据导入成功,共导入了2条记录！"));
        QCOMPARE(firstNamed(*m_table, QStringLiteral("老台"))->text(Field::Favourite), QStringLiteral("★"));
        QVERIFY(firstNamed(*m_table, QStringLiteral("第三"))->text(Field::Favourite).isEmpty());
        QCOMPARE(firstNamed(*m_table, QStringLiteral("第三"))->text(Field::Custom2), QStringLiteral("地域"));
    }

    // Every failure says so and leaves the table and rd.cds as they were.
    void badFilesAndMissingRecords_data()
    {
        // "truncate" and "nonames" are markers, not file content; both are replaced by encoded
        // tables further down.
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<int>("operation");      // 0 smart fav, 1 smart user, 2 manual fav, 3 manual user, 4 preview
        QTest::addColumn<QString>("message");

        // Plain text that is not an encoded station table.
        const QByteArray garbage("this is not a station table\n");
        QTest::newRow("nothing recorded, favourites")
            << QByteArray() << 0 << QStringLiteral("导入失败，未找到收藏夹文件，请手工导入！");
        QTest::newRow("nothing recorded, user")
            << QByteArray() << 1 << QStringLiteral("导入失败，未找到备份文件，请手工导入！");
        QTest::newRow("cancelled, favourites")
            << QByteArray() << 2 << QStringLiteral("收藏夹导入失败，发生未知错误，请检查系统是否已联网或请稍后再试！");
        QTest::newRow("cancelled, user") << QByteArray() << 3
                                         << QStringLiteral("导入失败，发生未知错误，或请稍后再试！");
        QTest::newRow("no listed file, preview") << QByteArray() << 4 << QStringLiteral("导入出错，请稍后再试。");
        QTest::newRow("garbage, smart") << garbage << 0 << QStringLiteral("导入失败，备份文件无法读取：");
        QTest::newRow("garbage, manual") << garbage << 3 << QStringLiteral("导入失败，发生未知错误，或请稍后再试！");
        QTest::newRow("garbage, preview") << garbage << 4 << QStringLiteral("导入失败，发生未知错误，或请稍后再试！");
        QTest::newRow("truncated, smart")
            << QByteArray("truncate") << 1 << QStringLiteral("导入失败，备份文件无法读取：");
        QTest::newRow("truncated, manual")
            << QByteArray("truncate") << 2
            << QStringLiteral("收藏夹导入失败，发生未知错误，请检查系统是否已联网或请稍后再试！");
        QTest::newRow("no name column, smart")
            << QByteArray("nonames") << 0 << QStringLiteral("导入失败，备份文件无法读取：");
    }

    // Every row opens one marked station and keeps a copy of rd.cds's raw bytes. A failed import
    // must leave those bytes unchanged.
    void badFilesAndMissingRecords()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, operation);
        QFETCH(QString, message);
        openTable({station(QStringLiteral("甲"), QStringLiteral("新闻"), QStringLiteral("★"))});
        const QByteArray before = [this] {
            QFile file(path(QStringLiteral("rd.cds")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const QString bad = path(QStringLiteral("bad.cds"));
        if (!content.isEmpty()) {
            QByteArray bytes = content;
            // "truncate" encodes 50 copies of 乙 and drops the last third of the bytes (a 3000-byte
            // encoding keeps 2000). "nonames" encodes one row that has only a country and no name.
            if (content == "truncate" || content == "nonames") {
                Station nameless;
                nameless.setText(Field::Country, QStringLiteral("中国"));
                bytes = CdsFormat::encode(content == "truncate" ? std::vector<Station>(
                                              50, station(QStringLiteral("乙"), QStringLiteral("新闻")))
                                                                : std::vector<Station>{nameless});
                if (content == "truncate")
                    bytes.chop(bytes.size() / 3);
            }
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            // Both recorded backup keys and the dialog queue point at the bad file, so every
            // operation reads it. With empty content nothing is recorded and the dialog is
            // cancelled.
            m_settings->setValue(SettingKey::FavouritesBackupFile, bad);
            m_settings->setValue(SettingKey::CustomStationsBackupFile, bad);
            m_prompter->paths.enqueue(bad);
        } else {
            m_prompter->paths.enqueue(QString());
        }
        switch (operation) {
        case 0: m_backups->smartImport(Kind::Favourites); break;
        case 1: m_backups->smartImport(Kind::UserStations); break;
        case 2: m_backups->manualImport(Kind::Favourites, Place::MainWindow); break;
        case 3: m_backups->manualImport(Kind::UserStations, Place::Settings); break;
        // The preview gets an empty path when there is no file, and must return false in both
        // cases.
        case 4: QVERIFY(!m_backups->importPreviewed(content.isEmpty() ? QString() : bad)); break;
        }
        // The check is startsWith because the smart import's "无法读取：" message carries extra detail
        // after the colon.
        QVERIFY2(m_prompter->texts().last().startsWith(message), qPrintable(m_prompter->texts().last()));
        // The table must keep its single row, and rd.cds is compared byte for byte with its state
        // before the operation.
        QCOMPARE(m_table->rowCount(), 1);
        QFile file(path(QStringLiteral("rd.cds")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // With nothing recorded, deleting and previewing each report their own "not found" text, and
    // mayPreview refuses. Once a file is recorded, Cancel keeps it. Ok asks for confirmation,
    // deletes the file, clears the record, and stores the empty label as the backup time.
    void deletingTheLatestBackup()
    {
        const QString backup = path(QStringLiteral("u.cds"));
        QString error;
        // An empty table is enough; this test only needs the file to exist.
        QVERIFY(CdsFormat::save(backup, {}, &error));
        m_backups->deleteLatestBackup(Kind::UserStations);
        QCOMPARE(m_prompter->texts().last(), QStringLiteral("未找到自定义文件，请查看路径或者文件是否有效。"));
        QVERIFY(!m_backups->mayPreview(Kind::Favourites));
        QCOMPARE(m_prompter->texts().last(), QStringLiteral("未找到收藏夹文件，请查看路径或者文件是否有效。"));

        m_settings->setValue(SettingKey::CustomStationsBackupFile, backup);
        m_prompter->answers.enqueue(Prompter::Answer::Cancel);
        m_backups->deleteLatestBackup(Kind::UserStations);
        QVERIFY(QFile::exists(backup));
        m_prompter->answers.enqueue(Prompter::Answer::Ok);
        m_backups->deleteLatestBackup(Kind::UserStations);
        QCOMPARE(m_prompter->texts().last(), QStringLiteral("是否决定删除此备份文件?"));
        QVERIFY(!QFile::exists(backup));
        QVERIFY(m_backups->latestBackup(Kind::UserStations).isEmpty());
        QCOMPARE(m_backups->latestBackupLabel(Kind::UserStations), QStringLiteral("暂无备份信息："));
        Settings reread;
        reread.load();
        QCOMPARE(reread.stringValue(SettingKey::CustomStationsBackupTime), QStringLiteral("暂无备份信息："));
    }

    // list() keeps the file's order. The first sortByName orders names descending without regard
    // to case (C, b, a), and the second orders them ascending (a, b, C). A failed list() reports
    // an error and keeps the previous path and names.
    void previewListsAndSorts()
    {
        const QString file = path(QStringLiteral("list.cds"));
        QString error;
        QVERIFY(CdsFormat::save(
            file,
            {station(QStringLiteral("b"), {}), station(QStringLiteral("C"), {}), station(QStringLiteral("a"), {})},
            &error));
        BackupPreview preview;
        QVERIFY(preview.list(file));
        QCOMPARE(preview.names(), (QStringList{"b", "C", "a"}));
        preview.sortByName();
        QCOMPARE(preview.names(), (QStringList{"C", "b", "a"}));
        preview.sortByName();
        QCOMPARE(preview.names(), (QStringList{"a", "b", "C"}));
        QVERIFY(!preview.list(path(QStringLiteral("missing.cds"))));
        QCOMPARE(m_prompter->texts().last(), QStringLiteral("导入错误，请查看路径或者文件是否有效。"));
        QCOMPARE(preview.path(), file);
        QCOMPARE(preview.names().size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestBackups)
#include "TestBackups.moc"

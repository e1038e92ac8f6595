/*
 * Tests the online catalogue update, the PG18 supplement and the news check against the local
 * HTTPS site and FTP server. init gives each test its own data folder, home and services.ini,
 * loads a filtered user table from rd.cds, holds news naming version 202400211 and forces the
 * network online. cleanup undoes the forcing and removes the files put on the server. The tests
 * check which rows survive an update, that a failed one leaves the table, rd.cds and the stored
 * version unchanged, how PG18 rows add up and refresh, and that news is read without keeping a
 * copy.
 */
#include "catalogue/StationTable.h"
#include "collections/ImportByName.h"
#include "net/Services.h"
#include "online/CatalogueUpdate.h"
#include "online/DatabaseNews.h"
#include "online/HeldNews.h"
#include "online/NewsCheck.h"
#include "online/Pg18Supplement.h"
#include "platform/NetworkState.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "support/RecordingPrompter.h"
#include "support/TestPeers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace kes;

namespace {

// The site's files of this test live in a folder of their own.
const QString SiteFolder = QStringLiteral("online-catalogue-test");

// A row whose address is built from its name, so names alone tell rows apart. favourite sets the
// mark and a non-empty group fills Group.
Station station(const QString &name, const QString &category, bool favourite = false, const QString &group = {})
{
    Station row;
    row.setText(Field::Name, name);
    row.setText(Field::Country, QStringLiteral("中国"));
    row.setText(Field::Category, category);
    row.setText(Field::Address, QStringLiteral("http://127.0.0.1/") + name);
    row.setText(Field::VideoKind, Vocab::kAudioStation);
    if (favourite)
        row.setText(Field::Favourite, Vocab::kFavouriteMark);
    if (!group.isEmpty())
        row.setText(Field::Group, group);
    return row;
}

bool writeTable(const QString &path, const std::vector<Station> &rows)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    StationTable table;
    table.setRows(rows);
    return table.saveAs(path);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The path on disk of a file the FTP server offers under wwwroot/download/cn.
QString remoteFile(const QString &name)
{
    return TestPeers::value(QStringLiteral("FTP_ROOT")) + QStringLiteral("/wwwroot/download/cn/") + name;
}

// News text carrying the given version. Its memo is the text the success note shows, and its title
// is what NewsCheck reports.
QByteArray newsFile(const QByteArray &version)
{
    return "<news><people>7</people><local>https://geo.example.org</local><version>" + version
           + "</version><number>10001</number><web>https://www.example.org</web><name>小王</name>"
             "<title>中国之声</title><qq>QQ</qq><genre>新闻</genre><memo>新增电台 2 个</memo></news>";
}

// The first row with that name, or null; callers dereference it only where the row must exist.
const Station *find(const StationTable &table, const QString &name)
{
    const auto &rows = table.rows();
    const auto it
        = std::find_if(rows.begin(), rows.end(), [&](const Station &r) { return r.text(Field::Name) == name; });
    return it == rows.end() ? nullptr : &*it;
}

int countCategory(const StationTable &table, const QString &category)
{
    return int(std::count_if(table.rows().begin(), table.rows().end(),
                             [&](const Station &r) { return r.text(Field::Category) == category; }));
}

// The user's table before an update: favourites with and without a group,
// a favourite and a plain user-defined station, a grouped row without the
// mark, and a PG18+ row.
std::vector<Station> userStations()
{
    // A is a favourite in G1, B a favourite, C grouped without the mark, U a user-defined
    // favourite in G2, V plain user-defined, and P a PG18 row.
    return {station("A", "新闻", true, "G1"),  station("B", "新闻", true),
            station("C", "新闻", false, "G3"), station("U", Vocab::kUserDefined, true, "G2"),
            station("V", Vocab::kUserDefined), station("P", Vocab::kPg18)};
}

std::vector<Station> newCatalogue()
{
    // The served catalogue: A, B and C from the old table, plus the new D.
    return {station("A", "新闻"), station("B", "新闻"), station("C", "新闻"), station("D", "音乐")};
}

} // namespace

class TestCatalogueUpdate : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingPrompter> m_prompter;
    std::unique_ptr<RecordingNotifier> m_notifier;
    std::unique_ptr<StationTable> m_table;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<HeldNews> m_news;

    // dataFile points into the data folder that init sets through KESTRUNE_DATA_DIR. documentsCopy
    // is a user file in Documents named like the catalogue, which updates must leave alone.
    QString dataFile(const QString &name) const { return m_dir->filePath(QStringLiteral("data/") + name); }
    QString documentsCopy() const { return m_dir->filePath(QStringLiteral("home/Documents/rd.cds")); }

    std::unique_ptr<CatalogueUpdate> newUpdate()
    {
        // The update works on the shared table, settings and held news, so tests read results back
        // from them.
        return std::make_unique<CatalogueUpdate>(*m_table, *m_settings, *m_news);
    }
    QStringList noteTitles() const
    {
        QStringList titles;
        for (const RecordingNotifier::Note &note : m_notifier->notes)
            titles.append(note.title);
        return titles;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // A data folder and a home (with its Documents folder) of this test.
        qputenv("KESTRUNE_DATA_DIR", m_dir->filePath("data").toLocal8Bit());
        qputenv("HOME", m_dir->filePath("home").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_dir->filePath("home/.config").toLocal8Bit());
        QVERIFY(QDir().mkpath(m_dir->filePath("data/Kes")));
        // The home override must lead Paths to this Documents folder, or the documents check below
        // would prove nothing.
        QCOMPARE(Paths::documentsDir(), m_dir->filePath("home/Documents"));
        const QByteArray ini = "[site]\nroot=https://127.0.0.1:" + TestPeers::value("HTTPS_PORT").toUtf8() + "/"
                               + SiteFolder.toUtf8() + "\n[tls]\ncafile=" + TestPeers::value("TLS_CAFILE").toUtf8()
                               + "\n[ftp]\nhost=127.0.0.1:" + TestPeers::value("FTP_PORT").toUtf8()
                               + "\nuser=" + TestPeers::value("FTP_USER").toUtf8()
                               + "\npassword=" + TestPeers::value("FTP_PASSWORD").toUtf8() + "\n";
        QVERIFY(writeFile(dataFile("services.ini"), ini));

        QVERIFY(writeTable(dataFile("rd.cds"), userStations()));
        m_table = std::make_unique<StationTable>();
        QVERIFY(m_table->load(dataFile("rd.cds")));
        m_table->setFiltered(true);
        m_settings = std::make_unique<Settings>();
        m_news = std::make_unique<HeldNews>();
        // The held news names 202400211, the version a successful update records. The failure
        // tests expect the stored version to stay 202400210.
        m_news->hold(*DatabaseNews::parse(newsFile("202400211")));
        m_prompter = std::make_unique<RecordingPrompter>();
        m_notifier = std::make_unique<RecordingNotifier>();
        // Forced online so results do not depend on the machine's network; cleanup clears the
        // forcing.
        NetworkState::force(NetworkState::Forced::Online);
    }

    void cleanup()
    {
        NetworkState::force(NetworkState::Forced::No);
        m_notifier.reset();
        m_prompter.reset();
        m_table.reset();
        m_dir.reset();
        // Files on the server outlive the temporary folder and would carry into the next test.
        QFile::remove(remoteFile("rd.cds"));
        QFile::remove(remoteFile("pg18.cds"));
    }

    void updateKeepsTheFavouritesByName()
    {
        QVERIFY(writeTable(remoteFile("rd.cds"), newCatalogue()));
        QVERIFY(writeFile(documentsCopy(), "the user's own file"));
        auto update = newUpdate();
        QSignalSpy hidden(update.get(), &CatalogueUpdate::windowHideRequested);
        QSignalSpy restored(update.get(), &CatalogueUpdate::windowRestoreRequested);
        QSignalSpy finished(update.get(), &CatalogueUpdate::finished);
        update->run();
        // The window is hidden as soon as run starts, while the worker is still going.
        QCOMPARE(hidden.count(), 1);
        QVERIFY(update->isRunning());
        update->run(); // a second press while it runs does nothing
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.count(), 1);
        // finished's first argument is the success flag.
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(restored.count(), 1);

        StationTable saved; // what rd.cds holds now
        QVERIFY(saved.load(dataFile("rd.cds")));
        // The table in memory and the one reread from disk must agree.
        for (const StationTable *table : {m_table.get(), &saved}) {
            // A, B, C and D from the catalogue plus U make 5, while V and P are dropped.
            QCOMPARE(table->rowCount(), 5);
            // A catalogue favourite in a group is a favourite without a group.
            QCOMPARE(find(*table, "A")->text(Field::Favourite), Vocab::kFavouriteMark);
            QCOMPARE(find(*table, "A")->text(Field::Group), QString());
            QCOMPARE(find(*table, "B")->text(Field::Favourite), Vocab::kFavouriteMark);
            // Marks of the old table other than favourites are gone.
            QCOMPARE(find(*table, "C")->text(Field::Group), QString());
            QCOMPARE(find(*table, "C")->text(Field::Favourite), QString());
            QVERIFY(find(*table, "D"));
            // The user-defined favourite comes back with its group.
            QCOMPARE(find(*table, "U")->text(Field::Favourite), Vocab::kFavouriteMark);
            QCOMPARE(find(*table, "U")->text(Field::Group), QStringLiteral("G2"));
            QCOMPARE(find(*table, "U")->text(Field::Category), Vocab::kUserDefined);
            QVERIFY(!find(*table, "V"));
            QCOMPARE(countCategory(*table, Vocab::kPg18), 0);
        }

        QCOMPARE(m_settings->stringValue(SettingKey::CatalogueVersion), QStringLiteral("202400211"));
        Settings reread;
        reread.load();
        QCOMPARE(reread.stringValue(SettingKey::CatalogueVersion), QStringLiteral("202400211"));
        // shoucang.cds is not left in the data folder.
        QVERIFY(!QFile::exists(dataFile("shoucang.cds")));
        // The download passed through the program's folder and left the
        // user's documents alone.
        QVERIFY(!QFile::exists(Paths::kesFile("rd.cds")));
        QFile own(documentsCopy());
        QVERIFY(own.open(QIODevice::ReadOnly));
        QCOMPARE(own.readAll(), QByteArray("the user's own file"));
        // Two notes, the start and the success, and the success note's text is the news memo.
        QCOMPARE(noteTitles(), QStringList({"正在更新数据库,请稍后...", "电台数据库更新成功！"}));
        QCOMPARE(m_notifier->notes.last().text, QStringLiteral("新增电台 2 个"));
        QVERIFY(m_prompter->messages.isEmpty());
    }

    void badDownloadChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("served"); // empty: no file on the server
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("empty file") << QByteArray("-");
        QTest::newRow("web page") << QByteArray("<!DOCTYPE html><html><body>404 Not Found</body></html>");
        QTest::newRow("cut short") << QByteArray("cut");
        QTest::newRow("no stations") << QByteArray("none");
    }
    void badDownloadChangesNothing()
    {
        QFETCH(QByteArray, served);
        // The row's bytes pick what the server offers: "-" gives an empty rd.cds, "cut" a table
        // halved in length, "none" a table of no rows, and anything else is written as it stands.
        if (served == "-") {
            QVERIFY(writeFile(remoteFile("rd.cds"), QByteArray()));
        } else if (served == "cut") {
            QVERIFY(writeTable(remoteFile("rd.cds"), newCatalogue()));
            QFile file(remoteFile("rd.cds"));
            // Halving the file cuts the table mid-data, so it cannot load.
            QVERIFY(file.resize(file.size() / 2));
        } else if (served == "none") {
            QVERIFY(writeTable(remoteFile("rd.cds"), {}));
        } else if (!served.isEmpty()) {
            QVERIFY(writeFile(remoteFile("rd.cds"), served));
        }
        const std::vector<Station> before = m_table->rows();
        auto update = newUpdate();
        QSignalSpy finished(update.get(), &CatalogueUpdate::finished);
        update->run();
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);

        // The rows still equal the copy taken before run, in memory and on disk.
        QVERIFY(m_table->rows() == before);
        StationTable saved;
        QVERIFY(saved.load(dataFile("rd.cds")));
        QVERIFY(saved.rows() == before);
        // Still out of date: the button keeps saying so.
        QCOMPARE(m_settings->stringValue(SettingKey::CatalogueVersion), QStringLiteral("202400210"));
        QVERIFY(!QFile::exists(Paths::kesFile("rd.cds")));
        QVERIFY(!QFile::exists(dataFile("shoucang.cds")));
        // The failure is told as a note, not through the prompter.
        QCOMPARE(noteTitles(), QStringList({"正在更新数据库,请稍后...", CatalogueUpdate::FailedText}));
        QVERIFY(m_prompter->messages.isEmpty());
    }

    void offlineUpdateOnlyMarksTheFavouritesAgain()
    {
        // Offline, run ends without a worker, so finished is counted without waiting.
        NetworkState::force(NetworkState::Forced::Offline);
        QVERIFY(writeTable(remoteFile("rd.cds"), newCatalogue()));
        const std::vector<Station> before = m_table->rows();
        auto update = newUpdate();
        QSignalSpy finished(update.get(), &CatalogueUpdate::finished);
        update->run();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        // Offline, the failure goes through the prompter with a warning icon and an error beep,
        // unlike the online failure's note.
        QCOMPARE(m_prompter->texts(), QStringList{CatalogueUpdate::FailedText});
        QCOMPARE(m_prompter->messages.first().icon, Prompter::Icon::Warning);
        QCOMPARE(m_prompter->beeps, QList<Prompter::Icon>{Prompter::Icon::Error});
        QVERIFY(m_table->rows() == before);
        QCOMPARE(m_settings->stringValue(SettingKey::CatalogueVersion), QStringLiteral("202400210"));
        // Only the start note appears, and no result note follows.
        QCOMPARE(noteTitles(), QStringList{"正在更新数据库,请稍后..."});
    }

    void pg18DownloadsAddUpAndTheRefreshKeepsOneCopy()
    {
        QVERIFY(writeTable(remoteFile("pg18.cds"), {station("P1", Vocab::kPg18), station("P2", Vocab::kPg18)}));
        Pg18Supplement pg18(*m_table);
        QSignalSpy finished(&pg18, &Pg18Supplement::finished);
        QSignalSpy nodes(&pg18, &Pg18Supplement::goToNodeRequested);
        pg18.download();
        QVERIFY(finished.wait(30000));
        QCOMPARE(nodes.value(0).value(0).toString(), QStringLiteral("收藏夹"));
        // The existing P plus P1 and P2 make 3.
        QCOMPARE(countCategory(*m_table, Vocab::kPg18), 3); // the row already there stays
        pg18.download();
        QVERIFY(finished.wait(30000));
        // A second download adds P1 and P2 again, making 5.
        QCOMPARE(countCategory(*m_table, Vocab::kPg18), 5);
        pg18.refresh();
        QCOMPARE(countCategory(*m_table, Vocab::kPg18), 0); // removed at once, fetched on a worker
        QVERIFY(finished.wait(30000));
        // After the refresh, one copy of the served list remains: P1 and P2.
        QCOMPARE(countCategory(*m_table, Vocab::kPg18), 2);
        QCOMPARE(finished.count(), 3);
        StationTable saved;
        QVERIFY(saved.load(dataFile("rd.cds")));
        QCOMPARE(countCategory(saved, Vocab::kPg18), 2);
        // The user's 6 rows, less P, plus P1 and P2 make 7, and these are saved to rd.cds.
        QCOMPARE(saved.rowCount(), 7);
        // The download leaves no pg18.cds in the Kes folder.
        QVERIFY(!QFile::exists(dataFile("Kes/pg18.cds")));
        QVERIFY(m_prompter->messages.isEmpty());
    }

    void pg18Failures()
    {
        Pg18Supplement pg18(*m_table);
        QSignalSpy finished(&pg18, &Pg18Supplement::finished);
        // A web page where the list should be: told from the menu, silent at start.
        QVERIFY(writeFile(remoteFile("pg18.cds"), "<html><body>Service Unavailable</body></html>"));
        pg18.download();
        QVERIFY(finished.wait(30000));
        QCOMPARE(m_prompter->texts(), QStringList{Pg18Supplement::FailedText});
        QCOMPARE(m_prompter->messages.last().icon, Prompter::Icon::Warning);
        // The failed download keeps the one PG18 row that was already there.
        QCOMPARE(countCategory(*m_table, Vocab::kPg18), 1);
        pg18.refresh();
        QVERIFY(finished.wait(30000));
        // The failing refresh adds no prompt, yet it has still removed the rows.
        QCOMPARE(m_prompter->messages.size(), 1);
        QCOMPARE(countCategory(*m_table, Vocab::kPg18), 0);

        // Offline: the menu's download says so and changes nothing; the
        // refresh removes the rows and says so too.
        NetworkState::force(NetworkState::Forced::Offline);
        // The original table is reloaded so that P is back for the offline case.
        QVERIFY(writeTable(dataFile("rd.cds"), userStations()));
        QVERIFY(m_table->load(dataFile("rd.cds")));
        pg18.download();
        QCOMPARE(m_prompter->texts().last(), Pg18Supplement::OfflineText);
        QCOMPARE(countCategory(*m_table, Vocab::kPg18), 1);
        pg18.refresh();
        QCOMPARE(m_prompter->texts().last(), Pg18Supplement::OfflineText);
        // The menu's earlier failure plus the two offline messages make 3.
        QCOMPARE(m_prompter->messages.size(), 3);
        QCOMPARE(countCategory(*m_table, Vocab::kPg18), 0);
        QVERIFY(!pg18.isRunning());
    }

    void newsCheckReadsTheSiteFile()
    {
        const QString served = TestPeers::value(QStringLiteral("HTTP_ROOT")) + "/" + SiteFolder + "/cn1.xml";
        QVERIFY(writeFile(served, newsFile("202400212")));
        const Services services = Services::load();
        // A synchronous fetch that relies on Services::load finding the services.ini that init
        // wrote.
        std::optional<DatabaseNews> news = NewsCheck::fetch(services);
        QVERIFY(news);
        QCOMPARE(news->serverVersion(), QStringLiteral("202400212"));
        // The news is read without leaving cn1.xml in the Kes folder.
        QVERIFY(!QFile::exists(dataFile("Kes/cn1.xml")));

        // The same on a worker, reported in this thread.
        NewsCheck check;
        QSignalSpy arrived(&check, &NewsCheck::arrived);
        QVERIFY(check.start());
        QVERIFY(arrived.wait(30000));
        QCOMPARE(arrived.at(0).at(0).value<DatabaseNews>().title(), QStringLiteral("中国之声"));

        // A broken file and a missing one give nothing, and leave no file.
        QVERIFY(writeFile(served, newsFile("202400212").left(60)));
        QVERIFY(!NewsCheck::fetch(services));
        QVERIFY(QFile::remove(served));
        QVERIFY(!NewsCheck::fetch(services));
        QVERIFY(!QFile::exists(dataFile("Kes/cn1.xml")));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueUpdate)
#include "TestCatalogueUpdate.moc"

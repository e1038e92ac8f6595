// The cloud copy of the favourites (upload, download and merge) against the
// local FTP servers, and the shared favourites list against the local HTTPS
// server, over small station tables.

#include "catalogue/CdsFormat.h"
#include "catalogue/NodeRules.h"
#include "catalogue/StationTable.h"
#include "net/MailSubmission.h"
#include "online/CloudFavourites.h"
#include "online/SharedFavourites.h"
#include "settings/Settings.h"
#include "support/RecordingPrompter.h"
#include "support/TestPeers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kes;
using Press = SharedFavourites::PressAction;

namespace {

// Mailbox used by most tests. Its folder under the FTP root receives the uploads, and
// cleanupTestCase removes it after the run.
const QString kMailbox = QStringLiteral("cloud-test@example.org");
// Support address written into services.ini by default. The shared list is served from a folder
// named after it under the HTTP root, so changing it changes where the list is looked for.
const QString kSupport = QStringLiteral("shared-test@example.org");
// Exact text that must be the one and only prompt after any failed upload, whatever the cause.
const QString kUploadFailed = QStringLiteral("收藏夹上传失败,请检查收藏夹是否为空或者系统是否已联网！");
const QString kImportFailed = QStringLiteral("收藏夹导入失败，未找到收藏夹文件！");
// Timeout in milliseconds for every wait on a signal or on isBusy turning false.
constexpr int kWait = 60000;

Station station(const QString &name, const QString &favourite = {}, const QString &group = {},
                const QString &category = QStringLiteral("新闻"))
{
    Station row;
    row.setText(Field::Name, name);
    row.setText(Field::Category, category);
    row.setText(Field::Address, QStringLiteral("http://127.0.0.1/") + name);
    row.setText(Field::StationKind, QStringLiteral("普通电台"));
    row.setText(Field::Custom1, QStringLiteral("今日收听"));
    if (!favourite.isEmpty())
        row.setText(Field::Favourite, favourite);
    if (!group.isEmpty())
        row.setText(Field::Group, group);
    return row;
}

// Returns pointers into the given vector for every row with that name. The size of the result is
// how tests detect duplicates. The pointers dangle once the vector is reassigned, so tests call it
// again after each committedTable().
QList<const Station *> named(const std::vector<Station> &table, const QString &name)
{
    QList<const Station *> rows;
    for (const Station &row : table) {
        if (row.text(Field::Name) == name)
            rows.append(&row);
    }
    return rows;
}

// Creates missing parent folders first. It succeeds only when the file opens and every byte is
// written, so a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Folder on the FTP peer's own disk holding a mailbox's cloud copy. Tests read and prepare it
// directly rather than over FTP.
QString cloudFolder(const QString &mailbox)
{
    return TestPeers::value(QStringLiteral("FTP_ROOT")) + QStringLiteral("/wwwroot/uSeR/cn/") + mailbox;
}

// File on the HTTP peer's disk from which the shared list for a support address is served.
QString sharedListOnSite(const QString &support)
{
    return TestPeers::value(QStringLiteral("HTTP_ROOT")) + QStringLiteral("/uSeR/cn/") + support
           + QStringLiteral("/sc.cds");
}

} // namespace

// Each test function gets a fresh temporary data folder, prompter, notifier, settings and table
// from init, and loses them in cleanup. CloudFavourites and SharedFavourites objects are built on
// demand over that same table.
class TestCloudFavourites : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Tests compare its messages, beeps and texts() against what the user should have been shown.
    // It is cleared by hand between steps that each expect their own count.
    std::unique_ptr<RecordingPrompter> m_prompter;
    std::unique_ptr<RecordingNotifier> m_notifier;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<StationTable> m_table;
    // Texts passed to goToNode by the objects under test, in call order. Tests check which node
    // came first or that none did.
    QStringList m_nodes;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // The peers named in the user's services.ini; unreachable ports stand for
    // a machine without network.
    void writeServices(bool reachable = true, const QString &support = kSupport)
    {
        // When unreachable, both HTTPS and FTP use port 1. The tests rely on connections there
        // failing, so every transfer fails at connect time.
        const QByteArray https = reachable ? TestPeers::value("HTTPS_PORT").toUtf8() : QByteArray("1");
        const QByteArray ftp = reachable ? TestPeers::value("FTPS_PORT").toUtf8() : QByteArray("1");
        // The FTP user, password and CA file come from TestPeers so the TLS connections to the
        // local peers can be set up. The [mail] support value is what
        // sharedListMissingWithoutCopyFails changes to point at an address with no list.
        QByteArray text
            = "[site]\nroot=https://127.0.0.1:" + https + "\n[tls]\ncafile=" + TestPeers::value("TLS_CAFILE").toUtf8()
              + "\n[ftp]\nhost=127.0.0.1:" + ftp + "\nuser=" + TestPeers::value("FTP_USER").toUtf8() + "\npassword="
              + TestPeers::value("FTP_PASSWORD").toUtf8() + "\n[mail]\nsupport=" + support.toUtf8() + "\n";
        // QVERIFY inside this void helper returns only from the helper. A failed write marks the
        // test failed, but the caller carries on.
        QVERIFY(writeFile(path(QStringLiteral("services.ini")), text));
    }

    // A computer's station table: rd.cds in the data folder, shown unfiltered
    // the way the node "所有电台" shows it.
    void openTable(const std::vector<Station> &rows)
    {
        // Saves the rows to rd.cds and then loads the table from that same file. Disk and memory
        // therefore start identical, and committedTable can later reread the file to see what a
        // merge wrote back.
        QString error;
        QVERIFY2(CdsFormat::save(path(QStringLiteral("rd.cds")), rows, &error), qPrintable(error));
        QVERIFY(m_table->load(path(QStringLiteral("rd.cds"))));
    }

    // The rows rd.cds holds now.
    std::vector<Station> committedTable() const { return CdsFormat::load(path(QStringLiteral("rd.cds"))).rows; }

    // Returns false if the transfer refuses to start, the wait times out, or finished carries
    // false. The spy is created before the call so that an emission during the call is still
    // caught.
    bool runCloud(CloudFavourites &cloud, bool upload)
    {
        QSignalSpy finished(&cloud, &CloudFavourites::finished);
        if (!(upload ? cloud.upload() : cloud.download()))
            return false;
        if (!finished.wait(kWait))
            return false;
        // The first emission's first argument is read as the success flag.
        return finished.first().first().toBool();
    }

    // Every call makes a new object over the same table and settings, with goToNode recording into
    // m_nodes.
    std::unique_ptr<CloudFavourites> cloud()
    {
        auto cloud = std::make_unique<CloudFavourites>(*m_table, *m_settings);
        cloud->goToNode = [this](const QString &text) { m_nodes.append(text); };
        return cloud;
    }

    std::unique_ptr<SharedFavourites> shared()
    {
        auto shared = std::make_unique<SharedFavourites>(*m_table);
        shared->goToNode = [this](const QString &text) { m_nodes.append(text); };
        return shared;
    }

    // Same pattern as runCloud: false on a refused start, a timeout, or synchronised(false).
    bool runSync(SharedFavourites &shared)
    {
        QSignalSpy done(&shared, &SharedFavourites::synchronised);
        if (!shared.synchronise())
            return false;
        return done.wait(kWait) && done.first().first().toBool();
    }

private Q_SLOTS:
    // Runs before every test function. It sets the data folder variable to a new empty temporary
    // folder, stores a user name (which open() greets) and kMailbox, and writes a reachable
    // services.ini.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("KESTRUNE_DATA_DIR", m_dir->path().toLocal8Bit());
        m_prompter = std::make_unique<RecordingPrompter>();
        m_notifier = std::make_unique<RecordingNotifier>();
        m_settings = std::make_unique<Settings>();
        m_settings->setValue(SettingKey::UserName, QStringLiteral("小明"));
        m_settings->setValue(SettingKey::UserMailbox, kMailbox);
        m_table = std::make_unique<StationTable>();
        m_nodes.clear();
        writeServices();
    }

    // Releases objects in reverse order of init and unsets the variable. Resetting m_dir last
    // deletes the temporary folder and everything a test left in it.
    void cleanup()
    {
        m_table.reset();
        m_settings.reset();
        m_notifier.reset();
        m_prompter.reset();
        qunsetenv("KESTRUNE_DATA_DIR");
        m_dir.reset();
    }

    // Runs once after all tests. The peers' folders lie outside the temporary folder and would
    // otherwise persist between runs. Other mailboxes' folders are removed by the tests that
    // create them.
    void cleanupTestCase()
    {
        QDir(cloudFolder(kMailbox)).removeRecursively();
        QDir(QFileInfo(sharedListOnSite(kSupport)).absolutePath()).removeRecursively();
    }

    // Ordinary addresses pass. Rows fail if they are empty, could climb into another folder
    // (slash, backslash, ..), carry a line end followed by another command, contain control
    // characters, spaces or percent escapes, have two @, or have a domain without a dot.
    void mailboxIsAPlainAddress_data()
    {
        QTest::addColumn<QString>("mailbox");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << kMailbox << true;
        QTest::newRow("digits") << "123456789@qq.com" << true;
        QTest::newRow("dots and plus") << "li.ming+radio@mail.example.cn" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent folder") << "../x" << false;
        QTest::newRow("parent inside") << "a/../../x@example.org" << false;
        QTest::newRow("slash") << "a/b@example.org" << false;
        QTest::newRow("backslash") << "a\\b@example.org" << false;
        QTest::newRow("double dot") << "a..b@example.org" << false;
        QTest::newRow("dot domain") << "a@example..org" << false;
        QTest::newRow("leading dot") << ".a@example.org" << false;
        QTest::newRow("space") << "a b@example.org" << false;
        QTest::newRow("line end") << "a@example.org\r\nDELE x" << false;
        QTest::newRow("control") << QStringLiteral("a\x01@example.org") << false;
        QTest::newRow("no domain") << "a@" << false;
        QTest::newRow("no dot in domain") << "a@localhost" << false;
        QTest::newRow("two at") << "a@b@example.org" << false;
        QTest::newRow("percent") << "a%2F@example.org" << false;
    }
    // Only the verdict of isUsableMailbox is compared, row by row.
    void mailboxIsAPlainAddress()
    {
        QFETCH(QString, mailbox);
        QFETCH(bool, valid);
        QCOMPARE(MailSubmission::isUsableMailbox(mailbox), valid);
    }

    // A favourite, a favourite in a group, a station filed in a group without
    // the mark, and stations that are neither.
    void uploadThenDownloadMergesByName()
    {
        // The cloud folder must exist beforehand; uploadFailuresShowOneMessage shows that an
        // upload never creates a missing one.
        QVERIFY(QDir().mkpath(cloudFolder(kMailbox)));
        // The upload count of 4 is 台一, 台二 and 我的台 (marked) plus 分组台, which has a group but no
        // mark. A group alone is enough to be uploaded; 普通台 and 另一台 are not.
        openTable({station("台一", "★", "早间"), station("台二", "★"), station("分组台", {}, "晚间"), station("普通台"),
                   station("我的台", "★", {}, QStringLiteral("用户自定义")), station("另一台")});
        auto uploader = cloud();
        // The greeting is built from the user name stored in init.
        QCOMPARE(uploader->open(), QStringLiteral("您好，小明"));
        QVERIFY(runCloud(*uploader, true));
        // Success shows no prompt, only one notification carrying the row count.
        QCOMPARE(m_prompter->messages.size(), 0);
        QCOMPARE(m_notifier->notes.size(), 1);
        QCOMPARE(m_notifier->notes[0].title, QStringLiteral("收藏夹上传云端成功！"));
        QCOMPARE(m_notifier->notes[0].text, QStringLiteral("共上传了4条记录。"));
        const CdsFormat::LoadResult uploaded = CdsFormat::load(cloudFolder(kMailbox) + "/shoucang.cds");
        QVERIFY(uploaded.ok);
        QCOMPARE(uploaded.rows.size(), std::size_t(4));
        // Custom1 surviving in the uploaded file shows whole rows are written, not just the fields
        // the merge uses.
        QCOMPARE(uploaded.rows[0].text(Field::Custom1), QStringLiteral("今日收听")); // every field
        // The upload leaves localCopy on disk; the download below must remove it (checked before
        // the merge assertions).
        QVERIFY(QFile::exists(CloudFavourites::localCopy()));                        // the upload keeps it
        QCOMPARE(m_nodes.first(), NodeTexts::Favourites);

        // Another computer: 台一 without mark or group, a user station named
        // like a cloud row, the rest missing.
        m_notifier->notes.clear();
        m_nodes.clear();
        openTable({station("台一"), station("我的台", {}, {}, QStringLiteral("用户自定义")), station("本机台")});
        // Copied by value before the download, because the merge rewrites the table. Its address
        // is the baseline for showing that the local user station keeps its own row.
        Station local = m_table->rows()[1];
        auto downloader = cloud();
        QVERIFY(runCloud(*downloader, false));
        QCOMPARE(m_prompter->messages.size(), 0);
        QCOMPARE(m_notifier->notes.size(), 1);
        QCOMPARE(m_notifier->notes[0].title, QStringLiteral("收藏夹同步成功!"));
        // The count is the 4 rows in the cloud file, not the number of rows that were new locally.
        QCOMPARE(m_notifier->notes[0].text, QStringLiteral("共导入了4条记录。"));
        QVERIFY(!QFile::exists(CloudFavourites::localCopy()));
        QVERIFY(m_nodes.contains(NodeTexts::AllStations));

        std::vector<Station> merged = committedTable();
        // 3 local rows plus 台二 and 分组台 added gives 5. 我的台 is matched by name, not appended again.
        QCOMPARE(int(merged.size()), 5);
        // Found: marked, and the empty group filled from the file.
        QCOMPARE(named(merged, "台一").size(), 1);
        QCOMPARE(named(merged, "台一")[0]->text(Field::Favourite), QStringLiteral("★"));
        // 台一 had no group locally, so it takes 早间 from the cloud file.
        QCOMPARE(named(merged, "台一")[0]->text(Field::Group), QStringLiteral("早间"));
        // The local user station keeps its own row, now marked.
        QCOMPARE(named(merged, "我的台").size(), 1);
        QCOMPARE(named(merged, "我的台")[0]->text(Field::Address), local.text(Field::Address));
        QCOMPARE(named(merged, "我的台")[0]->text(Field::Favourite), QStringLiteral("★"));
        // Missing: added without mark and without group, the listed fields only.
        for (const QString &name : {QStringLiteral("台二"), QStringLiteral("分组台")}) {
            QCOMPARE(named(merged, name).size(), 1);
            QVERIFY(named(merged, name)[0]->text(Field::Favourite).isEmpty());
            QVERIFY(named(merged, name)[0]->text(Field::Group).isEmpty());
            // Custom1 is null on added rows even though the cloud rows had it set. Only the
            // address checked here is expected to match what station() produced.
            QVERIFY(named(merged, name)[0]->isNull(Field::Custom1));
            QCOMPARE(named(merged, name)[0]->text(Field::Address), QStringLiteral("http://127.0.0.1/") + name);
        }

        // Twice: nothing duplicated; the rows added without mark are found and marked.
        m_notifier->notes.clear();
        // The same downloader is reused over the table as the first download left it.
        QVERIFY(runCloud(*downloader, false));
        QCOMPARE(m_notifier->notes.last().text, QStringLiteral("共导入了4条记录。"));
        merged = committedTable();
        // Still 5, because matching by name finds the rows the first pass appended.
        QCOMPARE(int(merged.size()), 5);
        QCOMPARE(named(merged, "分组台")[0]->text(Field::Favourite), QStringLiteral("★"));
        // On this pass 分组台 is found, so it is marked and gets its group, although its cloud row
        // had no mark. Found rows are marked regardless.
        QCOMPARE(named(merged, "分组台")[0]->text(Field::Group), QStringLiteral("晚间"));
    }

    // Each mailbox here must be refused before anything starts.
    void mailboxIsCheckedBeforeAnyTransfer_data()
    {
        QTest::addColumn<QString>("mailbox");
        QTest::newRow("missing") << "";
        QTest::newRow("parent folder") << "../x";
        QTest::newRow("slash") << "x/../../download/cn";
    }
    void mailboxIsCheckedBeforeAnyTransfer()
    {
        QFETCH(QString, mailbox);
        // Set behind the settings window's back, as a hand-edited option.dat would.
        m_settings->setValue(SettingKey::UserMailbox, mailbox);
        openTable({station("台一", "★")});
        auto cloudCopy = cloud();
        // Counts transfers that got going. It must stay at zero for both directions.
        QSignalSpy started(cloudCopy.get(), &CloudFavourites::started);
        // Both directions are tried on one object. The prompter is cleared each pass, so each
        // direction must give exactly one warning message and one warning beep on its own.
        for (bool upload : {false, true}) {
            m_prompter->messages.clear();
            m_prompter->beeps.clear();
            QVERIFY(!(upload ? cloudCopy->upload() : cloudCopy->download()));
            QCOMPARE(m_prompter->messages.size(), 1);
            QCOMPARE(m_prompter->messages[0].icon, Prompter::Icon::Warning);
            // Only the part of the text that names the mailbox address is checked.
            QVERIFY(m_prompter->messages[0].text.contains(QStringLiteral("邮箱地址")));
            QCOMPARE(m_prompter->beeps, QList<Prompter::Icon>{Prompter::Icon::Warning});
        }
        QCOMPARE(started.size(), 0);
        QVERIFY(!QFile::exists(CloudFavourites::localCopy()));
        // cloudFolder is FTP_ROOT/wwwroot/uSeR/cn/<mailbox>, so "../x" would resolve to
        // wwwroot/uSeR/x. That path must not exist afterwards.
        QVERIFY(!QFileInfo::exists(TestPeers::value("FTP_ROOT") + "/wwwroot/uSeR/x"));
        QVERIFY(m_nodes.isEmpty()); // stopped before anything else
    }

    // Three different causes must yield the same single message: a missing server folder,
    // unreachable peers, or no row to upload.
    void uploadFailuresShowOneMessage_data()
    {
        QTest::addColumn<QString>("mailbox");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("anyFavourite");
        QTest::newRow("folder missing on the server") << "cloud-missing@example.org" << true << true;
        QTest::newRow("no network") << kMailbox << false << true;
        QTest::newRow("nothing to upload") << kMailbox << true << false;
    }
    void uploadFailuresShowOneMessage()
    {
        QFETCH(QString, mailbox);
        QFETCH(bool, reachable);
        QFETCH(bool, anyFavourite);
        // kMailbox's folder is made so that the no-network and nothing-to-upload rows fail for
        // their own reason, not a missing folder.
        QVERIFY(QDir().mkpath(cloudFolder(kMailbox)));
        m_settings->setValue(SettingKey::UserMailbox, mailbox);
        writeServices(reachable);
        // With anyFavourite false, neither row has a mark or a group, so nothing qualifies for
        // upload.
        openTable({station("台一", anyFavourite ? QStringLiteral("★") : QString()), station("台二")});
        auto uploader = cloud();
        QVERIFY(!runCloud(*uploader, true));
        // Comparing the whole list against one text means exactly one prompt was shown.
        QCOMPARE(m_prompter->texts(), QStringList{kUploadFailed});
        QCOMPARE(m_prompter->messages[0].icon, Prompter::Icon::Warning);
        QVERIFY(m_notifier->notes.isEmpty());
        QVERIFY(!QFileInfo::exists(cloudFolder(QStringLiteral("cloud-missing@example.org")))); // never created
    }

    void downloadFailuresLeaveTheTableAlone_data()
    {
        QTest::addColumn<QString>("mailbox");
        QTest::addColumn<QByteArray>("cloudCopy"); // empty: none on the server
        QTest::addColumn<bool>("reachable");
        QTest::newRow("no cloud copy") << "cloud-none@example.org" << QByteArray() << true;
        QTest::newRow("not a station table") << "cloud-html@example.org" << QByteArray("<html>error</html>") << true;
        QTest::newRow("no network") << "cloud-offline@example.org" << QByteArray() << false;
    }
    void downloadFailuresLeaveTheTableAlone()
    {
        QFETCH(QString, mailbox);
        QFETCH(QByteArray, cloudCopy);
        QFETCH(bool, reachable);
        // Each mailbox gets a folder, even the offline one. The three rows then fail for a missing
        // file, unreadable content and an unreachable port respectively.
        QVERIFY(QDir().mkpath(cloudFolder(mailbox)));
        if (!cloudCopy.isEmpty())
            QVERIFY(writeFile(cloudFolder(mailbox) + "/shoucang.cds", cloudCopy));
        m_settings->setValue(SettingKey::UserMailbox, mailbox);
        writeServices(reachable);
        openTable({station("台一"), station("台二", "★")});
        // Raw bytes of rd.cds before the download. They are compared afterwards, so even a rewrite
        // with the same rows would fail the test.
        const QByteArray before = [this] {
            QFile file(path(QStringLiteral("rd.cds")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        auto downloader = cloud();
        QVERIFY(!runCloud(*downloader, false));
        QCOMPARE(m_prompter->texts(), QStringList{kImportFailed});
        QVERIFY(m_notifier->notes.isEmpty());
        // The in-memory table is checked as well as the file.
        QCOMPARE(m_table->rowCount(), 2);
        QFile file(path(QStringLiteral("rd.cds")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // Removed here because cleanupTestCase only removes kMailbox's folder.
        QDir(cloudFolder(mailbox)).removeRecursively();
    }

    void sharedListIsMergedOrTheEarlierCopyUsed()
    {
        // 200: fetched, kept as sc.cds and merged.
        std::vector<Station> list = {station("共享一", {}, "推荐"), station("本机台")};
        QString error;
        QVERIFY(QDir().mkpath(QFileInfo(sharedListOnSite(kSupport)).absolutePath()));
        QVERIFY2(CdsFormat::save(sharedListOnSite(kSupport), list, &error), qPrintable(error));
        openTable({station("本机台")});
        auto sharedList = shared();
        QVERIFY(runSync(*sharedList));
        QCOMPARE(m_notifier->notes.size(), 1);
        QCOMPARE(m_notifier->notes[0].title, QStringLiteral("收藏夹同步成功!"));
        // 2 is every row of the shared list, whether it was new or already present.
        QCOMPARE(m_notifier->notes[0].text, QStringLiteral("共导入了2条记录。"));
        // Unlike the cloud download, the fetched list is kept as localCopy, and later steps fall
        // back on it.
        QVERIFY(QFile::exists(SharedFavourites::localCopy()));
        std::vector<Station> merged = committedTable();
        QCOMPARE(int(merged.size()), 2);
        // A local row matching a list row gets the mark.
        QCOMPARE(named(merged, "本机台")[0]->text(Field::Favourite), QStringLiteral("★"));
        const Station *added = named(merged, "共享一").value(0);
        QVERIFY(added);
        QCOMPARE(added->text(Field::Favourite), QStringLiteral("★"));
        QCOMPARE(added->text(Field::Group), QStringLiteral("推荐"));
        // Unlike rows added by the cloud download, this added row is marked, keeps its group and
        // keeps Custom1.
        QCOMPARE(added->text(Field::Custom1), QStringLiteral("今日收听"));
        QCOMPARE(m_nodes.first(), NodeTexts::AllStations);

        // 404: the earlier copy is merged again and reported as a success.
        QVERIFY(QFile::remove(sharedListOnSite(kSupport)));
        m_notifier->notes.clear();
        QVERIFY(runSync(*sharedList));
        QCOMPARE(m_notifier->notes.size(), 1);
        QCOMPARE(m_notifier->notes[0].text, QStringLiteral("共导入了2条记录。"));
        // Merging the same kept list again adds no duplicates.
        QCOMPARE(int(committedTable().size()), 2);
        // The prompter has not been cleared since init, so neither synchronisation prompted
        // anything.
        QVERIFY(m_prompter->messages.isEmpty());

        // The preview lists the kept copy as well.
        QSignalSpy preview(sharedList.get(), &SharedFavourites::previewReady);
        QVERIFY(sharedList->previewShared());
        QVERIFY(preview.wait(kWait));
        QCOMPARE(preview.first().first().toString(), SharedFavourites::localCopy());

        // No network: the failure message, even with a copy at hand; the
        // preview ends without a message and without the window.
        writeServices(false);
        QVERIFY(!runSync(*sharedList));
        QCOMPARE(m_prompter->texts(), QStringList{kImportFailed});
        // No signal is expected, so the test waits on isBusy instead. processEvents then delivers
        // anything still queued before previews are counted.
        preview.clear();
        QVERIFY(sharedList->previewShared());
        QTRY_VERIFY_WITH_TIMEOUT(!sharedList->isBusy(), kWait);
        QCoreApplication::processEvents();
        QCOMPARE(preview.size(), 0);
        // The only message is still the one from the failed sync; the preview added none.
        QCOMPARE(m_prompter->messages.size(), 1);
    }

    void sharedListMissingWithoutCopyFails()
    {
        // An address with no list on the site, in a fresh data folder with no earlier copy: the
        // sync must fail, write no copy and leave the one-row table alone.
        writeServices(true, QStringLiteral("nobody-shares@example.org"));
        openTable({station("本机台")});
        auto sharedList = shared();
        QVERIFY(!runSync(*sharedList));
        QCOMPARE(m_prompter->texts(), QStringList{kImportFailed});
        QVERIFY(!QFile::exists(SharedFavourites::localCopy()));
        QCOMPARE(int(committedTable().size()), 1);
    }

    void labelHintAndPress_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("hint");
        // The shared label's hint names the owner passed in; a station label's hint is just the
        // category passed in.
        const QString sharedHint = QStringLiteral("左键下载<老王>的共享夹内容\r右键查看共享收藏夹内容");
        QTest::newRow("shared, left") << "共享收藏夹" << int(Qt::LeftButton) << int(Press::SynchroniseShared)
                                      << sharedHint;
        QTest::newRow("shared, right") << "共享收藏夹" << int(Qt::RightButton) << int(Press::PreviewShared)
                                       << sharedHint;
        QTest::newRow("shared, middle") << "共享收藏夹" << int(Qt::MiddleButton) << int(Press::Nothing) << sharedHint;
        QTest::newRow("station, left") << "中国之声" << int(Qt::LeftButton) << int(Press::PlayStation) << "新闻";
        QTest::newRow("station, right") << "中国之声" << int(Qt::RightButton) << int(Press::Nothing) << "新闻";
    }
    void labelHintAndPress()
    {
        QFETCH(QString, label);
        QFETCH(int, button);
        QFETCH(int, action);
        QFETCH(QString, hint);
        QCOMPARE(SharedFavourites::labelHint(label, QStringLiteral("老王"), QStringLiteral("新闻")), hint);
        QCOMPARE(int(SharedFavourites::pressAction(label, Qt::MouseButton(button))), action);

        // A press on a station name plays it by name; on the shared list it
        // never plays.
        auto sharedList = shared();
        QStringList played;
        sharedList->playByName = [&](const QString &name) { played.append(name); };
        // Peers are unreachable, so any press that starts network work ends in failure instead of
        // reaching the site.
        writeServices(false);
        openTable({});
        sharedList->press(label, Qt::MouseButton(button));
        // Waiting on isBusy covers presses that start asynchronous work; presses that start
        // nothing are never busy.
        QTRY_VERIFY_WITH_TIMEOUT(!sharedList->isBusy(), kWait);
        // Only the PlayStation case calls playByName, exactly once, with the label as the name.
        QCOMPARE(played, action == int(Press::PlayStation) ? QStringList{label} : QStringList());
    }
};

// Runs the test functions under a QCoreApplication without a GUI. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestCloudFavourites)
#include "TestCloudFavourites.moc"

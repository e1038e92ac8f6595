/*
 * Tests HTTP downloads from the local test server and zip extraction, alone and then together on
 * TransferTask's worker. Download::fetch must write the target only on success and report total
 * and received bytes. It must reject empty bodies, web pages where a zip is expected, other
 * schemes, refused connections, cancellation, too many redirects and oversize bodies.
 * ZipExtractor::extract must unpack with folders through a staging folder that disappears, and
 * leave the target untouched for every bad archive. safeRelativePath is checked name by name.
 */
#include "net/Download.h"
#include "net/TransferTask.h"
#include "net/ZipExtractor.h"
#include "support/TestPeers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace kes;

namespace {

QUrl served(const QString &name)
{
    // The address under which the test server offers a file from its downloads folder; servedFile
    // below is the same file on disk.
    return QUrl(TestPeers::httpBase() + QStringLiteral("/downloads/") + name);
}

QString servedFile(const QString &name)
{
    return TestPeers::value(QStringLiteral("HTTP_ROOT")) + QStringLiteral("/downloads/") + name;
}

QStringList entriesIn(const QString &folder)
{
    // Hidden entries are listed too, so a dot-named temporary left behind would fail the emptiness
    // checks.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

Download::Options zipOptions()
{
    Download::Options options;
    // Asks fetch to reject bodies that are not zips, which the failure rows see as "web page".
    options.expectZip = true;
    return options;
}

} // namespace

class TestTransfers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void downloadWritesTheFileAndReportsProgress()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("got/good.zip");
        qint64 lastTotal = 0, lastReceived = 0;
        const Download::Result result
            = Download::fetch(served("good.zip"), target, zipOptions(), [&](qint64 total, qint64 received) {
                  lastTotal = total;
                  lastReceived = received;
              });
        QVERIFY2(result.ok, qPrintable(result.error));
        const qint64 size = QFileInfo(servedFile("good.zip")).size();
        // The result's byte count, the last total and the last received count must all equal the
        // file's size on the server.
        QCOMPARE(result.bytes, size);
        QCOMPARE(lastTotal, size);
        QCOMPARE(lastReceived, size);
        QFile got(target), original(servedFile("good.zip"));
        QVERIFY(got.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QVERIFY(got.readAll() == original.readAll());
        QCOMPARE(entriesIn(dir.filePath("got")), QStringList{"good.zip"}); // no temporary left
    }

    void failedDownloadsLeaveNoFile_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected"); // part of the error text
        const QString base = TestPeers::httpBase() + "/downloads/";
        QTest::addRow("empty body") << base + "empty.zip"
                                    << "empty body";
        QTest::addRow("error page with success status") << base + "error.zip"
                                                        << "web page";
        QTest::addRow("not found") << base + "missing.zip"
                                   << "404";
        // This leaves the downloads folder for the site's index page, served with success but
        // HTML, so the zip check rejects it.
        QTest::addRow("not a zip") << base + "../index.html"
                                   << "web page";
        // A file address must be refused for its scheme alone, whatever the file holds.
        QTest::addRow("other scheme") << QStringLiteral("file:///etc/passwd") << "not an http";
    }

    void failedDownloadsLeaveNoFile()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const Download::Result result = Download::fetch(QUrl(address), dir.filePath("a.zip"), zipOptions());
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(expected), qPrintable(result.error));
        // Failures leave neither the target nor any temporary file in the folder.
        QVERIFY(entriesIn(dir.path()).isEmpty());
    }

    void refusedConnectionRedirectsCancelAndSizeBound()
    {
        QTemporaryDir dir;
        // A port nobody listens on: curl's own text comes back.
        Download::Result refused
            = Download::fetch(QUrl("http://127.0.0.1:1/x.zip"), dir.filePath("a.zip"), zipOptions());
        QVERIFY(!refused.ok);
        QVERIFY2(refused.error.contains("connect", Qt::CaseInsensitive), qPrintable(refused.error));

        // Already set when fetch starts, so the download must end as cancelled.
        const std::atomic_bool cancelled = true;
        Download::Result cancel
            = Download::fetch(served("good.zip"), dir.filePath("a.zip"), zipOptions(), {}, &cancelled);
        QVERIFY(!cancel.ok);
        QVERIFY2(cancel.error.contains("cancelled"), qPrintable(cancel.error));

        // The server redirects "/downloads" to "/downloads/" (its listing, a web page):
        // followed when allowed, refused beyond the bound.
        Download::Result followed
            = Download::fetch(QUrl(TestPeers::httpBase() + "/downloads"), dir.filePath("a.zip"), zipOptions());
        // When the redirect is followed, the listing arrives and is rejected as a web page, not as
        // a redirect.
        QVERIFY2(followed.error.contains("web page"), qPrintable(followed.error));
        Download::Options noRedirect = zipOptions();
        // With zero redirects allowed, the first redirect is itself the error.
        noRedirect.maxRedirects = 0;
        Download::Result bounded
            = Download::fetch(QUrl(TestPeers::httpBase() + "/downloads"), dir.filePath("a.zip"), noRedirect);
        QVERIFY2(bounded.error.contains("redirect", Qt::CaseInsensitive), qPrintable(bounded.error));

        Download::Options small = zipOptions();
        // The test needs good.zip to be larger than 1000 bytes, so the bound stops the transfer
        // and nothing stays in the folder.
        small.maxBytes = 1000;
        Download::Result large = Download::fetch(served("good.zip"), dir.filePath("a.zip"), small);
        QVERIFY(!large.ok);
        QVERIFY(entriesIn(dir.path()).isEmpty());
    }

    void goodArchiveUnpacksWithItsFolders()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("out");
        const ZipExtractor::Result result
            = ZipExtractor::extract(TestPeers::value("HTTP_ROOT") + "/downloads/good.zip", target);
        QVERIFY2(result.ok, qPrintable(result.error));
        // Only files are listed, in this order; the empty folder is checked on its own below.
        QCOMPARE(result.files, (QStringList{"readme.txt", "sub/deeper/data.bin", "曲目/雨声.mp3"}));
        QCOMPARE(QFileInfo(target + "/sub/deeper/data.bin").size(), 300000);
        // An empty folder in the archive is still created.
        QVERIFY(QFileInfo(target + "/empty").isDir());
        QVERIFY(QFileInfo(target + "/曲目/雨声.mp3").isFile());
        QCOMPARE(entriesIn(dir.path()), QStringList{"out"}); // the staging folder is gone
    }

    void badArchivesChangeNothing_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("expected");
        QTest::addRow("truncated") << "truncated.zip"
                                   << "cannot open";
        QTest::addRow("dot-dot entry") << "dotdot.zip"
                                       << "leave the target";
        QTest::addRow("absolute entry") << "absolute.zip"
                                        << "leave the target";
        QTest::addRow("symbolic link") << "symlink.zip"
                                       << "leave the target";
        QTest::addRow("compression bomb") << "bomb.zip"
                                          << "suspiciously";
        QTest::addRow("empty file") << "empty.zip"
                                    << "cannot open";
        QTest::addRow("error page") << "error.zip"
                                    << "cannot open";
        QTest::addRow("missing") << "missing.zip"
                                 << "cannot open";
    }

    void badArchivesChangeNothing()
    {
        QFETCH(QString, archive);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString target = dir.filePath("out");
        // The target already exists with one file, and a failed extract must neither remove it nor
        // add anything beside it.
        QDir().mkpath(target);
        QFile kept(target + "/kept.txt");
        QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("old") == 3);
        kept.close();
        const ZipExtractor::Result result = ZipExtractor::extract(servedFile(archive), target);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(expected), qPrintable(result.error));
        QCOMPARE(entriesIn(target), QStringList{"kept.txt"});
        // No staging folder or partial output is left next to the target either.
        QCOMPARE(entriesIn(dir.path()), QStringList{"out"});
        // The paths outside the target that an escaping entry would reach must stay absent.
        QVERIFY(!QFile::exists(dir.path() + "/escaped.txt") && !QFile::exists("/tmp/escaped-absolute.txt"));
    }

    void entryNamesThatStayInside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addRow("plain") << "a/b.txt"
                               << "a/b.txt";
        // Backslashes count as separators and come back as slashes.
        QTest::addRow("backslashes") << "a\\b.txt"
                                     << "a/b.txt";
        // Dot steps are dropped.
        QTest::addRow("dot steps") << "./a/./b.txt"
                                   << "a/b.txt";
        // An empty expected path means the name is refused: a/../../b climbs above the root even
        // though it starts inside.
        QTest::addRow("dot-dot inside") << "a/../../b"
                                        << "";
        QTest::addRow("dot-dot with backslash") << "..\\b"
                                                << "";
        QTest::addRow("absolute") << "/etc/x"
                                  << "";
        // Drive names are refused on every system, not only where drives exist.
        QTest::addRow("drive") << "C:\\x"
                               << "";
        // The drive check still applies once the leading dot step is dropped.
        QTest::addRow("drive after a dot step") << "./t:/x.t"
                                                << "";
        // A name with nothing left after its dots gives no path.
        QTest::addRow("only dots") << "./"
                                   << "";
    }

    void entryNamesThatStayInside()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(ZipExtractor::safeRelativePath(name), path);
    }

    // Download and unpack on the worker; progress and the end arrive on this thread.
    void taskReportsToItsOwnThread()
    {
        QTemporaryDir dir;
        TransferTask task;
        QSignalSpy progress(&task, &TransferTask::progress);
        QSignalSpy finished(&task, &TransferTask::finished);
        QThread *mainThread = QThread::currentThread();
        bool reportedHere = true;
        // Each progress signal records whether it ran on the test's thread, and reportedHere stays
        // true only if every one did.
        connect(&task, &TransferTask::progress, this, [&] { reportedHere &= QThread::currentThread() == mainThread; });
        const QUrl url = served("codecs.zip");
        const QString archive = dir.filePath("codecs.zip");
        const QString codecs = dir.filePath("codecs");
        // The job runs on the worker and returns an error text, empty on success. fetch's progress
        // goes through context so it reaches this thread as signals, and the cancel flag comes
        // from the task.
        QVERIFY(task.start([=](const TransferTask::Context &context) {
            const Download::Result got = Download::fetch(
                url, archive, zipOptions(), [&](qint64 total, qint64 received) { context.progress(total, received); },
                context.cancelFlag());
            if (!got.ok)
                return got.error;
            return ZipExtractor::extract(archive, codecs).error;
        }));
        QVERIFY(!task.start([](const TransferTask::Context &) { return QString(); })); // one at a time
        QVERIFY(finished.wait(30000));
        // finished carries the job's returned text, and empty means both the download and the
        // unpacking succeeded.
        QCOMPARE(finished.first().first().toString(), QString());
        QVERIFY(!task.isRunning());
        QVERIFY(reportedHere);
        QVERIFY(!progress.isEmpty());
        // The last progress report counts the whole archive as received.
        QCOMPARE(progress.last().at(1).toLongLong(), QFileInfo(archive).size());
        // codecs.zip unpacks into 19 top-level entries.
        QCOMPARE(entriesIn(dir.filePath("codecs")).size(), 19);
    }
};

QTEST_GUILESS_MAIN(TestTransfers)
#include "TestTransfers.moc"

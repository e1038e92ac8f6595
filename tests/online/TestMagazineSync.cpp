// The magazine sync onto the e-reader against the local FTP servers: the file
// lands where the e-reader settings say, the page's panel, header and
// pictures follow the sync, and every failure ends in its message with the
// header usable again.

#include "net/Services.h"
#include "online/MagazineSync.h"
#include "settings/Settings.h"
#include "settings/SettingsSchema.h"
#include "support/RecordingPrompter.h"
#include "support/TestPeers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

namespace {

// Missing parent folders are created first. The result is true only when the file opened and every
// byte was written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that can't be opened reads as an empty array, so a comparison against the expected
    // content fails instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString remoteFile(const QString &name)
{
    // Files put here on the FTP server's disk are what the sync downloads from wwwroot/mobi.
    return TestPeers::value(QStringLiteral("FTP_ROOT")) + QStringLiteral("/wwwroot/mobi/") + name;
}

// What the e-reader page would show, as the sync changes it.
struct PageState {
    // The starting values are the page before any sync: panel hidden, header usable, pictures
    // shown, bar at 0 of 100.
    bool panel = false;
    bool header = true;
    bool pictures = true;
    QString status;
    int maximum = 100;
    int value = 0;
    // These lists record every change in order, so a test can require "shown, then hidden" instead
    // of only looking at the final value.
    QList<bool> panelChanges;
    QList<bool> headerChanges;
    QList<bool> pictureChanges;

    void bind(MagazineSync &sync)
    {
        // Each handler stores the latest value and also appends it to its change list.
        QObject::connect(&sync, &MagazineSync::syncPanelShown, [this](bool on) { panelChanges << (panel = on); });
        QObject::connect(&sync, &MagazineSync::headerEnabled, [this](bool on) { headerChanges << (header = on); });
        QObject::connect(&sync, &MagazineSync::picturesShown, [this](bool on) { pictureChanges << (pictures = on); });
        QObject::connect(&sync, &MagazineSync::statusChanged, [this](const QString &text) { status = text; });
        QObject::connect(&sync, &MagazineSync::progressMaximumChanged, [this](int max) { maximum = max; });
        QObject::connect(&sync, &MagazineSync::progressChanged, [this](int v) { value = v; });
    }
    // Back as before the sync: panel hidden, header usable, pictures shown, bar at 0.
    bool restored() const { return !panel && header && pictures && value == 0; }
};

} // namespace

class TestMagazineSync : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // cleanupTestCase removes these files. A name put twice appears twice, and the second remove
    // simply finds nothing.
    QStringList m_created; // remote files this test put on the server

    // Writes services-<key>.ini into the temp folder with the FTP host, user, password and TLS CA
    // file, and returns its path. pointAt passes the port number as portKey, so each port gets its
    // own file.
    QString ini(const QString &portKey, const QString &password) const
    {
        const QString path = m_dir.filePath(QStringLiteral("services-") + portKey + QStringLiteral(".ini"));
        QByteArray text = "[ftp]\nhost=127.0.0.1:" + portKey.toUtf8() + "\n";
        text += "user=" + TestPeers::value("FTP_USER").toUtf8() + "\npassword=" + password.toUtf8() + "\n";
        text += "[tls]\ncafile=" + TestPeers::value("TLS_CAFILE").toUtf8() + "\n";
        writeFile(path, text);
        return path;
    }
    // A sync whose endpoints name the FTP server on `port`.
    void pointAt(MagazineSync &sync, const QString &port, const QString &password = {})
    {
        // An empty password means the configured FTP_PASSWORD; the wrong-password row passes
        // another one.
        const QString path = ini(port, password.isEmpty() ? TestPeers::value("FTP_PASSWORD") : password);
        // The sync gets its endpoints by calling this function, which loads the ini written just
        // above. The path is captured by value.
        sync.services = [path] { return Services::loadFiles({path}); };
    }
    // The e-reader settings, saved to kindle.dat as the settings page saves them.
    static void configure(Settings &settings, int system, const QString &drive, const QString &custom, bool open)
    {
        settings.setValue(SettingKey::KindleSys, system);
        settings.setValue(SettingKey::KindleDrive, drive);
        // The custom folder is stored only for system 2. Systems 0 and 1 derive their folder from
        // the drive.
        if (system == 2)
            settings.setValue(SettingKey::KindleDirect, custom);
        settings.setValue(SettingKey::KindleOpen, open);
        QVERIFY(settings.saveKindle());
    }
    void putRemote(const QString &name, const QByteArray &content)
    {
        QVERIFY(writeFile(remoteFile(name), content));
        m_created << remoteFile(name);
    }
    // Returns true only when start was accepted and finished fired exactly once within 60 s. The
    // spy is created before start so that a finished signal is not missed.
    static bool runToEnd(MagazineSync &sync, const QString &magazine, const QString &format)
    {
        QSignalSpy finished(&sync, &MagazineSync::finished);
        return sync.start(magazine, format) && finished.wait(60000) && finished.count() == 1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Every Settings built later in this class reads and writes under this temp data folder.
        qputenv("KESTRUNE_DATA_DIR", m_dir.filePath("data").toLocal8Bit());
        QDir().mkpath(m_dir.filePath("data"));
    }
    void cleanupTestCase()
    {
        for (const QString &file : std::as_const(m_created))
            QFile::remove(file);
    }

    // System 0 expects documents under the drive, 1 expects DK_Documents under the drive, and 2
    // expects the custom folder. In the status text, %1 stands for that custom folder's path. The
    // FTPS row runs the same sync over TLS.
    void copiesTheMagazineIntoTheReadersFolder_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("system");
        QTest::addColumn<QString>("magazine");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("folder"); // below the test folder
        QTest::addColumn<QString>("status");
        // The reader's drive is its mount point; "原版 Kindle 系统" keeps books in "documents".
        QTest::newRow("Kindle system, epub") << "FTP_PORT" << 0 << "NewYorker" << ".epub" << "reader/documents"
                                             << "正同步至 原版 Kindle 系统 , 请稍后...";
        QTest::newRow("Duokan system, mobi, TLS") << "FTPS_PORT" << 1 << "Economist" << ".mobi"
                                                  << "reader/DK_Documents" << "正同步至 多看系统 , 请稍后...";
        QTest::newRow("custom folder") << "FTP_PORT" << 2 << "Economist" << ".epub" << "my books"
                                       << "正同步至 %1 , 请稍后...";
    }
    void copiesTheMagazineIntoTheReadersFolder()
    {
        QFETCH(QString, port);
        QFETCH(int, system);
        QFETCH(QString, magazine);
        QFETCH(QString, format);
        QFETCH(QString, folder);
        QFETCH(QString, status);
        RecordingPrompter prompter;
        RecordingNotifier notifier;
        // Appending the names makes each row's content distinct. Its size is what the progress
        // maximum must equal.
        const QByteArray content = QByteArray(300000, 'm') + magazine.toUtf8() + format.toUtf8();
        putRemote(magazine + format, content);
        const QString target = m_dir.filePath(folder);
        QVERIFY(QDir().mkpath(target));
        // An older issue is replaced.
        QVERIFY(writeFile(target + "/" + magazine + format, "last month"));

        Settings settings;
        // The drive is m_dir/reader, so for systems 0 and 1 the expected folder lies inside it.
        // The custom target matters only for system 2.
        configure(settings, system, m_dir.filePath("reader"), target, true);
        MagazineSync sync(settings);
        pointAt(sync, TestPeers::value(port));
        QList<QUrl> opened;
        // Opening is replaced by a recorder. The open flag is on, so the synced file should be
        // handed over exactly once.
        sync.openFile = [&opened](const QUrl &file) { opened << file; };
        PageState page;
        page.bind(sync);

        QSignalSpy finished(&sync, &MagazineSync::finished);
        QVERIFY(sync.start(magazine, format));
        // The panel and header change inside start itself, before the event loop runs.
        QVERIFY(page.panel);
        QVERIFY(!page.header);
        QVERIFY(!sync.start(QStringLiteral("Economist"), QStringLiteral(".mobi"))); // one at a time
        QVERIFY(finished.wait(60000));
        // The first argument of finished is the success flag.
        QCOMPARE(finished.first().first().toBool(), true);

        QCOMPARE(readAll(target + "/" + magazine + format), content);
        // Only the magazine remains, so the older issue was overwritten in place.
        QCOMPARE(QDir(target).entryList(QDir::Files), QStringList{magazine + format}); // no temporary left
        QCOMPARE(page.status, status.contains("%1") ? status.arg(target) : status);
        // The maximum equals the file's size; for a 300000-byte body plus names that is its exact
        // byte count.
        QCOMPARE(page.maximum, content.size()); // the server's announced size
        // Pictures are hidden once and shown once; the panel is shown once and hidden once.
        QCOMPARE(page.pictureChanges, (QList<bool>{false, true}));
        QCOMPARE(page.panelChanges, (QList<bool>{true, false}));
        QVERIFY(page.restored());
        QCOMPARE(notifier.notes.size(), 1);
        QCOMPARE(notifier.notes.first().title, QString("Kestrune"));
        QCOMPARE(notifier.notes.first().text, magazine + "已同步");
        QVERIFY(prompter.messages.isEmpty());
        // The handed-over URL is the local-file URL of the synced copy.
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(target + "/" + magazine + format)});
    }

    void withoutTheReaderTheSyncStopsBeforeCopying()
    {
        RecordingPrompter prompter;
        RecordingNotifier notifier;
        putRemote(QStringLiteral("Economist.mobi"), "issue");
        Settings settings;
        // The reader is not connected: its mount point does not exist.
        configure(settings, 0, m_dir.filePath("unplugged"), {}, true);
        MagazineSync sync(settings);
        pointAt(sync, TestPeers::value("FTP_PORT"));
        PageState page;
        page.bind(sync);
        // The sync still emits finished even when it stops early.
        QVERIFY(runToEnd(sync, QStringLiteral("Economist"), QStringLiteral(".mobi")));

        QCOMPARE(prompter.beeps, QList<Prompter::Icon>{Prompter::Icon::Error});
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages.first().text,
                 QString("未找到同步目录,请检查 Kindle 是否已同电脑连接或者同步目录是否存在！"));
        QCOMPARE(prompter.messages.first().caption, QString("Kestrune"));
        QCOMPARE(prompter.messages.first().icon, Prompter::Icon::Warning);
        QVERIFY(page.restored());
        // The status was never set, so the sync stopped before the copying step.
        QVERIFY(page.status.isEmpty());
        // The sync does not create the missing mount point.
        QVERIFY(!QFileInfo::exists(m_dir.filePath("unplugged")));
        QVERIFY(notifier.notes.isEmpty());
    }

    void serverFailuresEndInTheErrorMessage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("nobody listening") << "closed";
    }
    void serverFailuresEndInTheErrorMessage()
    {
        QFETCH(QString, fault);
        RecordingPrompter prompter;
        RecordingNotifier notifier;
        putRemote(QStringLiteral("Economist.epub"), "issue");
        // If the server held this file, the "missing" row would download it instead of failing.
        QVERIFY2(!QFileInfo::exists(remoteFile("NewYorker.mobi")), "the server must not hold NewYorker.mobi");
        const QString target = m_dir.filePath("failures");
        QVERIFY(QDir().mkpath(target));
        // Both local files hold "kept", so whichever magazine a row asks for, a failed sync must
        // leave that file as it was.
        QVERIFY(writeFile(target + "/NewYorker.mobi", "kept"));
        QVERIFY(writeFile(target + "/Economist.epub", "kept"));

        Settings settings;
        // System 2 with no drive: only the custom target is used.
        configure(settings, 2, {}, target, true);
        MagazineSync sync(settings);
        QString magazine = QStringLiteral("Economist"), format = QStringLiteral(".epub");
        if (fault == "missing") {
            pointAt(sync, TestPeers::value("FTP_PORT"));
            magazine = QStringLiteral("NewYorker");
            format = QStringLiteral(".mobi");
        } else if (fault == "password") {
            pointAt(sync, TestPeers::value("FTP_PORT"), QStringLiteral("not-the-password"));
        } else {
            // Listening on any free local port and closing it again yields a port where nothing
            // listens, so the connection is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            const QString port = QString::number(probe.serverPort());
            probe.close();
            pointAt(sync, port);
        }
        bool opened = false;
        sync.openFile = [&opened](const QUrl &) { opened = true; };
        PageState page;
        page.bind(sync);
        QSignalSpy finished(&sync, &MagazineSync::finished);
        QVERIFY(sync.start(magazine, format));
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), false);

        // Every fault, whatever its cause, ends in this same single text.
        QCOMPARE(prompter.texts(), QStringList{"同步出错！因为权限问题,请设置非C盘根目录作为同步目录。"});
        QCOMPARE(prompter.messages.first().icon, Prompter::Icon::Warning);
        QVERIFY(page.restored());
        QCOMPARE(readAll(target + "/" + magazine + format), QByteArray("kept"));
        // Still exactly two files, so the failed download left no partial file behind.
        QCOMPARE(QDir(target).entryList(QDir::Files).size(), 2);
        QVERIFY(notifier.notes.isEmpty());
        QVERIFY(!opened);
    }

    void onlyTheOfferedMagazinesAndFormats()
    {
        Settings settings;
        MagazineSync sync(settings);
        // A name with a path part and a format that is not offered are both refused at start, and
        // neither starts a run.
        QVERIFY(!sync.start(QStringLiteral("../Economist"), QStringLiteral(".mobi")));
        QVERIFY(!sync.start(QStringLiteral("Economist"), QStringLiteral(".pdf")));
        QVERIFY(!sync.isRunning());
    }
};

QTEST_MAIN(TestMagazineSync)
#include "TestMagazineSync.moc"

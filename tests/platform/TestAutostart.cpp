// Starting with the session: the user's autostart entry written, rewritten
// for a moved program, switched off by the desktop, removed; and the shell
// folders mapped to this desktop's folders.
#include "platform/AutostartEntry.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

// Each test runs against its own XDG config folder, so only a temporary autostart entry is ever
// written or removed.
class TestAutostart : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

    // Gives an empty text when the entry file is absent or cannot be opened.
    static QString entryText()
    {
        QFile file(AutostartEntry::path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_config.isValid());
        // Pointing XDG_CONFIG_HOME at the temporary folder moves the entry path under it, which
        // the first comparison in writtenRewrittenAndRemoved checks.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // Each test starts with no entry, whatever the previous test left.
        QFile::remove(AutostartEntry::path());
    }

    void writtenRewrittenAndRemoved()
    {
        QCOMPARE(AutostartEntry::path(), m_config.filePath("autostart/kestrune.desktop"));
        QVERIFY(!AutostartEntry::isEnabled());
        // Writing the entry is what makes isEnabled() true; the Exec line holds the path as given,
        // unquoted when it has no special characters.
        QVERIFY(AutostartEntry::apply(true, "/opt/kestrune/bin/kestrune"));
        QVERIFY(AutostartEntry::isEnabled());
        QVERIFY(entryText().contains("\nExec=/opt/kestrune/bin/kestrune\n"));
        // Validation runs only where desktop-file-validate is installed; it must exit with status
        // 0.
        if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
            QCOMPARE(QProcess::execute("desktop-file-validate", {AutostartEntry::path()}), 0);

        // The program moved: the next close of the settings window rewrites it.
        QVERIFY(AutostartEntry::apply(true, "/home/听众/新 文件夹/kestrune"));
        // A path containing a space is written inside double quotes.
        QVERIFY(entryText().contains("\nExec=\"/home/听众/新 文件夹/kestrune\"\n"));
        // The running program by default.
        QVERIFY(AutostartEntry::apply(true));
        // Without a path argument, the test binary's own path is written.
        QVERIFY(entryText().contains(QCoreApplication::applicationFilePath()));

        // Switching off deletes the file instead of leaving a disabled entry.
        QVERIFY(AutostartEntry::apply(false));
        QVERIFY(!QFile::exists(AutostartEntry::path()));
        QVERIFY(!AutostartEntry::isEnabled());
        QVERIFY(AutostartEntry::apply(false)); // already gone: no error
    }

    // The desktop's own switch turns the entry off without removing it.
    void switchedOffByTheDesktop()
    {
        QVERIFY(AutostartEntry::apply(true, "/usr/bin/kestrune"));
        QFile file(AutostartEntry::path());
        QVERIFY(file.open(QIODevice::Append));
        file.write("Hidden=true\n");
        file.close();
        QVERIFY(!AutostartEntry::isEnabled());
    }

    // A folder that cannot be made fails the write, and says so.
    void unwritableFolderFails()
    {
        // The autostart folder is replaced by a plain file of the same name, so the folder cannot
        // be made and the entry cannot be written.
        QVERIFY(QDir(m_config.filePath("autostart")).removeRecursively());
        QFile blocker(m_config.filePath("autostart"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("autostart entry .* could not be written"));
        QVERIFY(!AutostartEntry::apply(true, "/usr/bin/kestrune"));
        QVERIFY(!AutostartEntry::isEnabled());
        // The blocker is removed so later tests can make the folder again.
        QFile::remove(blocker.fileName());
    }

    void execQuoting_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/kestrune"
                               << "/usr/bin/kestrune";
        QTest::newRow("space") << "/a b/kes"
                               << "\"/a b/kes\"";
        QTest::newRow("dollar and quote") << "/a$b\"c/kes"
                                          << "\"/a\\\\$b\\\\\"c/kes\"";
        QTest::newRow("backslash") << "/a\\b/kes"
                                   << "\"/a\\\\\\\\b/kes\"";
        QTest::newRow("percent") << "/100%/kes"
                                 << "/100%%/kes";
    }
    void execQuoting()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(AutostartEntry::execValue(program), exec);
    }

    void shellFolders()
    {
        // Folder names match without case, and a name with no mapping gives an empty string.
        QCOMPARE(Paths::shellFolder("Personal"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QCOMPARE(Paths::shellFolder("personal"), Paths::shellFolder("Personal"));
        QCOMPARE(Paths::shellFolder("My Music"), QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
        QCOMPARE(Paths::shellFolder("NoSuchFolder"), QString());
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "TestAutostart.moc"

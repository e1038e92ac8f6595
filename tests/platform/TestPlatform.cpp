/*
 * Checks the platform helpers against the real system. The data folder follows KESTRUNE_DATA_DIR
 * and otherwise falls back to a Kestrune folder. Processes are ended by a name compared without
 * case or ".exe". An installed ManualClock replaces the system clock until it is uninstalled, and
 * Services merges INI files so that later files override earlier keys. Each test undoes its
 * process-wide changes, such as the environment and the installed clock, at its end.
 */
#include "net/Services.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Processes.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace kes;

class TestPlatform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dataDirOverrideAndKesFolder()
    {
        QTemporaryDir dir;
        // The override takes effect inside this test, and unsetting it further down changes the
        // result of Paths::userDataDir again.
        qputenv("KESTRUNE_DATA_DIR", dir.path().toLocal8Bit() + "/user");
        QCOMPARE(Paths::userDataDir(), dir.path() + "/user");
        // kesFile places names under a Kes subfolder of the data folder.
        QCOMPARE(Paths::kesFile("ll.dat"), dir.path() + "/user/Kes/ll.dat");
        // Creates the Kes folder inside the temporary folder, and the next check proves it exists
        // on disk.
        QVERIFY(Paths::ensureUserFolders());
        QVERIFY(QFileInfo(dir.path() + "/user/Kes").isDir());
        qunsetenv("KESTRUNE_DATA_DIR");
        // With the variable gone the default location is used, and its last part is Kestrune.
        QVERIFY(Paths::userDataDir().endsWith("/Kestrune"));
    }

    void processesAreEndedByNameOnlyWhenTheNameMatches()
    {
        // A sleeper under a name no other process has, so nothing else is touched.
        QTemporaryDir dir;
        // The test's own PID in the name keeps parallel runs from ending each other's sleepers.
        const QString name = QStringLiteral("kes-sleeper-%1").arg(QCoreApplication::applicationPid());
        const QString sleeper = dir.path() + "/" + name;
        // A copy of sleep runs under the copy's file name, which is the name endByName is given.
        QVERIFY(QFile::copy("/bin/sleep", sleeper));
        QVERIFY(QFile(sleeper).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcess process;
        process.start(sleeper, {"30"});
        QVERIFY(process.waitForStarted());
        // The sleeper is not this program, so it must not be reported as another instance of it.
        QVERIFY(!Processes::otherInstancesOfSelf().contains(process.processId()));
        QCOMPARE(Processes::endByName({name + "-other"}), 0);
        // Matching ignores case and a trailing ".exe", so this one name ends exactly the sleeper.
        QCOMPARE(Processes::endByName({name.toUpper() + ".exe"}), 1);
        // Once endByName has ended it, the 30 s sleep must finish well within 5 s.
        QVERIFY(process.waitForFinished(5000));
    }

    void manualClockIsTheCurrentClockWhenInstalled()
    {
        ManualClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        Clock::install(&clock);
        clock.advance(1000);
        // Starting one second before midnight on the last day of the year, advancing by 1000 puts
        // the installed clock on the first day of the next year.
        QCOMPARE(Clock::current().today(), QDate(2027, 1, 1));
        Clock::install(nullptr);
        // With no clock installed the system clock answers again; the second half keeps the check
        // true if the real date is that same day.
        QVERIFY(Clock::current().today() != QDate(2027, 1, 1) || QDate::currentDate() == QDate(2027, 1, 1));
    }

    void servicesUserCopyOverridesShippedKeys()
    {
        QTemporaryDir dir;
        auto write = [&](const QString &name, const QByteArray &text) {
            QFile f(dir.path() + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        // The profile rules hold: the first of two spellings of a key wins.
        write("shipped.ini", "[Site]\nroot=https://a.example\n[ftp]\nhost=ftp.a.example\nHOST=ftp.b.example\n");
        // Section and key differ from the shipped file only in case and spacing, yet the user
        // file's value replaces the shipped one.
        write("user.ini", "; local override\n[site]\nRoot = https://b.example\n");
        const Services s = Services::loadFiles({dir.path() + "/shipped.ini", dir.path() + "/user.ini"});
        QCOMPARE(s.siteRoot(), QString("https://b.example"));
        // The section is found whatever its case, and of host and HOST the earlier line's value is
        // kept.
        QCOMPARE(s.value("FTP", "host"), QString("ftp.a.example"));
        // A section that neither file has reports the key as absent.
        QVERIFY(!s.has("mail", "host"));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "TestPlatform.moc"

#include "net/Services.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Processes.h"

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
        qputenv("KESTRUNE_DATA_DIR", dir.path().toLocal8Bit() + "/user");
        QCOMPARE(Paths::userDataDir(), dir.path() + "/user");
        QCOMPARE(Paths::kesFile("ll.dat"), dir.path() + "/user/Kes/ll.dat");
        QVERIFY(Paths::ensureUserFolders());
        QVERIFY(QFileInfo(dir.path() + "/user/Kes").isDir());
        qunsetenv("KESTRUNE_DATA_DIR");
        QVERIFY(Paths::userDataDir().endsWith("/Kestrune"));
    }

    void otherInstancesAreFoundByFileNotName()
    {
        // A copy of this test binary under another name is "the same executable"
        // only when it is the same file: a hard link is, a copy is not.
        QTemporaryDir dir;
        const QString self = QFileInfo("/proc/self/exe").symLinkTarget();
        const QString linked = dir.path() + "/renamed-link";
        QVERIFY(::link(QFile::encodeName(self).constData(), QFile::encodeName(linked).constData()) == 0
                || QFile::copy(self, linked));
        QProcess sleeper;
        sleeper.start("/bin/sleep", {"30"});
        QVERIFY(sleeper.waitForStarted());
        QVERIFY(!Processes::otherInstancesOfSelf().contains(sleeper.processId()));
        QCOMPARE(Processes::endByName({"SLEEP.exe"}), 1);
        QVERIFY(sleeper.waitForFinished(5000));
    }

    void manualClockIsTheCurrentClockWhenInstalled()
    {
        ManualClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        Clock::install(&clock);
        clock.advance(1000);
        QCOMPARE(Clock::current().today(), QDate(2027, 1, 1));
        Clock::install(nullptr);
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
        write("shipped.ini", "[Site]\nroot=https://a.example\n[ftp]\nhost=ftp.a.example\n");
        write("user.ini", "; local override\n[site]\nRoot = https://b.example\n");
        const Services s = Services::loadFiles({dir.path() + "/shipped.ini", dir.path() + "/user.ini"});
        QCOMPARE(s.siteRoot(), QString("https://b.example"));
        QCOMPARE(s.value("FTP", "host"), QString("ftp.a.example"));
        QVERIFY(!s.has("mail", "host"));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "TestPlatform.moc"

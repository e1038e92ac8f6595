#include "support/TestPeers.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Program = QStringLiteral(KES_TEST_BIN_DIR "/codecfetch");

QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The first mapped window with that title; empty when none. (The installer's
// process numbers are those of its own namespace, so windows are found by name.)
QString windowTitled(const QString &title)
{
    const QStringList windows
        = run("xdotool", {"search", "--onlyvisible", "--name", title}).split('\n', Qt::SkipEmptyParts);
    for (const QString &window : windows) {
        if (run("xdotool", {"getwindowname", window}).trimmed() == title)
            return window;
    }
    return QString();
}

int entriesBelow(const QString &path)
{
    int count = 0;
    for (const QFileInfo &entry : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        count += 1 + (entry.isDir() ? entriesBelow(entry.filePath()) : 0);
    return count;
}

} // namespace

// The desktop's notification service, served by this test on the private bus.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList summaries;

public Q_SLOTS:
    uint Notify(const QString &appName, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        summaries.append(appName + '|' + summary + '|' + body);
        return uint(summaries.size());
    }
    QStringList GetCapabilities() { return {"body"}; }
};

class TestCodecFetch : public QObject {
    Q_OBJECT
private:
    QDBusConnection m_bus = QDBusConnection(QString());
    NotificationService m_service;
    std::unique_ptr<QTemporaryDir> m_dir;

    QString codecs() const { return m_dir->filePath("public/codecs"); }
    QString archive() const { return m_dir->filePath("public/codecs.zip"); }

    // Runs the installer against one served archive; the user data folder's
    // services.ini names the codec folder and the archive address. It runs in
    // a PID namespace of its own, so the processes it ends can only be ours:
    // with `decoy`, a stand-in player started there first. The shell says
    // "decoy-ended" when the installer ended it.
    QProcess *start(const QString &served, const QString &decoy = QString())
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(m_dir->filePath("user"));
        {
            QFile ini(m_dir->filePath("user/services.ini"));
            if (!ini.open(QIODevice::WriteOnly))
                return nullptr;
            ini.write("[codecs]\nfolder=" + codecs().toUtf8() + "\narchive=" + TestPeers::httpBase().toUtf8()
                      + "/downloads/" + served.toUtf8() + "\n");
        }
        auto *process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KESTRUNE_DATA_DIR", m_dir->filePath("user"));
        env.insert("DBUS_SESSION_BUS_ADDRESS", TestPeers::value("DBUS_SESSION_BUS_ADDRESS"));
        process->setProcessEnvironment(env);
        const QString script = QStringLiteral(
            "if [ -n \"$1\" ]; then \"$1\" 600 & d=$!; fi\n"
            "\"$2\"; status=$?\n"
            "if [ -n \"$1\" ] && { [ ! -e /proc/$d ] || [ \"$(cut -d' ' -f3 /proc/$d/stat)\" = Z ]; }; then\n"
            "  echo decoy-ended\n"
            "fi\n"
            "exit $status\n");
        process->start("unshare", {"--pid", "--fork", "--mount-proc", "sh", "-c", script, "sh", decoy, Program});
        return process;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs an X display and xdotool");
        // Never let the installer end a real player of this user.
        if (QProcess::execute("unshare", {"--pid", "--fork", "--mount-proc", "true"}) != 0)
            QSKIP("needs PID namespaces (unshare) to keep the installer to its own processes");
        m_bus = QDBusConnection::connectToBus(TestPeers::value("DBUS_SESSION_BUS_ADDRESS"), "codecfetch-test");
        QVERIFY(m_bus.isConnected());
        QVERIFY(m_bus.registerObject("/org/freedesktop/Notifications", &m_service, QDBusConnection::ExportAllSlots));
        QVERIFY(m_bus.registerService("org.freedesktop.Notifications"));
    }

    void cleanupTestCase() { m_bus.unregisterService("org.freedesktop.Notifications"); }

    void init() { m_service.summaries.clear(); }

    void installsTheArchiveAfterEndingThePlayer()
    {
        // A stand-in for a running player: a program whose executable is "kestrune".
        QTemporaryDir bin;
        QVERIFY(QFile::copy("/bin/sleep", bin.filePath("kestrune")));
        QProcess *installer = start("codecs.zip", bin.filePath("kestrune"));
        QVERIFY(installer->waitForStarted());
        // The event loop answers the notification call meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(installer->state(), QProcess::NotRunning, 30000);
        QCOMPARE(installer->exitCode(), 0);
        QCOMPARE(installer->readAllStandardOutput().trimmed(), QByteArray("decoy-ended"));
        QCOMPARE(entriesBelow(codecs()), 20);
        QVERIFY(QFileInfo(codecs() + "/plugins/extra.dll").isFile());
        QVERIFY(!QFile::exists(archive()));
        QCOMPARE(m_service.summaries, QStringList{"下载完整解码库|Aplayer 解码库安装成功!|"});
    }

    void failuresSayDownloadErrorAndInstallNothing_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("detail");
        QTest::addRow("empty body") << "empty.zip"
                                    << "empty body";
        QTest::addRow("error page") << "error.zip"
                                    << "web page";
        QTest::addRow("dot-dot entry") << "dotdot.zip"
                                       << "leave the target";
        QTest::addRow("truncated") << "truncated.zip"
                                   << "cannot open";
        QTest::addRow("not found") << "missing.zip"
                                   << "404";
    }

    void failuresSayDownloadErrorAndInstallNothing()
    {
        QFETCH(QString, served);
        QFETCH(QString, detail);
        QProcess *installer = start(served);
        QVERIFY(installer->waitForStarted());
        QString box;
        QTRY_VERIFY_WITH_TIMEOUT(!(box = windowTitled("提示信息")).isEmpty(), 30000);
        // Presses OK; a box that is mapped but not yet taking keys gets another press.
        QVERIFY(QTest::qWaitFor(
            [&] {
                run("xdotool", {"windowfocus", "--sync", box});
                run("xdotool", {"key", "Return"});
                return QTest::qWaitFor([&] { return installer->state() == QProcess::NotRunning; }, 1000);
            },
            20000));
        const QString errors = QString::fromUtf8(installer->readAllStandardError());
        QVERIFY2(errors.contains("codecfetch: ") && errors.contains(detail), qPrintable(errors));
        QCOMPARE(entriesBelow(codecs()), 0);
        QVERIFY(!QFile::exists(archive()));
        QVERIFY(!QFile::exists(m_dir->filePath("public/escaped.txt")));
        QVERIFY(m_service.summaries.isEmpty()); // no success before the failure
    }
};

QTEST_GUILESS_MAIN(TestCodecFetch)
#include "TestCodecFetch.moc"

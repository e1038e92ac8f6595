// "Open with": the real program started with a playlist while another copy
// runs hands it over, and the running copy imports it.

#include "support/TestPeers.h"
#include "catalogue/StationTable.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kes;

namespace {
const QString Program = QStringLiteral(KES_TEST_BIN_DIR "/kestrune");
} // namespace

class TestOpenWith : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QList<QProcess *> m_running;

    QString dataPath(const QString &name = {}) const
    {
        const QString data = m_dir->path() + QStringLiteral("/data");
        return name.isEmpty() ? data : data + QLatin1Char('/') + name;
    }

    QProcess *start(const QStringList &arguments)
    {
        auto *process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTRUNE_DATA_DIR"), dataPath());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->path() + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("PULSE_SERVER"), TestPeers::value(QStringLiteral("PULSE_SERVER")));
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(m_dir->path());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(Program, arguments);
        m_running.append(process);
        return process;
    }

    // The user-defined stations rd.cds holds now, by name.
    QStringList savedUserStations() const
    {
        StationTable saved;
        if (!saved.load(dataPath(QStringLiteral("rd.cds"))))
            return {};
        QStringList names;
        for (const Station &row : saved.rows()) {
            if (row.text(Field::Category) == QStringLiteral("用户自定义"))
                names.append(row.text(Field::Name));
        }
        return names;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString runtime = m_dir->path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile(runtime).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(dataPath(QStringLiteral("Kes")));
        qputenv("KESTRUNE_DATA_DIR", dataPath().toLocal8Bit());
        Settings settings; // no greeting to wait for
        settings.setValue(SettingKey::GreetingSound, false);
        QVERIFY(settings.save());
    }

    void cleanup()
    {
        for (QProcess *process : std::as_const(m_running)) {
            process->kill();
            process->waitForFinished(5000);
            delete process;
        }
        m_running.clear();
        m_dir.reset();
    }

    void aSecondStartWithAPlaylistImportsIntoTheRunningProgram()
    {
        QProcess *running = start({});
        QVERIFY(running->waitForStarted());
        const QString runtime = m_dir->path() + QStringLiteral("/runtime");
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(runtime).entryList({QStringLiteral("kestrune-*")}, QDir::System).isEmpty(), 20000);

        QFile list(m_dir->filePath(QStringLiteral("电台.m3u")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("#EXTM3U\n#EXTINF:-1,本地新闻台\nhttp://127.0.0.1:9/news\n#EXTINF:-1,本地音乐台\nhttp://127.0.0.1:9/music\n");
        list.close();

        QProcess *second = start({QStringLiteral("电台.m3u")}); // relative to its own working folder
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(savedUserStations(), (QStringList{QStringLiteral("本地新闻台"), QStringLiteral("本地音乐台")}),
                                  20000);
        QCOMPARE(running->state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestOpenWith)
#include "TestOpenWith.moc"

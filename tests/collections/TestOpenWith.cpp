// "Open with": the real program started with a playlist while another copy
// runs hands it over, and the running copy imports it.

#include "catalogue/StationTable.h"
#include "settings/Settings.h"
#include "support/ProgramRuns.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kes;

class TestOpenWith : public QObject {
    Q_OBJECT

    ProgramRuns m_runs;

    // Both helpers pass through to ProgramRuns, which owns the data folder and the started
    // processes.
    QString dataPath(const QString &name = {}) const { return m_runs.dataPath(name); }
    QProcess *start(const QStringList &arguments) { return m_runs.start(arguments); }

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
        m_runs.prepare();
        // The greeting is switched off and saved before any process starts, so the launched
        // program reads it.
        Settings settings; // no greeting to wait for
        settings.setValue(SettingKey::GreetingSound, false);
        QVERIFY(settings.save());
    }

    void cleanup() { m_runs.finish(); }

    void aSecondStartWithAPlaylistImportsIntoTheRunningProgram()
    {
        QProcess *running = start({});
        QVERIFY(running->waitForStarted());
        const QString runtime = m_runs.runtimePath();
        // The second copy starts only after the runtime folder shows a kestrune-* entry of the
        // kind QDir::System lists, which can take up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(runtime).entryList({QStringLiteral("kestrune-*")}, QDir::System).isEmpty(),
                                 20000);

        QFile list(m_runs.filePath(QStringLiteral("电台.m3u")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // Two M3U entries with Chinese titles and local addresses.
        list.write("#EXTM3U\n#EXTINF:-1,本地新闻台\nhttp://127.0.0.1:9/news\n#EXTINF:-1,本地音乐台\nhttp://127.0.0.1:9/"
                   "music\n");
        list.close();

        // The playlist is named by a relative path; the second copy must exit normally with code
        // 0.
        QProcess *second = start({QStringLiteral("电台.m3u")}); // relative to its own working folder
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        // The import happens in the other process, so rd.cds is polled until both stations appear.
        QTRY_COMPARE_WITH_TIMEOUT(savedUserStations(),
                                  (QStringList{QStringLiteral("本地新闻台"), QStringLiteral("本地音乐台")}), 20000);
        // The first copy is still running after handling the hand-over.
        QCOMPARE(running->state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestOpenWith)
#include "TestOpenWith.moc"

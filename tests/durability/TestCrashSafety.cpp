// A process that saves the user data files is killed (SIGKILL) at random
// moments, over and over, for at least a thousand rounds of saves. After every
// kill each file must load and hold exactly the content of a whole save: the
// one before the kill or the one under way.
#include "Generations.h"

#include "catalogue/CdsFormat.h"
#include "catalogue/TreeFile.h"
#include "playback/PresetSlots.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <array>

using namespace kes;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using Contents = std::array<QByteArray, Generations::FileCount>;

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;
    QHash<int, Contents> m_references;

    // The files of one generation as a whole save writes them into dataDir.
    // They are written elsewhere: the default folders the settings name (the
    // recording folder) are then spelled with dataDir in place of that folder.
    const Contents &reference(int gen, const QString &dataDir)
    {
        auto found = m_references.find(gen);
        if (found != m_references.end())
            return *found;
        const QString dir = m_scratch.filePath(QString::number(gen));
        QString error;
        if (!Generations::write(dir, gen, &error))
            qFatal("reference generation %d: %s", gen, qPrintable(error));
        Contents contents;
        for (int f = 0; f < Generations::FileCount; ++f)
            contents[f] = readAll(dir + u'/' + Generations::relativePath(Generations::File(f)))
                              .replace(dir.toUtf8(), dataDir.toUtf8());
        return *m_references.insert(gen, contents);
    }

    // Each file loads through the program's own reader.
    static bool loads(const QString &dataDir, Generations::File file, QString *why)
    {
        const QString path = dataDir + u'/' + Generations::relativePath(file);
        switch (file) {
        case Generations::StationTable: {
            const CdsFormat::LoadResult result = CdsFormat::load(path);
            *why = result.error;
            return result.ok && result.rows.size() == 400;
        }
        case Generations::Tree: {
            TreeFile tree;
            *why = tree.errorString();
            return tree.load(path) && tree.tree().nodeCount() == 201;
        }
        case Generations::Options: {
            qputenv("KESTRUNE_DATA_DIR", dataDir.toLocal8Bit());
            Settings settings;
            settings.setValue(SettingKey::TvFontColour, -12345);
            settings.load();
            *why = QStringLiteral("color not read");
            return settings.intValue(SettingKey::TvFontColour) != -12345;
        }
        case Generations::Presets: {
            PresetSlots presets;
            presets.load(path);
            *why = QStringLiteral("last slot empty");
            return !presets.caption(PresetSlots::Count - 1).isEmpty();
        }
        case Generations::FileCount: break;
        }
        return false;
    }

private Q_SLOTS:
    void everyFileIsTheOldOrTheNewContentAfterAKill()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid() && m_scratch.isValid());
        QString error;
        QVERIFY2(Generations::write(data.path(), 0, &error), qPrintable(error));
        std::array<int, Generations::FileCount> fileGen{};

        const quint32 seed = QRandomGenerator::securelySeeded().generate();
        qInfo("kill moments seeded with %u", seed);
        QRandomGenerator random(seed);
        int rounds = 0, kills = 0, killedMidRound = 0;
        int next = 1;
        while (rounds < 1000 || kills < 50) {
            QVERIFY2(kills < 5000, "the writer completes too few rounds");
            QProcess writer;
            writer.start(QStringLiteral(KES_CRASH_WRITER), {data.path(), QString::number(next)});
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            // The kill moment counts from the first whole save: a slow start-up
            // (a sanitizer build) would otherwise take most kills before any
            // file is touched.
            QVERIFY2(writer.waitForReadyRead(30000), writer.readAllStandardError().constData());
            QThread::msleep(random.bounded(5, 120));
            QVERIFY2(writer.state() == QProcess::Running, writer.readAllStandardError().constData());
            writer.kill();
            QVERIFY(writer.waitForFinished());
            ++kills;

            const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
            int last = -1;
            for (const QByteArray &line : lines) {
                if (!line.isEmpty())
                    last = line.toInt();
            }
            QVERIFY2(last >= next, "the writer was killed after reporting no whole round");
            rounds += last - next + 1;

            for (int f = 0; f < Generations::FileCount; ++f) {
                const auto file = Generations::File(f);
                QString why;
                QVERIFY2(loads(data.path(), file, &why), qPrintable(Generations::relativePath(file) + ": " + why));
                // After round `last`: that round's file or the next one's.
                const QList<int> allowed{last, last + 1};
                const QByteArray bytes = readAll(data.filePath(Generations::relativePath(file)));
                int found = -1;
                for (int gen : allowed) {
                    if (bytes == reference(gen, data.path())[f])
                        found = gen;
                }
                QVERIFY2(found >= 0, qPrintable(QStringLiteral("%1 after kill %2 is neither generation %3 nor %4")
                                                    .arg(Generations::relativePath(file))
                                                    .arg(kills)
                                                    .arg(allowed[0])
                                                    .arg(allowed[1])));
                fileGen[f] = found;
                if (found != fileGen[0])
                    ++killedMidRound;
            }
            m_references.remove(last - 1);
            next = std::max(last, next) + 2;
        }
        // Temporary files of saves cut short stay behind beside their targets.
        const QStringList leftovers
            = QDir(data.path()).entryList(QDir::Files) + QDir(data.filePath("Kes")).entryList(QDir::Files);
        qInfo("%d kills over %d rounds, %d files left one round behind another; %lld files in the folders", kills,
              rounds, killedMidRound, qlonglong(leftovers.size()));
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "TestCrashSafety.moc"

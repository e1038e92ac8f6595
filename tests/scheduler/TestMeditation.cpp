/*
 * Exercises MeditationPlans against the local HTTP test peer. plansFor gives each test a fresh
 * temporary user folder whose services.ini names one served archive. The resulting plans then
 * drive a TransferTask download, request checking and a PlanBook row. KESTRUNE_DATA_DIR points the
 * user folder into that temporary directory until cleanup unsets it, so plansFor must run before
 * anything resolves Paths. A download result comes back as the text carried by
 * TransferTask::finished, and an empty text means success.
 */
#include "catalogue/StationTable.h"
#include "net/Services.h"
#include "net/TransferTask.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "scheduler/MeditationPlans.h"
#include "scheduler/PlanRules.h"
#include "support/RecordingPrompter.h"
#include "support/TestPeers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace kes;

namespace {

// Clock that reports the one moment given at construction; planIsANewRow installs it so plan times
// come from 21:00, and uninstalls it before the object is destroyed.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime now)
        : m_now(std::move(now))
    {
    }
    QDateTime now() const override { return m_now; }

private:
    QDateTime m_now;
};

// Builds an ordinary station with only a name and a station kind, serving as the existing current
// row that adding a plan must leave untouched.
Station row(const QString &name)
{
    Station s;
    s.setText(Field::Name, name);
    s.setText(Field::StationKind, QStringLiteral("普通电台"));
    return s;
}

} // namespace

class TestMeditation : public QObject {
    Q_OBJECT
private:
    // Owns the folder of the latest plansFor call; replacing it in the next call lets
    // QTemporaryDir remove the previous folder.
    std::unique_ptr<QTemporaryDir> m_dir;

    // A user data folder whose services.ini names the served archive.
    MeditationPlans plansFor(const QString &served)
    {
        // A new folder per call keeps tracks downloaded by one test out of the next test's music
        // folder.
        m_dir = std::make_unique<QTemporaryDir>();
        // Set before ensureUserFolders so the user folders and services.ini are created in the
        // temporary folder; the music folder is then checked to resolve to user/冥想音乐 there.
        qputenv("KESTRUNE_DATA_DIR", m_dir->filePath("user").toLocal8Bit());
        Paths::ensureUserFolders();
        QFile ini(Paths::userFile("services.ini"));
        // The archive URL is the peer's base address, /downloads/ and the served name, e.g.
        // music.zip; the [mail] section supplies the address submitMailUrl is checked against.
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[meditation]\nfolder=冥想音乐\narchive=" + TestPeers::httpBase().toUtf8() + "/downloads/"
                      + served.toUtf8() + "\n[mail]\nsupport=music@example.org\n");
        ini.close();
        return MeditationPlans(Services::loadFiles({ini.fileName()}));
    }

    // Returns the finished signal's first argument as text, empty on success; after 30 s without a
    // finish it returns a text that no row expects, so the test fails instead of hanging.
    QString runDownload(const MeditationPlans &plans)
    {
        TransferTask task;
        QSignalSpy finished(&task, &TransferTask::finished);
        task.start(plans.downloadJob());
        if (!finished.wait(30000))
            return QStringLiteral("no end reported");
        return finished.first().first().toString();
    }

private Q_SLOTS:
    // Keeps later tests from resolving paths into a temporary folder that may already be gone.
    void cleanup() { qunsetenv("KESTRUNE_DATA_DIR"); }

    void downloadUnpacksTheTracksIntoTheMusicFolder()
    {
        const MeditationPlans plans = plansFor("music.zip");
        QCOMPARE(plans.musicFolder(), m_dir->filePath("user/冥想音乐"));
        QCOMPARE(runDownload(plans), QString());
        // Tracks are listed relative to the music folder and keep the archive's own Music/ prefix.
        QCOMPARE(plans.tracksOnDisk(), (QStringList{"Music/森林/鸟鸣.mp3", "Music/海浪.mp3"}));
        QVERIFY(QFileInfo(plans.trackPath("Music/森林/鸟鸣.mp3")).isFile());
        QVERIFY(!QFile::exists(MeditationPlans::archivePath()));

        // The list outlives the editor: the next opening offers the same tracks.
        QVERIFY(MeditationPlans::saveList(plans.tracksOnDisk()));
        QCOMPARE(MeditationPlans::loadList(), plans.tracksOnDisk());
        const QUrl mail = plans.submitMailUrl();
        // Scheme and path are compared apart from the query, which carries the subject; the
        // subject is compared fully decoded.
        QCOMPARE(mail.scheme() + ":" + mail.path(), QString("mailto:music@example.org"));
        QCOMPARE(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded), QString("我要提交冥想音乐！"));
    }

    // Each row names a broken archive on the peer and a piece of text the reported error must
    // contain.
    void failedDownloadsLeaveNoTracks_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("expected");
        QTest::addRow("truncated") << "music-truncated.zip"
                                   << "cannot open";
        QTest::addRow("dot-dot entry") << "music-dotdot.zip"
                                       << "leave the target";
        QTest::addRow("error page") << "error.zip"
                                    << "web page";
        QTest::addRow("empty") << "empty.zip"
                               << "empty body";
    }

    void failedDownloadsLeaveNoTracks()
    {
        QFETCH(QString, served);
        QFETCH(QString, expected);
        const MeditationPlans plans = plansFor(served);
        const QString error = runDownload(plans);
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY(plans.tracksOnDisk().isEmpty());
        // Not even an empty subfolder may remain in the music folder after a failure.
        QVERIFY(QDir(plans.musicFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        // Both the temporary root and the user folder are checked, where an entry climbing one or
        // two levels out of user/冥想音乐 would land.
        QVERIFY(!QFile::exists(m_dir->filePath("escaped.mp3")) && !QFile::exists(m_dir->filePath("user/escaped.mp3")));
        QVERIFY(!QFile::exists(MeditationPlans::archivePath()));
    }

    // interval is the expected seconds from start to end. From 23:50, start 5 and end 20 give
    // 23:55 and 00:10, so 900 across midnight; start 20 and end 20 both give 00:10, so 0.
    // 99999999999 does not fit a 32-bit int.
    void startButtonsMakeThePlan_data()
    {
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("problem"); // empty: a plan is made
        QTest::addColumn<int>("interval");
        QTest::addRow("start 5, end 20") << "海浪.mp3"
                                         << "5"
                                         << "20"
                                         << "" << 900;
        QTest::addRow("button 20 with end 20") << "海浪.mp3"
                                               << "20"
                                               << "20"
                                               << "" << 0;
        QTest::addRow("no track") << ""
                                  << "5"
                                  << "20"
                                  << "冥想音乐、开始及结束时间不能为空哦！" << 0;
        QTest::addRow("no end") << "海浪.mp3"
                                << "5"
                                << ""
                                << "冥想音乐、开始及结束时间不能为空哦！" << 0;
        QTest::addRow("beyond 32 bits") << "海浪.mp3"
                                        << "5"
                                        << "99999999999"
                                        << "'99999999999' is not a valid integer value" << 0;
    }

    void startButtonsMakeThePlan()
    {
        QFETCH(QString, track);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, problem);
        QFETCH(int, interval);
        const MeditationPlans plans = plansFor("music.zip");
        const QDateTime now(QDate(2024, 5, 1), QTime(23, 50, 0));
        PlanBook::Entry entry;
        QString found;
        // An empty track stays empty so the no-track row reaches the empty-field check; otherwise
        // it goes under the 森林 subfolder.
        const MeditationPlans::Request request{
            track.isEmpty() ? track : "森林/" + track,  start,    end,
            MeditationPlans::actionForMode("小憩一下"), "星期三", PlanVocab::TimedPlay};
        // planFor returns true exactly when no problem is expected and writes any problem text
        // into found.
        QCOMPARE(plans.planFor(request, now, entry, found), problem.isEmpty());
        QCOMPARE(found, problem);
        if (!problem.isEmpty())
            return;
        // The station name is the bare file name: 森林/海浪.mp3 yields 海浪.mp3.
        QCOMPARE(entry.stationName, track);
        QCOMPARE(entry.start, now.addSecs(start.toInt() * 60).time()); // both from now, over midnight too
        QCOMPARE(entry.end, now.addSecs(end.toInt() * 60).time());
        QCOMPARE(PlanRules::intervalSeconds(entry.start, entry.end), interval);
        QCOMPARE(entry.action, PlanVocab::Sleep);
        QCOMPARE(entry.cycle, QString("星期三"));
    }

    // The plan is a new row of its own; with no current row nothing is added
    // but the table is still written.
    void planIsANewRow()
    {
        const MeditationPlans plans = plansFor("music.zip");
        RecordingPrompter prompter;
        // From 21:00, start 5 and end 20 give 21:05 and 21:20, the 900 s interval checked below.
        FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(21, 0, 0)));
        Clock::install(&clock);
        StationTable stations, copy;
        stations.setRows({row("甲台")});
        // Saving and reloading binds the table to rd.cds, the file the plan book rewrites and the
        // reread below loads.
        QVERIFY(stations.saveAs(m_dir->filePath("rd.cds")));
        QVERIFY(stations.load(m_dir->filePath("rd.cds")));
        PlanBook book(stations, copy);
        const MeditationPlans::Request request{"森林/鸟鸣.mp3",     "5", "20",
                                               PlanVocab::ShutDown, "",  PlanVocab::TimedPlay};
        PlanBook::Entry entry;
        QString problem;
        QVERIFY(plans.planFor(request, clock.now(), entry, problem));
        // rowTexts supplies the new row's country, category, address and kinds; the entry supplies
        // its times.
        QVERIFY(book.add(entry, plans.rowTexts(request)));

        StationTable reread;
        QVERIFY(reread.load(m_dir->filePath("rd.cds")));
        QCOMPARE(reread.rows().size(), size_t(2));
        const auto added = std::find_if(reread.rows().begin(), reread.rows().end(),
                                        [](const Station &s) { return s.text(Field::Name) == "鸟鸣.mp3"; });
        QVERIFY(added != reread.rows().end());
        QCOMPARE(added->text(Field::Country), QString("中国"));
        QCOMPARE(added->text(Field::Category), QString("冥想"));
        QCOMPARE(added->text(Field::Address), plans.musicFolder() + "/森林/鸟鸣.mp3");
        QCOMPARE(added->text(Field::StationKind), QString("普通电台"));
        QCOMPARE(added->text(Field::PlanKind), PlanVocab::TimedPlay);
        QCOMPARE(added->text(Field::FinishAction), PlanVocab::ShutDown);
        QCOMPARE(added->interval(), std::optional<qint32>(900));
        QCOMPARE(copy.rows(), reread.rows());
        QCOMPARE(reread.rows().front().text(Field::PlanKind), QString()); // the current row is untouched

        StationTable empty, emptyCopy;
        // The empty table is also saved and loaded first so add has a file to write.
        QVERIFY(empty.saveAs(m_dir->filePath("empty.cds")));
        QVERIFY(empty.load(m_dir->filePath("empty.cds")));
        PlanBook none(empty, emptyCopy);
        QVERIFY(none.add(entry, plans.rowTexts(request)));
        QVERIFY(empty.rows().empty());
        Clock::install(nullptr);
        QVERIFY(prompter.messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMeditation)
#include "TestMeditation.moc"

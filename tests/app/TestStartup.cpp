// Start-up and exit of the program: seeding, broken files, ll.dat, the
// listened-today day rule, the start node and the exit command.

#include "app/AppSession.h"
#include "app/StartupState.h"
#include "app/UserDataSeeder.h"
#include "catalogue/TreeFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "support/RecordingPrompter.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

// Each test gets its own data folder under one temporary directory, and the program is pointed at
// it through KESTRUNE_DATA_DIR.
class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_data;

    QByteArray readAll(const QString &path)
    {
        QFile f(path);
        // Gives an empty array when the file cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeAll(const QString &path, const QByteArray &bytes)
    {
        // Parent folders are created first, so files under Kes/ can be written before any seeding.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The seed tree's size, whatever the shipped source holds.
    static int shippedNodeCount()
    {
        TreeFile seed;
        // Gives -1 when the seed tree cannot be loaded. KES_TEST_SEED_DIR comes from the build.
        return seed.load(KES_TEST_SEED_DIR "/rd.dat") ? seed.tree().nodeCount() : -1;
    }

private Q_SLOTS:
    void init()
    {
        // init runs before every test and every data row, while m_dir lives for the whole run. The
        // random suffix gives each one a folder no earlier test has touched.
        m_data = m_dir.path() + "/data-" + QString::number(QRandomGenerator::global()->generate());
        qputenv("KESTRUNE_DATA_DIR", m_data.toLocal8Bit());
    }

    void firstRunSeedsAndLaterRunsKeepTheUsersFiles()
    {
        UserDataSeeder::seedMissing();
        QVERIFY(QFileInfo(m_data + "/Kes").isDir());
        QCOMPARE(readAll(m_data + "/rd.cds"), readAll(QStringLiteral(KES_TEST_SEED_DIR "/rd.cds")));
        QCOMPARE(readAll(m_data + "/rd.dat"), readAll(QStringLiteral(KES_TEST_SEED_DIR "/rd.dat")));

        AppSession session;
        session.create();
        // The session loads the seeded catalogue, which has more than 3000 rows. Its runner copy
        // has the same number of rows, and the tree has as many nodes as the seed.
        QVERIFY(session.stations().rowCount() > 3000);
        QCOMPARE(session.runnerCopy().rowCount(), session.stations().rowCount());
        QCOMPARE(session.tree().tree().nodeCount(), shippedNodeCount());

        // The user's own copy survives the next start.
        session.stations().first();
        session.stations().setText(Field::Favourite, "★");
        QVERIFY(session.stations().commit());
        const QByteArray mine = readAll(m_data + "/rd.cds");
        // Seeding again leaves the user's changed rd.cds byte-for-byte as it was.
        UserDataSeeder::seedMissing();
        QCOMPARE(readAll(m_data + "/rd.cds"), mine);
    }

    // A first start shows the window, also after the first show's settings
    // load; a user's later choice of the tray is kept by the next start.
    void aNewDataFolderStartsWithTheWindowShown()
    {
        UserDataSeeder::seedMissing();
        // The first seeding creates show.txt, and loading the settings gives StartHidden 0 while
        // keeping the marker.
        QVERIFY(QFileInfo::exists(m_data + "/show.txt"));
        Settings settings;
        settings.load();
        QCOMPARE(settings.intValue(SettingKey::StartHidden), 0);
        QVERIFY(QFileInfo::exists(m_data + "/show.txt"));

        settings.setValue(SettingKey::StartHidden, 1);
        QVERIFY(settings.save());
        // Once StartHidden 1 has been saved, the next seeding removes show.txt.
        UserDataSeeder::seedMissing();
        QVERIFY(!QFileInfo::exists(m_data + "/show.txt"));
        settings.load();
        QCOMPARE(settings.intValue(SettingKey::StartHidden), 1);
    }

    // The message says in Chinese what is wrong with which file; the English
    // reasons of the readers stay out of it.
    void brokenFilesAreKeptAsideAndReportedOnce_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // null: a folder of that name
        QTest::addColumn<QString>("problem");
        QTest::addRow("truncated catalogue") << "rd.cds" << readAll(KES_TEST_SEED_DIR "/rd.cds").left(5000) << "已损坏";
        QTest::addRow("garbage catalogue") << "rd.cds" << QByteArray("not a data packet") << "已损坏";
        // A null array makes a folder at the path. QByteArray("") in the empty-tree row is empty
        // but not null, so that row writes a zero-byte file.
        QTest::addRow("catalogue is a folder") << "rd.cds" << QByteArray() << "无法读取";
        QTest::addRow("empty tree") << "rd.dat" << QByteArray("") << "已损坏";
        QTest::addRow("truncated tree") << "rd.dat" << readAll(KES_TEST_SEED_DIR "/rd.dat").left(300) << "已损坏";
    }
    void brokenFilesAreKeptAsideAndReportedOnce()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        UserDataSeeder::seedMissing();
        QFile::remove(m_data + "/" + file);
        if (content.isNull())
            QVERIFY(QDir().mkpath(m_data + "/" + file));
        else
            writeAll(m_data + "/" + file, content);

        RecordingPrompter prompter;
        AppSession session;
        session.create();
        // One broken file leads to exactly one message and one file set aside as <name>.broken-*.
        session.reportStartProblems();
        QCOMPARE(prompter.messages.size(), 1);
        const QStringList aside = QDir(m_data).entryList({file + ".broken-*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(aside.size(), 1);
        QString text = prompter.messages.first().text;
        QVERIFY2(text.startsWith((file == "rd.cds" ? "电台数据文件 " : "分类目录文件 ") + file + " " + problem
                                 + "，已另存为 " + aside.first() + "，"),
                 qPrintable(text));
        // Once both file names are removed, the text must hold no Latin letters.
        text.remove(aside.first()).remove(file);
        QVERIFY2(!text.contains(QRegularExpression("[A-Za-z]")), qPrintable(text));
        // The session still ends up with seed-sized data: more than 3000 rows and the shipped node
        // count.
        QVERIFY(session.stations().rowCount() > 3000);
        QCOMPARE(session.tree().tree().nodeCount(), shippedNodeCount());
        // For file rows, the set-aside file keeps the broken bytes unchanged. The folder row is
        // not checked.
        if (!content.isNull())
            QCOMPARE(readAll(m_data + "/" + aside.first()), content);
    }

    void startupStateKeysDefaultsAndOrder()
    {
        const QDate today(2026, 3, 7);
        StartupState current;
        current.volume = 35;
        // When ll.dat is missing, the day becomes today's "MMdd" ("0307"), the volume is taken
        // from the current state (35) and the theme is 0.
        StartupState loaded = StartupState::load(m_data + "/Kes/ll.dat", current, today);
        QCOMPARE(loaded.lastRunDay, QString("0307"));
        QCOMPARE(loaded.volume, 35);
        QCOMPARE(loaded.theme, 0);

        loaded.lastStation = "河南交通广播";
        loaded.volume = 12;
        loaded.theme = 3;
        loaded.locationService = "https://geo.example/ip";
        // The date passed to save becomes time=1231. The keys are written in the fixed order
        // local, time, lastnumber, loud1, theme.
        QVERIFY(loaded.save(m_data + "/Kes/ll.dat", QDate(2026, 12, 31)));
        QCOMPARE(
            readAll(m_data + "/Kes/ll.dat"),
            QByteArray("[ll]\nlocal=https://geo.example/ip\ntime=1231\nlastnumber=河南交通广播\nloud1=12\ntheme=3\n"));
        const StartupState again = StartupState::load(m_data + "/Kes/ll.dat", StartupState(), today);
        QCOMPARE(again.lastStation, loaded.lastStation);
        QCOMPARE(again.volume, 12);
        QCOMPARE(again.theme, 3);
        QCOMPARE(again.lastRunDay, QString("1231"));
    }

    void listenedTodayMarksClearOnlyWhenTheDayTextSortsBefore_data()
    {
        QTest::addColumn<QString>("lastRun");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("cleared");
        QTest::addRow("yesterday") << "0306" << QDate(2026, 3, 7) << true;
        QTest::addRow("same day") << "0307" << QDate(2026, 3, 7) << false;
        // The days are compared as "MMdd" text. "0306" sorts before "0307", so the marks clear.
        // "1231" does not sort before "0101", so the marks stay over the new year.
        QTest::addRow("new year is text order") << "1231" << QDate(2027, 1, 1) << false;
    }
    void listenedTodayMarksClearOnlyWhenTheDayTextSortsBefore()
    {
        QFETCH(QString, lastRun);
        QFETCH(QDate, today);
        QFETCH(bool, cleared);
        // The manual clock gives the session the row's date at 09:00 and is removed at the end of
        // the test.
        ManualClock clock(QDateTime(today, QTime(9, 0)));
        Clock::install(&clock);
        UserDataSeeder::seedMissing();
        writeAll(m_data + "/Kes/ll.dat", "[ll]\ntime=" + lastRun.toUtf8() + "\n");
        {
            AppSession session;
            session.create();
            session.stations().first();
            QVERIFY(session.stations().markAndSave());
        }
        RecordingPrompter prompter;
        AppSession session;
        session.create();
        // startUpBlock applies the day rule. The filter is then turned off so every row is
        // counted.
        session.startUpBlock();
        session.stations().setFiltered(false);
        int marked = 0;
        for (const Station &row : session.stations().rows())
            marked += row.text(Field::Custom1) == "今日收听";
        QCOMPARE(marked, cleared ? 0 : 1);
        Clock::install(nullptr);
    }

    void startNodeThatMatchesNoNodeShowsTheLoadError()
    {
        UserDataSeeder::seedMissing();
        RecordingPrompter prompter;
        AppSession session;
        session.create();
        QSignalSpy goTo(&session, &AppSession::goToNodeRequested);
        session.startUpBlock(); // default start node "所有电台"
        // The default start node gives one goToNodeRequested signal and no prompt.
        QCOMPARE(goTo.size(), 1);
        QCOMPARE(goTo.first().first().toString(), QString("所有电台"));
        QVERIFY(prompter.messages.isEmpty());

        // Category -1 matches no node, so the next startUpBlock shows a topmost error prompt.
        session.settings().setValue(SettingKey::StartupCategory, -1);
        session.startUpBlock();
        QCOMPARE(prompter.texts(),
                 QStringList{"加载错误,请至软件设置--启动标签--设置<启动后自动定位到...>的相关设置！"});
        QCOMPARE(prompter.messages.first().icon, Prompter::Icon::Error);
        QVERIFY(prompter.messages.first().topmost);
    }

    void exitSavesStateAndAsksWhilePlaying()
    {
        UserDataSeeder::seedMissing();
        RecordingPrompter prompter;
        AppSession session;
        session.create();
        session.playback().setLastStationName("CRI环球资讯广播");
        bool playing = true, stopped = false;
        // These hooks stand in for the player, so the test sets whether something is playing and
        // sees whether playback was stopped.
        session.isPlaying = [&] { return playing; };
        session.stopPlayback = [&] { stopped = true; };
        QSignalSpy quit(&session, &AppSession::quitRequested);

        // Cancel makes exitCommand give false, with one beep, no quit signal and no stop.
        prompter.answers.enqueue(Prompter::Answer::Cancel);
        QVERIFY(!session.exitCommand());
        QCOMPARE(prompter.texts(), QStringList{"当前正在播放,是否强制退出？"});
        QCOMPARE(prompter.beeps.size(), 1);
        QCOMPARE(quit.size(), 0);
        QVERIFY(!stopped);
        // The state was written before the question.
        QCOMPARE(IniFile(m_data + "/Kes/ll.dat").readString(QStringLiteral("ll"), QStringLiteral("lastnumber")),
                 QString("CRI环球资讯广播"));

        QVERIFY(session.exitCommand()); // answered OK
        QVERIFY(stopped);
        QCOMPARE(quit.size(), 1);

        playing = false;
        // Exiting while nothing plays asks nothing, so the message count stays at two.
        QVERIFY(session.exitCommand());
        QCOMPARE(quit.size(), 2);
        QCOMPARE(prompter.messages.size(), 2);
    }

    void exitWithClearPresetsDeletesChannelFile()
    {
        UserDataSeeder::seedMissing();
        // With ClearPresetsOnExit set, exit deletes Kes/channel.dat and leaves rd.dat in place.
        writeAll(m_data + "/Kes/channel.dat", "[channel]\n");
        AppSession session;
        session.create();
        session.settings().setValue(SettingKey::ClearPresetsOnExit, true);
        QVERIFY(session.exitCommand());
        QVERIFY(!QFileInfo::exists(m_data + "/Kes/channel.dat"));
        QVERIFY(QFileInfo::exists(m_data + "/rd.dat"));
    }
};

// A Q_OBJECT class declared in a .cpp needs its moc output included at the end of the file.
QTEST_MAIN(TestStartup)
#include "TestStartup.moc"

// When plans and the sleep timer are due, and what a saved plan stores: the
// due window between two ticks (late ticks, suspend, midnight), the cycle
// kinds, the run length across midnight, and the plan book's save, delete and
// clear-all with the runner copy they refresh.

#include "catalogue/StationTable.h"
#include "platform/Clock.h"
#include "scheduler/PlanBook.h"
#include "scheduler/PlanRules.h"
#include "support/RecordingPrompter.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kes;

namespace {

// Parses the millisecond format used by every row; text in any other shape gives an invalid
// QDateTime.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Builds an audio row holding a plan of the given kind, cycle and start; an empty cycle means
// every day, and an empty kind means no plan.
Station planRow(const QString &name, const QString &cycle, QTime start, const QString &kind = PlanVocab::TimedPlay)
{
    Station s;
    s.setText(Field::Name, name);
    s.setText(Field::StationKind, Vocab::kAudioStation);
    s.setText(Field::PlanKind, kind);
    s.setText(Field::Cycle, cycle);
    // The stored day is the day the plan was saved; only the time counts.
    s.setDateTime(Field::StartTime, CdsDateTime::fromDateTime(QDateTime(QDate(2020, 1, 1), start)));
    return s;
}

} // namespace

class TestPlanRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 2024-03-13 is a Wednesday.
    void dueWindow_data()
    {
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<QString>("start");    // time of day
        QTest::addColumn<QString>("previous"); // previous tick
        QTest::addColumn<QString>("now");      // this tick
        QTest::addColumn<bool>("due");
        // Prefix for ticks on Wednesday 2024-03-13.
        const QString wed = "2024-03-13 ";
        // The window from 07:59:59.400 to 08:00:00.400 contains 08:00:00, so the plan is due.
        QTest::newRow("every day, the tick in its second")
            << ""
            << "08:00:00" << wed + "07:59:59.400" << wed + "08:00:00.400" << true;
        // This window ends at 07:59:59.400, before the start.
        QTest::newRow("every day, the tick before")
            << ""
            << "08:00:00" << wed + "07:59:58.400" << wed + "07:59:59.400" << false;
        // This window begins at 08:00:00.400, after the start, so the next tick does not start the
        // plan again.
        QTest::newRow("every day, the tick after")
            << ""
            << "08:00:00" << wed + "08:00:00.400" << wed + "08:00:01.400" << false;
        // A 1.2 s tick from 07:59:59.900 to 08:00:01.100 covers 08:00:00 without landing in that
        // second, yet the plan is due.
        QTest::newRow("late tick skips its second")
            << ""
            << "08:00:00" << wed + "07:59:59.900" << wed + "08:00:01.100" << true;
        QTest::newRow("weekday, that day") << "星期三"
                                           << "08:00:00" << wed + "07:59:59.500" << wed + "08:00:00.500" << true;
        QTest::newRow("weekday, another day") << "星期四"
                                              << "08:00:00" << wed + "07:59:59.500" << wed + "08:00:00.500" << false;
        QTest::newRow("date, that date") << "2024-03-13"
                                         << "08:00:00" << wed + "07:59:59.500" << wed + "08:00:00.500" << true;
        QTest::newRow("date, another date") << "2024-03-14"
                                            << "08:00:00" << wed + "07:59:59.500" << wed + "08:00:00.500" << false;
        // The cycle must match the zero-padded yyyy-MM-dd form; 2024-3-13 matches no day.
        QTest::newRow("date without leading zeros is no date")
            << "2024-3-13"
            << "08:00:00" << wed + "07:59:59.500" << wed + "08:00:00.500" << false;
        // After a two-hour gap the start lies inside the window: 50 s late still starts it, 61 s
        // late no longer does.
        QTest::newRow("resumed 50 s after the start")
            << ""
            << "08:00:00" << wed + "06:00:00.000" << wed + "08:00:50.000" << true;
        QTest::newRow("resumed 61 s after the start")
            << ""
            << "08:00:00" << wed + "06:00:00.000" << wed + "08:01:01.000" << false;
        // The window crosses into Thursday, where 00:00:00 falls, so the Thursday plan is due and
        // the Wednesday one is not.
        QTest::newRow("midnight in the window, Thursday's plan") << "星期四"
                                                                 << "00:00:00" << wed + "23:59:59.600"
                                                                 << "2024-03-14 00:00:00.600" << true;
        QTest::newRow("midnight in the window, Wednesday's plan") << "星期三"
                                                                  << "00:00:00" << wed + "23:59:59.600"
                                                                  << "2024-03-14 00:00:00.600" << false;
        // previous after now gives an empty window, even though 08:00:00 lies between the two.
        QTest::newRow("clock set back: empty window")
            << ""
            << "08:00:00" << wed + "08:00:05.000" << wed + "08:00:00.000" << false;
    }
    void dueWindow()
    {
        QFETCH(QString, cycle);
        QFETCH(QString, start);
        QFETCH(QString, previous);
        QFETCH(QString, now);
        QFETCH(bool, due);
        const Station row = planRow("台", cycle, QTime::fromString(start, "HH:mm:ss"));
        // Only whether dueStart yields a value is checked, not the value itself.
        QCOMPARE(PlanRules::dueStart(row, at(previous), at(now)).has_value(), due);
    }

    // Ticks about every second (every seventh one late) over two midnights:
    // each plan starts exactly once on each of its days, a row without a
    // plan kind never.
    void oneStartPerDay()
    {
        // The every-day plan falls one second before midnight and the Wednesday plan exactly on
        // it.
        const Station every = planRow("每天", "", QTime(23, 59, 59));
        const Station weekday = planRow("周三", "星期三", QTime(0, 0, 0));
        Station noPlan = planRow("无", "", QTime(0, 0, 30));
        // Clearing the kind leaves a row whose 00:00:30 start is crossed in both runs but must
        // never be due.
        noPlan.setText(Field::PlanKind, QString());
        int everyCount = 0, weekdayCount = 0, noPlanCount = 0;
        // Each run starts at 23:58:59.700 on 12 and 13 March. Its 240 ticks (35 of 1.3 s, 205 of 1
        // s) span 250.5 s across midnight.
        for (const char *from : {"2024-03-12 23:58:59.700", "2024-03-13 23:58:59.700"}) {
            QDateTime previous = at(from);
            for (int tick = 0; tick < 240; ++tick) {
                // Tick 0 and every seventh tick after it take 1300 ms; all the others take 1000
                // ms.
                const QDateTime now = previous.addMSecs(tick % 7 == 0 ? 1300 : 1000);
                everyCount += PlanRules::dueStart(every, previous, now).has_value();
                weekdayCount += PlanRules::dueStart(weekday, previous, now).has_value();
                noPlanCount += PlanRules::dueStart(noPlan, previous, now).has_value();
                previous = now;
            }
        }
        // 23:59:59 is crossed once per run, giving 2. Only the first run's midnight opens a
        // Wednesday, giving 1.
        QCOMPARE(everyCount, 2);
        QCOMPARE(weekdayCount, 1);
        QCOMPARE(noPlanCount, 0);
    }

    void intervalSeconds_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<int>("seconds");
        QTest::newRow("half an hour") << QTime(8, 0, 0) << QTime(8, 30, 0) << 1800;
        QTest::newRow("equal times") << QTime(8, 0, 0) << QTime(8, 0, 0) << 0;
        // 23:50 to 00:05 wraps past midnight to 900 s; equal times give 0, not a full day.
        QTest::newRow("past midnight") << QTime(23, 50, 0) << QTime(0, 5, 0) << 900;
    }
    void intervalSeconds()
    {
        QFETCH(QTime, start);
        QFETCH(QTime, end);
        QFETCH(int, seconds);
        QCOMPARE(PlanRules::intervalSeconds(start, end), seconds);
    }

    void sleepTargetOverMidnight()
    {
        // 23:50:10 plus 20 minutes is 00:10:10, returned as the HHmmss text 001010.
        const QString target = PlanRules::sleepTarget(at("2024-03-13 23:50:10.000"), 20);
        QCOMPARE(target, QString("001010"));
        // The hint formats that target back as 00:10:10.
        QCOMPARE(PlanRules::sleepArmedHint(target), QString("系统将在 00:10:10 关机，再次点击取消。"));
        QCOMPARE(PlanRules::sleepMenuText(75), QString("75分钟后关机"));
    }

    // Saving writes the six plan fields into the current row (replacing a
    // plan it had), commits rd.cds and refreshes the runner copy; deleting
    // asks; clearing empties every plan kind.
    void planBookSavesDeletesAndClears()
    {
        QTemporaryDir dir;
        RecordingPrompter prompter;
        // Saves take their day from this clock, so both stored times below carry 2024-03-13, even
        // the 00:05 end.
        ManualClock clock(at("2024-03-13 10:00:00.000"));
        Clock::install(&clock);
        StationTable stations, copy;
        // 甲 starts with a Monday plan that the save replaces; 乙 has no plan kind.
        stations.setRows({planRow("甲", "星期一", QTime(6, 0, 0)), planRow("乙", "", QTime(7, 0, 0), QString())});
        QVERIFY(stations.saveAs(dir.filePath("rd.cds")));
        QVERIFY(stations.load(dir.filePath("rd.cds")));
        PlanBook book(stations, copy);

        // Record numbers count from 1: 1 is 甲 and 2 is 乙.
        QVERIFY(stations.setRecNo(1));
        QVERIFY(book.save({"甲", PlanRules::dateCycle(QDate(2024, 3, 5)), QTime(23, 50, 0), QTime(0, 5, 0),
                           PlanVocab::PlayAndRecord, PlanVocab::Sleep}));
        StationTable reread;
        QVERIFY(reread.load(dir.filePath("rd.cds")));
        const Station &saved = reread.rows().front();
        QCOMPARE(saved.text(Field::Cycle), QString("2024-03-05"));
        QCOMPARE(saved.text(Field::PlanKind), PlanVocab::PlayAndRecord);
        QCOMPARE(saved.text(Field::FinishAction), PlanVocab::Sleep);
        // 23:50 to 00:05 stores 900 s.
        QCOMPARE(saved.interval(), std::optional<qint32>(900));
        QCOMPARE(saved.value(Field::StartTime).toDateTime(), QDateTime(QDate(2024, 3, 13), QTime(23, 50, 0)));
        QCOMPARE(saved.value(Field::EndTime).toDateTime(), QDateTime(QDate(2024, 3, 13), QTime(0, 5, 0)));
        // The runner copy must equal what was written to rd.cds.
        QCOMPARE(copy.rows(), reread.rows());

        // The plan list: deleting asks, Cancel keeps the plan, OK clears it.
        QVERIFY(stations.setFilter(PlanBook::planFilter()));
        stations.setFiltered(true);
        QCOMPARE(stations.count(), 1);
        prompter.answers.enqueue(Prompter::Answer::Cancel);
        // Cancel keeps the plan, and removeCurrent returns false after asking.
        QVERIFY(!book.removeCurrent());
        QCOMPARE(prompter.texts().last(), QString("是否删除此条计划？"));
        QCOMPARE(stations.count(), 1);
        // This second call, with no Cancel queued, removes the plan; the filtered view empties and
        // 甲's kind is cleared in the copy.
        QVERIFY(book.removeCurrent());
        QCOMPARE(stations.count(), 0);
        QVERIFY(copy.rows().front().text(Field::PlanKind).isEmpty());

        // Filtering is turned off so record 2 reaches 乙 again.
        stations.setFiltered(false);
        QVERIFY(stations.setRecNo(2));
        // Equal start and end store an interval of 0, and the finish action is left empty.
        QVERIFY(book.save({"乙", "", QTime(9, 0, 0), QTime(9, 0, 0), PlanVocab::TimedPlay, QString()}));
        QCOMPARE(copy.rows().at(1).text(Field::PlanKind), PlanVocab::TimedPlay);
        QCOMPARE(copy.rows().at(1).interval(), std::optional<qint32>(0));
        QVERIFY(book.clearAll());
        for (const Station &row : copy.rows())
            QVERIFY(row.text(Field::PlanKind).isEmpty());
        // clearAll also commits to disk, so the file matches the cleared copy.
        QVERIFY(reread.load(dir.filePath("rd.cds")));
        QCOMPARE(reread.rows(), copy.rows());
        Clock::install(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestPlanRules)
#include "TestPlanRules.moc"

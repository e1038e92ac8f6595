// The plan runner and the sleep timer as the program's core runs them, with a
// clock the test sets: a play-and-record plan leaves a named MP3 of the local
// station; the first due row wins and a plan starts once a day; completion
// actions reach logind (mocked on the test run's private bus, never the
// machine's) after a cancellable notice a minute before; a refusal is shown;
// a plan past midnight runs its 15 minutes; "退出程序" asks nothing; a
// command by hand disarms the plan's end.

#include "app/AppSession.h"
#include "platform/Clock.h"
#include "platform/NetworkState.h"
#include "scheduler/PlanRules.h"
#include "scheduler/Scheduler.h"
#include "settings/Settings.h"
#include "support/BusCaller.h"
#include "support/MediaProbe.h"
#include "support/TestPeers.h"
#include "support/WindowFixture.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace kes;

namespace {

const QString MockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString LogindName = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString NotifyName = QStringLiteral("org.freedesktop.Notifications");
const QString NotifyPath = QStringLiteral("/org/freedesktop/Notifications");
const QDate Wednesday(2024, 3, 13);

QDateTime at(QTime time, QDate day = Wednesday)
{
    return QDateTime(day, time);
}

Station plan(Station row, const QString &kind, QTime start, QTime end, const QString &action)
{
    row.setText(Field::PlanKind, kind);
    row.setDateTime(Field::StartTime, CdsDateTime::fromDateTime(at(start)));
    row.setDateTime(Field::EndTime, CdsDateTime::fromDateTime(at(end)));
    row.setInterval(PlanRules::intervalSeconds(start, end));
    row.setText(Field::FinishAction, action);
    return row;
}

// A station the runner counts down for but does not play (not "普通电台").
Station silentStation(const QString &name)
{
    Station row = WindowFixture::audioStation(name, QStringLiteral("http://127.0.0.1:9/none.mp3"));
    row.setText(Field::StationKind, QStringLiteral("网络电台"));
    return row;
}

} // namespace

// A python3-dbusmock template served on the private bus.
class BusMock {
public:
    BusMock(const QString &address, const QString &templateName, const QString &name, const QString &path,
            const QDBusConnection &bus)
        : m_caller(bus, name, path)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", address);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("/usr/bin/python3", {"-m", "dbusmock", "--session", "--template", templateName});
        m_started = QTest::qWaitFor([&] { return bus.interface()->isServiceRegistered(name).value(); }, 10000);
    }
    ~BusMock()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    bool started() const { return m_started; }
    QDBusMessage mock(const QString &method, const QVariantList &args = {}) const
    {
        return m_caller.call(MockInterface, method, args);
    }
    // The arguments of each call of one method so far, as plain values.
    QList<QVariantList> calls(const QString &method) const
    {
        QList<QVariantList> result;
        const QDBusMessage reply = mock("GetMethodCalls", {method});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return result;
        const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            list.beginStructure();
            quint64 time = 0;
            QVariantList args;
            list >> time;
            list.beginArray();
            while (!list.atEnd()) {
                QDBusVariant value;
                list >> value;
                args << BusCaller::plain(value.variant());
            }
            list.endArray();
            list.endStructure();
            result << args;
        }
        list.endArray();
        return result;
    }

private:
    QProcess m_process;
    BusCaller m_caller;
    bool m_started = false;
};

class TestPlanRunner : public QObject {
    Q_OBJECT

    WindowFixture m_app; // its folder, prompter and session; no window is shown
    std::unique_ptr<RecordingNotifier> m_notes;
    ManualClock m_clock{at(QTime(7, 0))};
    QString m_records;
    QString m_icecast;
    std::unique_ptr<QDBusConnection> m_bus;
    std::unique_ptr<BusMock> m_logind;
    std::unique_ptr<BusMock> m_notifications;

    Scheduler &scheduler() { return m_app.session->scheduler(); }
    PlanRunner &runner() { return scheduler().runner(); }
    PlaybackCommands &commands() { return m_app.session->commands(); }

    // A session over these rows with the runner started at 07:59:50.
    void openSession(const std::vector<Station> &rows)
    {
        QVERIFY(m_app.writeStations(rows));
        m_clock.set(at(QTime(7, 59, 50)));
        m_app.session = std::make_unique<AppSession>();
        m_app.session->create();
        m_app.session->loadSettingsForShow();
        scheduler().setPowerBus(*m_bus);
        scheduler().setNotificationBus(*m_bus);
        scheduler().startRunner();
        QVERIFY(runner().isStarted());
    }
    void tickAt(QTime time, QDate day = Wednesday)
    {
        m_clock.set(at(time, day));
        runner().tick();
    }
    void completionTickAt(QTime time, QDate day = Wednesday)
    {
        m_clock.set(at(time, day));
        runner().completionTick();
    }
    QStringList balloons() const
    {
        QStringList texts;
        for (const RecordingNotifier::Note &note : m_notes->notes)
            texts << note.text;
        return texts;
    }
    static double mp3Seconds(const QString &file)
    {
        const MediaProbe probe = MediaProbe::of(file);
        return probe.format == QStringLiteral("mp3") ? probe.seconds : 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString address = TestPeers::value("DBUS_SESSION_BUS_ADDRESS");
        // Even a stray use of the system bus reaches the private bus only.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toLocal8Bit());
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "kes-test-scheduler"));
        QVERIFY(m_bus->isConnected());
        m_logind = std::make_unique<BusMock>(address, "logind", LogindName, LogindPath, *m_bus);
        QVERIFY(m_logind->started());
        m_notifications = std::make_unique<BusMock>(address, "notification_daemon", NotifyName, NotifyPath, *m_bus);
        QVERIFY(m_notifications->started());
        m_icecast = QStringLiteral("http://127.0.0.1:%1/tone.mp3").arg(TestPeers::value("ICECAST_PORT"));
        Clock::install(&m_clock);
    }
    void cleanupTestCase()
    {
        Clock::install(nullptr);
        m_logind.reset();
        m_notifications.reset();
        m_bus.reset();
        QDBusConnection::disconnectFromBus("kes-test-scheduler");
    }
    void init()
    {
        m_app.prepare(true);
        m_notes = std::make_unique<RecordingNotifier>();
        m_records = m_app.dataPath("records");
        QVERIFY(QDir().mkpath(m_records));
        Settings settings;
        settings.setValue(SettingKey::GreetingSound, false);
        settings.setValue(SettingKey::RecordingFolder, m_records);
        settings.setValue(SettingKey::PlanSetsSystemVolume, false);
        QVERIFY(settings.save());
        NetworkState::force(NetworkState::Forced::Online);
        QVERIFY(m_logind->mock("ClearCalls").type() == QDBusMessage::ReplyMessage);
        QVERIFY(m_notifications->mock("ClearCalls").type() == QDBusMessage::ReplyMessage);
    }
    void cleanup()
    {
        m_app.reset();
        m_notes.reset();
        NetworkState::force(NetworkState::Forced::No);
    }

    // 播放并录音: the station plays as the plan's, records once it is heard,
    // and at the end the MP3 named by the station and start time is closed.
    void playAndRecordLeavesANamedMp3()
    {
        openSession({plan(WindowFixture::audioStation("测试电台", m_icecast), PlanVocab::PlayAndRecord, QTime(8, 0, 0),
                          QTime(8, 0, 5), QString())});
        tickAt(QTime(8, 0, 0, 400));
        QCOMPARE(balloons(), QStringList{"播放并录音 测试电台"});
        QVERIFY(runner().isCompletionArmed());
        QCOMPARE(runner().secondsLeft(), 4);
        QCOMPARE(m_app.session->playback().source(), PlaySource::Plan);
        QCOMPARE(m_app.session->playback().planTitle(), QString("测试电台"));
        QTRY_VERIFY_WITH_TIMEOUT(commands().isRecording(), 15000);
        const QString file = commands().recorder().currentFile();
        QCOMPARE(file, QDir(m_records).filePath("测试电台 - 20240313080000.mp3"));
        // Over half a second of sound at 128 kbit/s has reached the file.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 16000, 10000);

        QSignalSpy firstNode(&scheduler(), &Scheduler::firstNodeRequested);
        completionTickAt(QTime(8, 0, 4, 900));
        QVERIFY(commands().isRecording());
        completionTickAt(QTime(8, 0, 5, 100));
        QVERIFY(!commands().isRecording());
        QVERIFY(!commands().isPlaying());
        QTRY_VERIFY(!m_app.session->player().isPlaying());
        QVERIFY(!runner().isCompletionArmed());
        QVERIFY(!runner().plan().running);
        QVERIFY(m_app.session->playback().planTitle().isEmpty());
        QCOMPARE(firstNode.size(), 1);
        QVERIFY(mp3Seconds(file) > 0.5);
        QVERIFY(m_app.prompter->messages.isEmpty());
    }

    // Two rows due in the same second: only the first starts. A tick that
    // comes late still starts a plan whose second it skipped, once; setting
    // the clock back does not start it again that day; the next day it runs.
    void firstDueRowAndOncePerDay()
    {
        openSession({plan(silentStation("甲"), PlanVocab::TimedPlay, QTime(8, 0, 1), QTime(8, 1, 0), QString()),
                     plan(silentStation("乙"), PlanVocab::TimedPlay, QTime(8, 0, 1), QTime(8, 1, 0), QString()),
                     plan(silentStation("丙"), QString(), QTime(8, 0, 1), QTime(8, 1, 0), QString())});
        tickAt(QTime(8, 0, 0, 900));
        QVERIFY(balloons().isEmpty());
        tickAt(QTime(8, 0, 2, 100)); // 08:00:01 skipped by the ticks
        QCOMPARE(balloons(), QStringList{"定时播放 甲"});
        QCOMPARE(runner().plan().name, QString("甲"));
        QCOMPARE(m_app.session->runnerCopy().text(Field::Name), QString("甲"));
        tickAt(QTime(8, 0, 3, 100)); // the second row waits for its own day
        QCOMPARE(balloons().size(), 1);
        tickAt(QTime(7, 0, 0));
        tickAt(QTime(8, 0, 1, 500)); // clock set back: 甲 ran today already, 乙 has not
        QCOMPARE(balloons(), (QStringList{"定时播放 甲", "定时播放 乙"}));
        tickAt(QTime(8, 0, 0, 500), Wednesday.addDays(1));
        tickAt(QTime(8, 0, 1, 500), Wednesday.addDays(1));
        QCOMPARE(balloons().last(), QString("定时播放 甲"));
        // A plan whose start passed while the machine slept is not started late.
        tickAt(QTime(8, 0, 0, 500), Wednesday.addDays(2));
        tickAt(QTime(8, 5, 0), Wednesday.addDays(2));
        QCOMPARE(balloons().size(), 3);
    }

    // The power actions reach logind with interactive = false, after a
    // notice a minute before; an empty action asks nothing of it.
    void powerActionsReachLogind_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("method"); // empty: none
        QTest::addColumn<QString>("notice");
        QTest::newRow("关机") << "关机"
                              << "PowerOff"
                              << "系统将在 1 分钟后关机。";
        QTest::newRow("睡眠") << "睡眠"
                              << "Hibernate"
                              << "系统将在 1 分钟后休眠。";
        QTest::newRow("none") << ""
                              << ""
                              << "";
    }
    void powerActionsReachLogind()
    {
        QFETCH(QString, action);
        QFETCH(QString, method);
        QFETCH(QString, notice);
        openSession({plan(silentStation("甲"), PlanVocab::TimedPlay, QTime(8, 0, 0), QTime(8, 2, 0), action)});
        tickAt(QTime(8, 0, 0, 300));
        QCOMPARE(balloons(), QStringList{"定时播放 甲"});
        QCOMPARE(runner().secondsLeft(), 119);
        completionTickAt(QTime(8, 0, 58, 0));
        QVERIFY(m_notifications->calls("Notify").isEmpty());
        completionTickAt(QTime(8, 1, 0, 0));
        const QList<QVariantList> notes = m_notifications->calls("Notify");
        if (notice.isEmpty()) {
            QVERIFY(notes.isEmpty());
        } else {
            QCOMPARE(notes.size(), 1);
            QCOMPARE(notes.first(), (QVariantList{"Kestrune", 0u, "kestrune", "Kestrune", notice,
                                                  QStringList{"cancel", "取消"}, QVariantMap(), -1}));
        }
        completionTickAt(QTime(8, 1, 59, 900));
        QVERIFY(runner().isCompletionArmed());
        QVERIFY(m_logind->calls("PowerOff").isEmpty() && m_logind->calls("Hibernate").isEmpty());
        completionTickAt(QTime(8, 2, 0, 0));
        QVERIFY(!runner().isCompletionArmed());
        if (method.isEmpty()) {
            QVERIFY(m_logind->calls("PowerOff").isEmpty() && m_logind->calls("Hibernate").isEmpty());
        } else {
            QCOMPARE(m_logind->calls(method), QList<QVariantList>{QVariantList{false}});
        }
        QVERIFY(m_app.prompter->messages.isEmpty());
    }

    // The notice's cancel button disarms the power action; the plan still ends.
    void noticeCancelsThePowerAction()
    {
        openSession({plan(silentStation("甲"), PlanVocab::TimedPlay, QTime(8, 0, 0), QTime(8, 0, 30), "关机")});
        tickAt(QTime(8, 0, 0, 300)); // under a minute: the notice comes at once
        const QList<QVariantList> notes = m_notifications->calls("Notify");
        QCOMPARE(notes.size(), 1);
        // The service numbers its notifications; the runner keeps the number.
        const uint id = runner().notice().id();
        QVERIFY(id != 0);
        QCOMPARE(
            m_notifications->mock("EmitSignal", {NotifyName, "ActionInvoked", "us", QVariantList{id, "cancel"}}).type(),
            QDBusMessage::ReplyMessage);
        QTRY_VERIFY(runner().plan().action.isEmpty());
        completionTickAt(QTime(8, 0, 30, 0));
        QVERIFY(!runner().isCompletionArmed());
        QVERIFY(m_logind->calls("PowerOff").isEmpty());
    }

    // logind refuses: the user is told, the program goes on.
    void logindRefusalIsShown()
    {
        QVERIFY(m_logind
                    ->mock("AddMethod", {"org.freedesktop.login1.Manager", "PowerOff", "b", "",
                                         "raise dbus.exceptions.DBusException('Access denied', "
                                         "name='org.freedesktop.DBus.Error.AccessDenied')"})
                    .type()
                == QDBusMessage::ReplyMessage);
        openSession({plan(silentStation("甲"), PlanVocab::TimedPlay, QTime(8, 0, 0), QTime(8, 0, 0), "关机")});
        tickAt(QTime(8, 0, 0, 300));
        completionTickAt(QTime(8, 0, 1, 300)); // 间隔 0: the first countdown tick ends it
        QCOMPARE(m_logind->calls("PowerOff"), QList<QVariantList>{QVariantList{false}});
        QCOMPARE(m_app.prompter->texts(), QStringList{"关机失败：Access denied"});
        QCOMPARE(m_app.prompter->messages.first().icon, Prompter::Icon::Error);
        QVERIFY(m_logind->mock("AddMethod", {"org.freedesktop.login1.Manager", "PowerOff", "b", "", ""}).type()
                == QDBusMessage::ReplyMessage);
    }

    // Start 23:50, end 00:05: the plan runs 15 minutes into the next day,
    // then "清空记录" clears every plan (the runner copy too).
    void planPastMidnightRunsFifteenMinutes()
    {
        Station other = plan(silentStation("乙"), PlanVocab::TimedPlay, QTime(6, 0, 0), QTime(6, 1, 0), QString());
        openSession(
            {plan(silentStation("甲"), PlanVocab::TimedPlay, QTime(23, 50, 0), QTime(0, 5, 0), "清空记录"), other});
        m_clock.set(at(QTime(23, 49, 59, 500)));
        runner().tick();
        tickAt(QTime(23, 50, 0, 500));
        QVERIFY(runner().isCompletionArmed());
        QCOMPARE(runner().secondsLeft(), 899);
        completionTickAt(QTime(0, 4, 59, 900), Wednesday.addDays(1));
        QVERIFY(runner().isCompletionArmed());
        completionTickAt(QTime(0, 5, 0, 100), Wednesday.addDays(1));
        QVERIFY(!runner().isCompletionArmed());
        for (const Station &row : m_app.session->stations().rows())
            QVERIFY(row.text(Field::PlanKind).isEmpty());
        for (const Station &row : m_app.session->runnerCopy().rows())
            QVERIFY(row.text(Field::PlanKind).isEmpty());
    }

    // "退出程序" runs the exit command without its question, also while playing.
    void exitProgramAsksNothing()
    {
        openSession({plan(silentStation("甲"), PlanVocab::TimedPlay, QTime(8, 0, 0), QTime(8, 0, 0), "退出程序")});
        bool stopped = false;
        m_app.session->isPlaying = [] { return true; };
        m_app.session->stopPlayback = [&stopped] { stopped = true; };
        QSignalSpy quit(m_app.session.get(), &AppSession::quitRequested);
        tickAt(QTime(8, 0, 0, 300));
        completionTickAt(QTime(8, 0, 1, 300));
        QCOMPARE(quit.size(), 1);
        QVERIFY(stopped);
        QVERIFY(m_app.prompter->messages.isEmpty());
    }

    // Stopping by hand disarms the plan's end: no completion action follows.
    void stoppingByHandDisarms()
    {
        openSession({plan(WindowFixture::audioStation("测试电台", m_icecast), PlanVocab::TimedPlay, QTime(8, 0, 0),
                          QTime(8, 0, 10), "关机")});
        tickAt(QTime(8, 0, 0, 300));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.session->player().isPlaying(), 15000);
        commands().togglePlay();
        QVERIFY(!runner().isCompletionArmed());
        QVERIFY(runner().plan().running); // until a later plan ends
        completionTickAt(QTime(8, 0, 11, 0));
        QVERIFY(m_logind->calls("PowerOff").isEmpty());
    }

    // The sleep timer: target over midnight, the notice a minute before, the
    // shutdown at the target second; a second choice moves the one target;
    // cancelling stops it.
    void sleepTimerOverMidnight()
    {
        openSession({silentStation("甲")});
        SleepTimer &sleep = scheduler().sleepTimer();
        m_clock.set(at(QTime(23, 40, 0)));
        sleep.arm(90);
        m_clock.set(at(QTime(23, 50, 10)));
        sleep.arm(20);
        QCOMPARE(sleep.target(), QString("001010"));
        QCOMPARE(sleep.hint(), QString("系统将在 00:10:10 关机，再次点击取消。"));
        const QDate thursday = Wednesday.addDays(1);
        m_clock.set(at(QTime(0, 9, 9, 500), thursday));
        sleep.tick();
        QVERIFY(m_notifications->calls("Notify").isEmpty());
        m_clock.set(at(QTime(0, 9, 10, 500), thursday));
        sleep.tick();
        QCOMPARE(m_notifications->calls("Notify").size(), 1);
        m_clock.set(at(QTime(0, 10, 9, 900), thursday));
        sleep.tick();
        QVERIFY(m_logind->calls("PowerOff").isEmpty());
        m_clock.set(at(QTime(0, 10, 11, 100), thursday)); // the target second skipped by the ticks
        sleep.tick();
        QCOMPARE(m_logind->calls("PowerOff"), QList<QVariantList>{QVariantList{false}});
        QVERIFY(sleep.isArmed());
        sleep.cancel();
        QCOMPARE(sleep.hint(), QString("设置关机时间"));
        m_clock.set(at(QTime(0, 10, 10, 500), thursday.addDays(1)));
        sleep.tick();
        QCOMPARE(m_logind->calls("PowerOff").size(), 1);
    }
};

QTEST_MAIN(TestPlanRunner)
#include "TestPlanRunner.moc"

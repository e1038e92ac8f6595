// The program as a user starts it: the real executable on a data folder of its
// own, its windows read back from the X server (titles as the desktop shows them).

#include "catalogue/StationTable.h"
#include "settings/Settings.h"
#include "support/ProgramRuns.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kes;

namespace {

// Output of a short command ("" when it fails).
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool succeeds(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The mapped windows of one process, as xdotool finds them, and their titles.
QStringList visibleWindows(qint64 pid)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(pid)})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
QString windowName(const QString &window)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}).trimmed();
}
QStringList visibleTitles(qint64 pid)
{
    QStringList titles;
    for (const QString &window : visibleWindows(pid))
        titles.append(windowName(window));
    return titles;
}
// The first mapped window of a process with that title; 0 when there is none.
qulonglong windowTitled(qint64 pid, const QString &title)
{
    for (const QString &window : visibleWindows(pid)) {
        if (windowName(window) == title)
            return window.toULongLong();
    }
    return 0;
}

// Where the X server has a window's client area, on the screen.
QRect screenGeometry(qulonglong window)
{
    QRect rect;
    const QString shell = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                          QStringLiteral("--shell"), QString::number(window)});
    for (const QString &line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (line.startsWith(QStringLiteral("X=")))
            rect.moveLeft(value);
        else if (line.startsWith(QStringLiteral("Y=")))
            rect.moveTop(value);
        else if (line.startsWith(QStringLiteral("WIDTH=")))
            rect.setWidth(value);
        else if (line.startsWith(QStringLiteral("HEIGHT=")))
            rect.setHeight(value);
    }
    return rect;
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT

    ProgramRuns m_runs;

    QString dataPath(const QString &name = {}) const { return m_runs.dataPath(name); }
    QProcessEnvironment environment() const { return m_runs.environment(); }
    QProcess *start(const QStringList &arguments = {}) { return m_runs.start(arguments); }

    // A twenty-second tone as a local MP3 file.
    QString toneFile(const QString &name) const
    {
        const QString path = m_runs.root() + QLatin1Char('/') + name;
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                "sine=frequency=500:duration=20", "-c:a", "libmp3lame", path});
        return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0 ? path : QString();
    }

    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X server (run the suite under Xvfb)");
        QVERIFY(QFileInfo(ProgramRuns::program()).isExecutable());
    }
    void init() { m_runs.prepare(); }
    void cleanup() { m_runs.finish(); }

    // The window title is the station's name and nothing more (no program name
    // appended by the desktop toolkit).
    void aPlayingStationNamesTheWindowAlone()
    {
        const QString tone = toneFile(QStringLiteral("tone.mp3"));
        QVERIFY(!tone.isEmpty());
        Station station;
        station.setText(Field::Name, QStringLiteral("本地测试台"));
        station.setText(Field::Country, QStringLiteral("中国"));
        station.setText(Field::Category, QStringLiteral("用户自定义"));
        station.setText(Field::Address, tone);
        station.setText(Field::StationKind, QStringLiteral("普通电台"));
        StationTable table;
        table.setRows({station});
        QVERIFY(table.saveAs(dataPath(QStringLiteral("rd.cds"))));
        {
            // Resume the last station at start, no greeting, window shown.
            Settings settings;
            settings.setValue(SettingKey::RunStartAction, true);
            settings.setValue(SettingKey::StartAction, 0);
            settings.setValue(SettingKey::GreetingSound, false);
            settings.setValue(SettingKey::StartHidden, 0);
            QVERIFY(settings.save());
        }
        writeFile(dataPath(QStringLiteral("Kes/ll.dat")), QStringLiteral("[ll]\nlastnumber=本地测试台\n").toUtf8());

        QProcess *program = start();
        QVERIFY(program->waitForStarted());
        QTRY_VERIFY2_WITH_TIMEOUT(visibleTitles(program->processId()).contains(QStringLiteral("本地测试台")),
                                  qPrintable(visibleTitles(program->processId()).join(QLatin1Char('|'))), 20000);
        for (const QString &title : visibleTitles(program->processId()))
            QVERIFY2(!title.contains(QStringLiteral("Kestrune")) || title == QStringLiteral("Kestrune"),
                     qPrintable(title));
    }

    // The compact button's round trip (a new native window each way) leaves
    // the window where the window manager had put it.
    void compactRoundTripKeepsThePlace()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            QSKIP("needs a window manager (openbox) that places and frames windows");
        QProcess wm;
        wm.setProcessChannelMode(QProcess::ForwardedOutputChannel); // its menu warnings do not matter here
        wm.start(QStringLiteral("openbox"), {});
        QVERIFY(wm.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id")),
            10000);

        QProcess *program = start(); // a first start shows the window
        QVERIFY(program->waitForStarted());
        qulonglong window = 0;
        QTRY_VERIFY_WITH_TIMEOUT((window = windowTitled(program->processId(), QStringLiteral("Kestrune"))) != 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(screenGeometry(window).size(), QSize(720, 503), 10000);
        const QPoint place = screenGeometry(window).topLeft();

        const QPoint compactButton(701, 21); // client coordinates
        for (const int height : {75, 503}) {
            QVERIFY(succeeds(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                              QString::number(compactButton.x()), QString::number(compactButton.y()),
                              QStringLiteral("click"), QStringLiteral("1")}));
            QTRY_VERIFY_WITH_TIMEOUT((window = windowTitled(program->processId(), QStringLiteral("Kestrune"))) != 0
                                         && screenGeometry(window).height() == height,
                                     10000);
        }
        // The window manager places a window before it maps it.
        QCOMPARE(screenGeometry(window).topLeft(), place);
        wm.kill();
        wm.waitForFinished();
    }

    // A later start hands over to the running program and ends with 0: the
    // running one, hidden in the tray, comes up and plays the handed file (a
    // path relative to the later start's working folder).
    void aSecondStartHandsOverAndEnds()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
            QSKIP("needs trayer for a notification area");
        QProcess tray;
        tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("bottom")});
        QVERIFY(tray.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
        QVERIFY(!toneFile(QStringLiteral("tone.mp3")).isEmpty());
        {
            Settings settings; // start in the tray, no greeting
            settings.setValue(SettingKey::StartHidden, 1);
            settings.setValue(SettingKey::GreetingSound, false);
            QVERIFY(settings.save());
        }

        QProcess *running = start();
        QVERIFY(running->waitForStarted());
        const QString runtime = environment().value(QStringLiteral("XDG_RUNTIME_DIR"));
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(runtime).entryList({QStringLiteral("kestrune-*")}, QDir::System).isEmpty(),
                                 15000);
        // A program that found no notification area yet shows its window at
        // once, and the hand-over could not be told from that.
        if (visibleTitles(running->processId()).contains(QStringLiteral("Kestrune")))
            QSKIP("the notification area was not ready when the program started");

        QProcess *second = start();
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(visibleTitles(running->processId()).contains(QStringLiteral("Kestrune")), 15000);

        QProcess *third = start({QStringLiteral("tone.mp3")}); // relative to its working folder
        QVERIFY(third->waitForFinished(30000));
        QCOMPARE(third->exitCode(), 0);
        QTRY_VERIFY2_WITH_TIMEOUT(visibleTitles(running->processId()).contains(QStringLiteral("tone.mp3")),
                                  qPrintable(visibleTitles(running->processId()).join(QLatin1Char('|'))), 15000);
        QCOMPARE(running->state(), QProcess::Running);
        StationTable saved;
        QVERIFY(saved.load(dataPath(QStringLiteral("rd.cds"))));
        QVERIFY(saved.locate(QStringLiteral("tone.mp3")));
        QCOMPARE(saved.text(Field::Address), m_runs.root() + QStringLiteral("/tone.mp3"));
        tray.kill();
        tray.waitForFinished();
    }
};

QTEST_MAIN(TestProgram)
#include "TestProgram.moc"

// Kestrune: internet radio and TV player.

#include "app/AppSession.h"
#include "app/DesktopNotifier.h"
#include "app/MainWindow.h"
#include "app/QtPrompter.h"
#include "app/UserDataSeeder.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QSessionManager>
#include <QTimer>

#include <clocale>
#include <malloc.h>

using namespace kes;

int main(int argc, char **argv)
{
    // Every station change starts new stream threads, and glibc gives new
    // threads malloc arenas of their own (up to eight per core), each of
    // which keeps its freed memory: over a long evening of switching, the
    // program's resident memory grew in steps by several megabytes. Two
    // arenas serve the few threads that allocate at once.
    mallopt(M_ARENA_MAX, 2);
    // The embedded web pages share the window's OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Numbers in files and in libraries are read the C way, whatever the locale.
    std::setlocale(LC_NUMERIC, "C");
    // No display name: on X11 Qt would append it to every window title
    // ("测试电台 — Kestrune"), and the titles are the station's name alone.
    QApplication::setApplicationName(QStringLiteral("Kestrune"));
    QApplication::setDesktopFileName(QStringLiteral("kestrune"));
    QApplication::setQuitOnLastWindowClosed(false); // the tray icon keeps the program alive

    // One program per user data folder: a later start hands its files (paths
    // taken against its own working folder) to the running one and ends.
    SingleInstance instance(SingleInstance::keyFor(Paths::userDataDir()));
    const QStringList arguments = SingleInstance::absolute(QApplication::arguments().mid(1));
    if (instance.start(arguments) == SingleInstance::Outcome::HandedOver)
        return 0;
    QDir::setCurrent(Paths::installDir());

    UserDataSeeder::seedMissing();
    const bool showAtStart = QFileInfo::exists(Paths::userFile(QStringLiteral("show.txt")));

    QtPrompter prompter;
    Prompter::install(&prompter);

    AppSession session;
    session.create();
    // Shut-down and hibernation go to logind on the system bus.
    session.scheduler().setPowerBus(QDBusConnection::systemBus());
    MainWindow window(session);
    QObject::connect(&instance, &SingleInstance::handedOver, &window, &MainWindow::handOver);
    prompter.setParentWidget(&window);
    DesktopNotifier notifier(window.trayIcon());
    Notifier::install(&notifier);

    // The desktop session is ending: end at once, saving nothing.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &) { window.endWithoutSaving(); });

    session.reportStartProblems();
    // Without a notification area the tray icon cannot be reached: the window
    // is then shown whatever show.txt says, or the program would be invisible.
    if (showAtStart || !window.notificationAreaAvailable())
        window.show();
    // Files and addresses to open (a file manager's "open with"): as if handed over.
    if (!arguments.isEmpty())
        QTimer::singleShot(0, &window, [&window, arguments] { window.handOver(arguments); });
    const int code = app.exec();
    Notifier::install(nullptr);
    Prompter::install(nullptr);
    return code;
}

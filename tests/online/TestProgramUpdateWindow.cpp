/*
 * Drives the program-update flow on a real main window. Each test points services.ini at a local
 * UpdateSite and may publish an update description there. It then starts a check in one of three
 * ways: when the window first shows, from the tray's update item, or from the settings dialog's
 * button. closeUpdateWindowWhenShown polls for the update dialog, copies its prompt and its
 * position relative to the opening window into a SeenWindow, and dismisses it, so no check waits
 * on the user. The tests then check any note captured by a RecordingNotifier and whether the
 * cached Kes/update.xml is still there; the last test covers downloading the user manual and the
 * question shown once it arrives.
 */
#include "UpdateSite.h"
#include "app/ProgramUpdateDialog.h"
#include "app/SettingsDialog.h"
#include "app/TrayMenu.h"
#include "platform/NetworkState.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kes;

namespace {

// What the polling lambda copied from the update dialog; shown stays false if the dialog never
// became visible.
struct SeenWindow {
    bool shown = false;
    QString prompt;
    QPoint offset; // from the opener's top-left corner
};

// Looks at the update window once it shows, then closes it with "下次再说".
void closeUpdateWindowWhenShown(MainWindow *window, QWidget *opener, SeenWindow &seen)
{
    // Parented to the window so it goes away with it even if no dialog ever shows; the 20 ms ticks
    // run while the tests' QTRY and qWait calls spin the event loop.
    auto *timer = new QTimer(window);
    timer->setInterval(20);
    // seen is captured by reference, so the caller's SeenWindow must stay alive for as long as the
    // timer can tick.
    QObject::connect(timer, &QTimer::timeout, window, [window, opener, timer, &seen] {
        ProgramUpdateDialog *dialog = window->programUpdateWindow();
        // Until the dialog exists and is visible, each tick returns and polling continues.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopping on the first visible sighting records the values once and clicks the button
        // once, even though deleteLater only acts later in the event loop.
        timer->deleteLater();
        timer->stop();
        // The offset is taken against the opener: the main window for startup and menu checks, the
        // settings dialog for its button. For example, an opener at (100, 100) and a dialog at
        // (280, 240) give (180, 140).
        seen = {true, dialog->prompt()->text(), dialog->pos() - opener->pos()};
        // Dismissing rather than accepting lets the check finish without starting an update.
        dialog->laterButton()->click();
    });
    timer->start();
}

} // namespace

class TestProgramUpdateWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_app.prepare();
        // Online by default so checks are allowed to run; the first test overrides this per row.
        NetworkState::force(NetworkState::Forced::Online);
    }
    void cleanup()
    {
        m_app.reset();
        // Lifts the forcing so later tests see the network as it is.
        NetworkState::force(NetworkState::Forced::No);
    }

    // The same first show, with the network forced online and then offline.
    void theFirstShowChecksWhenOnline_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    void theFirstShowChecksWhenOnline()
    {
        QFETCH(bool, online);
        NetworkState::force(online ? NetworkState::Forced::Online : NetworkState::Forced::Offline);
        UpdateSite site;
        QVERIFY(UpdateSite::write(m_app.dataPath(QStringLiteral("services.ini")), site.servicesIni()));
        // The offered number 99999 is treated as newer, as in the "newer" rows below, so the
        // prompt names version 9.9.
        QVERIFY(site.putDescription(UpdateSite::description("99999", "9.9", "notes", UpdateSite::sha256Hex("p"))));
        // The session and window are built by hand rather than through m_app.open(), so the site
        // and its description are in place before the first show starts its check.
        m_app.session = std::make_unique<AppSession>();
        m_app.session->create();
        m_app.window = std::make_unique<MainWindow>(*m_app.session);
        SeenWindow seen;
        // Installed before show() so that a dialog raised during the first show is not missed.
        closeUpdateWindowWhenShown(m_app.window.get(), m_app.window.get(), seen);
        m_app.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_app.window.get()));
        // Offline: after 300 ms no check is running, no dialog has appeared and no description was
        // downloaded.
        if (!online) {
            QTest::qWait(300);
            QVERIFY(!m_app.window->updateCheck().isRunning());
            QVERIFY(!seen.shown);
            QVERIFY(!QFile::exists(m_app.dataPath(QStringLiteral("Kes/update.xml"))));
            return;
        }
        // Twenty seconds leaves room for the download from the local site.
        QTRY_VERIFY_WITH_TIMEOUT(seen.shown, 20000);
        QCOMPARE(seen.prompt, QStringLiteral("发现9.9新版本，是否更新？"));
        QCOMPARE(seen.offset, QPoint(180, 140));
        // The check at start leaves the description until the next check.
        QVERIFY(QFile::exists(m_app.dataPath(QStringLiteral("Kes/update.xml"))));
    }

    void theMenuAndSettingsChecks_data()
    {
        QTest::addColumn<bool>("fromSettings");
        // The rows cover both entry points, each with an up-to-date offer ("1"), a newer one
        // ("99999") and no description at all.
        QTest::addColumn<QByteArray>("offered"); // empty: no description on the site
        QTest::addColumn<QString>("noteTitle");
        QTest::addColumn<QString>("noteText");
        QTest::addColumn<bool>("windowShown");
        QTest::addColumn<bool>("descriptionKept");
        const QString none;
        // When up to date, the menu reports through a note's text and the settings button through
        // a note's title; neither shows the update window.
        QTest::newRow("menu, up to date") << false << QByteArray("1") << none << "没有可用的最新。" << false << false;
        QTest::newRow("settings, up to date") << true << QByteArray("1") << "当前程序为最新版本！" << none << false
                                              << false;
        QTest::newRow("menu, newer") << false << QByteArray("99999") << none << none << true << false;
        QTest::newRow("settings, newer") << true << QByteArray("99999") << none << none << true << false;
        // A failed download: the menu removes a stale description, the
        // settings window leaves it.
        QTest::newRow("menu, no description") << false << QByteArray() << none << none << false << false;
        QTest::newRow("settings, no description") << true << QByteArray() << none << none << false << true;
    }
    void theMenuAndSettingsChecks()
    {
        QFETCH(bool, fromSettings);
        QFETCH(QByteArray, offered);
        QFETCH(QString, noteTitle);
        QFETCH(QString, noteText);
        QFETCH(bool, windowShown);
        QFETCH(bool, descriptionKept);
        QVERIFY(m_app.open());
        MainWindow *window = m_app.window.get();
        // Waiting for the startup check to finish first keeps it from reaching the site configured
        // below.
        QTRY_VERIFY(!window->updateCheck().isRunning()); // the check at start (no site configured)

        RecordingNotifier notifier;
        UpdateSite site;
        QVERIFY(UpdateSite::write(m_app.dataPath(QStringLiteral("services.ini")), site.servicesIni()));
        if (!offered.isEmpty())
            QVERIFY(site.putDescription(UpdateSite::description(offered, "9.9", "", UpdateSite::sha256Hex("p"))));
        const QString description = m_app.dataPath(QStringLiteral("Kes/update.xml"));
        // A stale description is planted so each row can show whether the check removed it or kept
        // it.
        QVERIFY(UpdateSite::write(description, "stale"));

        SettingsDialog *settings = window->settingsDialog();
        SeenWindow seen;
        if (fromSettings) {
            // The settings dialog is prepared and shown before its button is checked as enabled;
            // the update window's offset is then measured from the dialog.
            settings->prepareOpen();
            settings->show();
            QVERIFY(QTest::qWaitForWindowExposed(settings));
            QVERIFY(settings->checkUpdateButton()->isEnabled());
            closeUpdateWindowWhenShown(window, settings, seen);
            settings->checkUpdateButton()->click();
        } else {
            QCOMPARE(window->updateMenu()->title(), QStringLiteral("更新"));
            closeUpdateWindowWhenShown(window, window, seen);
            window->programUpdateItem()->trigger();
        }
        // The check has already started by the time click() or trigger() returns.
        QVERIFY(window->updateCheck().isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!window->updateCheck().isRunning(), 20000);
        // Gives the polling timer at least two ticks to catch a dialog shown just as the check
        // ends.
        QTest::qWait(50);
        QCOMPARE(seen.shown, windowShown);
        if (windowShown)
            QCOMPARE(seen.offset, QPoint(180, 140));
        // Rows with neither a title nor a text expect no note; the others expect exactly one.
        if (noteTitle.isEmpty() && noteText.isEmpty()) {
            QVERIFY(notifier.notes.isEmpty());
        } else {
            QCOMPARE(notifier.notes.size(), 1);
            QCOMPARE(notifier.notes.at(0).title, noteTitle);
            QCOMPARE(notifier.notes.at(0).text, noteText);
        }
        QCOMPARE(QFile::exists(description), descriptionKept);
        // Hidden so the dialog does not stay open after this row.
        settings->hide();
    }

    void theUserManualIsFetchedAndOffered()
    {
        QVERIFY(m_app.open());
        MainWindow *window = m_app.window.get();
        UpdateSite site;
        // A [manual] section naming manual.pdf is appended, and the file is served from the site
        // root.
        QVERIFY(UpdateSite::write(m_app.dataPath(QStringLiteral("services.ini")),
                                  site.servicesIni() + "[manual]\nfile=manual.pdf\n"));
        site.made << site.root();
        QVERIFY(UpdateSite::write(site.root() + QStringLiteral("/manual.pdf"), "%PDF-1.4"));

        // The tray menu: "更新" after "设置...", "关于 Kestrune" before "退出".
        const QList<QAction *> items = window->trayMenu()->actions();
        // The update submenu sits at index 3 of the tray menu, and the about submenu sits directly
        // before the exit item.
        QCOMPARE(items.value(3), window->updateMenu()->menuAction());
        QCOMPARE(items.value(items.indexOf(window->trayMenu()->exitItem()) - 1), window->aboutMenu()->menuAction());
        QCOMPARE(window->aboutMenu()->title(), QStringLiteral("关于 Kestrune"));
        QCOMPARE(window->userManualItem()->text(), QStringLiteral("Kestrune 用户手册..."));
        // The queued Cancel answers the "open it now?" question, so the downloaded manual is not
        // opened.
        m_app.prompter->answers.enqueue(Prompter::Answer::Cancel); // do not open it
        window->userManualItem()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!m_app.prompter->messages.isEmpty(), 20000);
        const Prompter::Message question = m_app.prompter->messages.at(0);
        QCOMPARE(question.text, QStringLiteral("Kestrune 用户手册已下载完毕，是否需要马上运行?"));
        QCOMPARE(question.icon, Prompter::Icon::Question);
        QCOMPARE(question.buttons, Prompter::Buttons::OkCancel);
        QVERIFY(question.topmost);
        // The copy in the data folder matches the bytes the site served.
        QCOMPARE(UpdateSite::read(m_app.dataPath(QStringLiteral("manual.pdf"))), QByteArray("%PDF-1.4"));

        // Not on the site: the user hears of it.
        QFile::remove(site.root() + QStringLiteral("/manual.pdf"));
        // With the file gone from the site, a second trigger ends in a second message containing
        // the failure text.
        window->userManualItem()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_app.prompter->messages.size() == 2, 20000);
        QVERIFY(m_app.prompter->messages.at(1).text.contains(QStringLiteral("下载失败")));
    }

private:
    WindowFixture m_app;
};

QTEST_MAIN(TestProgramUpdateWindow)
#include "TestProgramUpdateWindow.moc"

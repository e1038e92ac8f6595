// The reading room on the real main window: the tree nodes and the pages'
// toolbars move between the listening, magazines and e-reader pages with
// their captions and back to the stations; the pages load from the local web
// server; newspapers, back issues, the e-book folder label and a sync without
// the reader.

#include "app/AppSession.h"
#include "app/EreaderPage.h"
#include "app/LazyWebView.h"
#include "app/ListeningPage.h"
#include "app/MagazinesPage.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"
#include "app/TrayMenu.h"
#include "app/TvPage.h"
#include "app/TvPlayerView.h"
#include "app/TvWindow.h"
#include "app/UserDataSeeder.h"
#include "platform/Clock.h"
#include "platform/NetworkState.h"
#include "settings/Settings.h"
#include "support/TestPeers.h"
#include "support/WindowFixture.h"
#include "tv/TvPlayer.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWebEngineView>

using namespace kes;

namespace {

// A subfolder of the local web server's root that holds only this test's pages, so removing it in
// cleanupTestCase leaves the rest alone.
const QString SiteFolder = QStringLiteral("reading-room-pages");

// Creates missing parent folders first; returns true only if the file opened and all of content
// was written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The URL that serves SiteFolder; init writes it as the site root in services.ini.
QString site()
{
    return TestPeers::httpBase() + QLatin1Char('/') + SiteFolder;
}

// A minimal page whose title and body are the given word, so a view's title() tells which page
// loaded.
QByteArray page(const char *title)
{
    return QByteArray("<!doctype html><html><head><title>") + title + "</title></head><body>" + title
           + "</body></html>";
}

} // namespace

class TestReadingRoomPages : public QObject {
    Q_OBJECT

    WindowFixture m_app;
    // Addresses the window asked to open outside the app, collected by the hook installed in init
    // instead of being launched.
    QList<QUrl> m_opened;

    MainWindow &window() { return *m_app.window; }
    // Index into mainPages; the checks below use 0 for the stations, 1 for listening, 2 for
    // magazines, 3 for the e-reader and 4 for TV.
    int pageShown() { return window().mainPages()->currentIndex(); }
    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // True only when both the presets and the playback entries of the tray menu are visible; the
    // checks expect this on the stations page and not on the listening page.
    bool trayPlaybackEntriesShown()
    {
        return window().trayMenu()->presetsMenu()->menuAction()->isVisible()
               && window().trayMenu()->playbackMenu()->menuAction()->isVisible();
    }

private Q_SLOTS:
    // Written once for all tests under HTTP_ROOT, so they are served at site().
    void initTestCase()
    {
        const QString root = TestPeers::value("HTTP_ROOT") + QLatin1Char('/') + SiteFolder;
        QVERIFY(writeFile(root + "/voan.html", page("listening")));
        QVERIFY(writeFile(root + "/book/index.html", page("magazines")));
        QVERIFY(writeFile(root + "/1.html", page("neutral")));
    }
    void cleanupTestCase() { QDir(TestPeers::value("HTTP_ROOT") + QLatin1Char('/') + SiteFolder).removeRecursively(); }
    void init()
    {
        m_app.prepare();
        UserDataSeeder::seedMissing();
        // The site root points at the local server and the beijing host at its base; group 4711
        // and the support address appear in the back-issues message, and the ftp section points at
        // the local FTP peer.
        QByteArray services = "[site]\nroot=" + site().toUtf8() + "\n";
        services += "[reading]\nbeijing=" + TestPeers::httpBase().toUtf8() + "\ngroup=4711\n";
        services += "[mail]\nsupport=help@example.org\n";
        services += "[ftp]\nhost=127.0.0.1:" + TestPeers::value("FTP_PORT").toUtf8()
                    + "\nuser=kestrune\npassword=" + TestPeers::value("FTP_PASSWORD").toUtf8() + "\n";
        QVERIFY(writeFile(m_app.dataPath("services.ini"), services));
        // Forced online before open() so the pages can load.
        NetworkState::force(NetworkState::Forced::Online);
        QVERIFY(m_app.open());
        m_opened.clear();
        // Replaced after open() so every test starts with an empty list.
        window().openReadingRoomUrl = [this](const QUrl &url) { m_opened << url; };
    }
    void cleanup()
    {
        m_app.reset();
        NetworkState::force(NetworkState::Forced::No);
    }

    // A web page opens in a window that has shown the TV page's video, while
    // a TV window's native video surface is open beside it.
    void pagesOpenAfterTheTvVideo()
    {
        // Page 4 shows the TV page's video; the test waits until its player view has a video.
        window().mainPages()->setCurrentIndex(4);
        QTRY_VERIFY(window().tvPage()->playerView()->video());
        TvPlayer player;
        // A second view with native drawing, sized like a TV window and shown beside the main
        // window.
        TvPlayerView tvWindowView(player, TvVideoWidget::Drawing::Native);
        tvWindowView.resize(TvWindow::normalSize());
        tvWindowView.show();
        QTRY_VERIFY(tvWindowView.video());
        // With both video surfaces up, the listening node must still switch to page 1, and the
        // page must load; 60 s leaves time for the web engine to start.
        m_app.clickNode(m_app.session->tree().findFirst("听力快车"));
        QCOMPARE(pageShown(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(window().listeningPage()->browser()->view()->title(), QString("listening"), 60000);
    }

    void pagesSwitchWithTheirCaptions()
    {
        ListeningPage *listening = window().listeningPage();
        MagazinesPage *magazines = window().magazinesPage();
        EreaderPage *ereader = window().ereaderPage();
        // The listening page's activity indicator runs before the page has been shown.
        QVERIFY(listening->isActivityRunning());

        m_app.clickNode(m_app.session->tree().findFirst("听力快车"));
        QCOMPARE(pageShown(), 1);
        QCOMPARE(window().windowTitle(), QString("听力快车"));
        QVERIFY(!trayPlaybackEntriesShown());
        QCOMPARE(listening->browser()->requestedUrl(), QUrl(site() + "/voan.html"));
        // The page really loads from the local server; its first load stops the indicator.
        QTRY_VERIFY_WITH_TIMEOUT(!listening->isActivityRunning(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(listening->browser()->view()->title(), QString("listening"), 10000);

        click(listening->magazinesButton());
        QCOMPARE(pageShown(), 2);
        QCOMPARE(window().windowTitle(), QString("报刊杂志"));
        // The magazines browser asks for the root plus "//book/index.html", the same form as the
        // magazines index address.
        QCOMPARE(magazines->browser()->requestedUrl(), QUrl(site() + "//book/index.html"));
        QTRY_COMPARE_WITH_TIMEOUT(magazines->browser()->view()->title(), QString("magazines"), 30000);

        click(magazines->ereaderButton());
        QCOMPARE(pageShown(), 3);
        QCOMPARE(window().windowTitle(), QString("Kindle"));
        QCOMPARE(ereader->folderLabel()->text(), QString("自定义设置")); // the reader system's name
        // Moving on to the e-reader points the magazines page's stop browser at the neutral page.
        QCOMPARE(magazines->stopBrowser()->requestedUrl(), QUrl(site() + "/1.html"));

        // Back to the magazines page as it was: its index is not loaded again.
        click(ereader->magazinesButton());
        QCOMPARE(pageShown(), 2);
        QCOMPARE(window().windowTitle(), QString("报刊杂志"));
        QCOMPARE(magazines->browser()->view()->title(), QString("magazines"));
        QCOMPARE(magazines->browser()->requestedUrl(), QUrl(site() + "//book/index.html"));

        click(magazines->listeningButton());
        QCOMPARE(pageShown(), 1);
        QCOMPARE(window().windowTitle(), QString("听力快车"));

        click(listening->backButton());
        QCOMPARE(pageShown(), 0);
        QCOMPARE(window().windowTitle(), QString("Kestrune"));
        QCOMPARE(window().categoryTree()->currentIndex().data().toString(), QString("所有电台"));
        QVERIFY(trayPlaybackEntriesShown());
        // Back on the stations page, the listening browser is pointed at the neutral page.
        QCOMPARE(listening->browser()->requestedUrl(), QUrl(site() + "/1.html"));
        QVERIFY(listening->browser()->view());    // kept, not reloaded into a fresh browser
        QVERIFY(!listening->isActivityRunning()); // nothing starts it again

        // The e-reader page's own way back, and the magazines page's.
        m_app.clickNode(m_app.session->tree().findFirst("Kindle"));
        QCOMPARE(pageShown(), 3);
        QCOMPARE(window().windowTitle(), QString("Kindle"));
        click(ereader->listeningButton());
        QCOMPARE(pageShown(), 1);
        click(listening->ereaderButton());
        QCOMPARE(pageShown(), 3);
        click(ereader->backButton());
        QCOMPARE(pageShown(), 0);
        QCOMPARE(window().windowTitle(), QString("Kestrune"));
        m_app.clickNode(m_app.session->tree().findFirst("报刊杂志"));
        QCOMPARE(pageShown(), 2);
        // Entered from the tree, the magazines page uses the single-slash node page.
        QCOMPARE(magazines->browser()->requestedUrl(), QUrl(site() + "/book/index.html"));
        click(magazines->backButton());
        QCOMPARE(pageShown(), 0);
        QVERIFY(trayPlaybackEntriesShown());
    }

    void newspapersFilesAndBackIssues()
    {
        // The manual clock fixes the date to 5 March 2025, which shows up as 20250305 in the
        // newspaper address; it is removed before the comparison so later code reads the real
        // clock.
        const ManualClock clock(QDateTime(QDate(2025, 3, 5), QTime(8, 0)));
        Clock::install(&clock);
        m_app.clickNode(m_app.session->tree().findFirst("报刊杂志"));
        MagazinesPage *magazines = window().magazinesPage();
        // The newspapers button alone opens tnyt.pdf, the first address expected; the menu item
        // with the matching caption then adds the dated newspaper address.
        click(magazines->newspapersButton());
        for (QAction *item : magazines->newspapersMenu()->actions()) {
            if (item->text() == QStringLiteral("北京晚报"))
                item->trigger();
        }
        // Moving between pages opens nothing outside the app; only the transcript and recording
        // buttons add the docx and mp3.
        click(magazines->ereaderButton());
        click(window().ereaderPage()->listeningButton());
        click(window().listeningPage()->transcriptButton());
        click(window().listeningPage()->recordingButton());
        Clock::install(nullptr);
        QCOMPARE(m_opened,
                 (QList<QUrl>{QUrl(site() + "/pdfjs/index.html?file=tnyt.pdf"),
                              QUrl(TestPeers::httpBase() + "/bjwb/mobile/2024/20250305/20250305_m.html#page0"),
                              QUrl(site() + "/voan/mp3/voa.docx"), QUrl(site() + "/voan/mp3/voa.mp3")}));

        click(window().listeningPage()->magazinesButton());
        // Back issues raises exactly one topmost information message built from the group and
        // address in services.ini.
        click(magazines->backIssuesButton());
        QCOMPARE(m_app.prompter->messages.size(), 1);
        const Prompter::Message message = m_app.prompter->messages.first();
        QCOMPARE(
            message.text,
            QString(
                "请从百度网盘客户端添加群号：4711 查看过期刊物。如发生错误，请邮件至：help@example.org 寻求帮助！"));
        QCOMPARE(message.caption, QString("Kestrune"));
        QCOMPARE(message.icon, Prompter::Icon::Information);
        QVERIFY(message.topmost);
    }

    void folderLabelOpensTheEreaderSettings()
    {
        m_app.clickNode(m_app.session->tree().findFirst("Kindle"));
        // The folder label opens the settings dialog on the Kindle page: not modal, kept on top
        // and placed at (80, 40) from the main window.
        click(window().ereaderPage()->folderLabel());
        SettingsDialog *dialog = window().settingsDialog();
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(dialog->currentPage(), int(SettingsDialog::KindlePage));
        QCOMPARE(dialog->pos(), window().pos() + QPoint(80, 40));
        // The main window stays usable beside it.
        click(window().ereaderPage()->backButton());
        QCOMPARE(pageShown(), 0);
        dialog->reject();
    }

    void syncWithoutTheReaderLeavesThePageUsable()
    {
        Settings &settings = m_app.session->settings();
        // Reader system 0 with a drive folder that does not exist; the label shows the text for
        // system 0.
        settings.setValue(SettingKey::KindleSys, 0);
        settings.setValue(SettingKey::KindleDrive, m_app.dataPath("no-reader-here"));
        QVERIFY(settings.saveKindle());
        m_app.clickNode(m_app.session->tree().findFirst("Kindle"));
        EreaderPage *ereader = window().ereaderPage();
        QCOMPARE(ereader->folderLabel()->text(), QString("原版 Kindle 系统"));
        // Picking .epub and clicking a picture starts a sync, which disables the header and shows
        // the sync panel while it runs.
        ereader->formatChoice()->setCurrentText(".epub");
        click(ereader->picture("NewYorker"));
        QVERIFY(!ereader->header()->isEnabled());
        QVERIFY(ereader->syncPanel()->isVisible());
        // The missing folder ends the sync with this single prompt; afterwards the page is usable
        // again with the header enabled, the panel hidden, the picture shown and the progress bar
        // back at 0.
        QTRY_COMPARE_WITH_TIMEOUT(m_app.prompter->texts(),
                                  QStringList{"未找到同步目录,请检查 Kindle 是否已同电脑连接或者同步目录是否存在！"},
                                  60000);
        QTRY_VERIFY(ereader->header()->isEnabled());
        QVERIFY(!ereader->syncPanel()->isVisible());
        QVERIFY(ereader->picture("NewYorker")->isVisible());
        QCOMPARE(ereader->progressBar()->value(), 0);
    }
};

QTEST_MAIN(TestReadingRoomPages)
#include "TestReadingRoomPages.moc"

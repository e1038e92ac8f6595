/*
 * Tests how the main window shows the news file fetched at start from a local HTTPS site, and what
 * the window does with no site configured or with the network forced offline. Each test calls
 * prepare() and writes its own services.ini and stations before open(); cleanup releases the
 * network forcing and resets the fixture. The news test writes cn1.xml and a page under
 * HTTP_ROOT/SiteFolder, points the site root at the same folder over HTTPS, and waits for the news
 * panel to appear. main sets the web engine's environment before any QApplication exists.
 */
#include "app/PressableLabel.h"
#include "app/TopStrip.h"
#include "online/NewsCheck.h"
#include "platform/NetworkState.h"
#include "support/TestPeers.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWebEngineView>

using namespace kes;

namespace {

// The files written under HTTP_ROOT and the configured site root both use this folder, so they
// name the same place on the server.
const QString SiteFolder = QStringLiteral("online-window-test");

// Creates the parent folders first. Returns true only if the file opens and every byte is written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestNewsWindow : public QObject {
    Q_OBJECT
private:
    WindowFixture f;

private Q_SLOTS:
    void cleanup()
    {
        NetworkState::force(NetworkState::Forced::No);
        f.reset();
    }

    // Judging by the row names, the installed catalogue is 202400210. The row one higher should
    // change the update button's tooltip, and the equal row should leave the plain one.
    void newsReachesTheWindow_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QString>("hint");
        QTest::newRow("one higher than installed") << QByteArray("202400211") << "数据库有更新";
        QTest::newRow("equal to installed") << QByteArray("202400210") << "更新数据库";
    }
    void newsReachesTheWindow()
    {
        QFETCH(QByteArray, version);
        QFETCH(QString, hint);
        f.prepare();
        const QString site = TestPeers::value(QStringLiteral("HTTP_ROOT")) + "/" + SiteFolder;
        // The fields checked below come from this file. people goes to the people label, local to
        // the location service, version to the tooltip, name to the recommender label, title to
        // the recommendation label and qq to the contact kind.
        QVERIFY(writeFile(site + "/cn1.xml",
                          "<n><people>4321</people><local>https://geo.example.org/ip</local><version>" + version
                              + "</version><number>10001</number><web>w</web><name>小王</name>"
                                "<title>中国之声</title><qq>QQ</qq><genre>新闻综合</genre><memo>m</memo></n>"));
        QVERIFY(writeFile(site + "/1.html", "<html><body>1</body></html>"));
        QVERIFY(writeFile(f.dataPath("services.ini"),
                          "[site]\nroot=https://127.0.0.1:" + TestPeers::value("HTTPS_PORT").toUtf8() + "/"
                              + SiteFolder.toUtf8() + "\n[tls]\ncafile=" + TestPeers::value("TLS_CAFILE").toUtf8()
                              + "\n"));
        QVERIFY(f.writeStations({WindowFixture::audioStation("中国之声", "http://127.0.0.1/a")}));
        QVERIFY(f.open());
        MainWindow &window = *f.window;
        // There is no news panel until the news has arrived, so the test polls for up to 30 s.
        QTRY_VERIFY_WITH_TIMEOUT(window.newsPanel(), 30000);

        QCOMPARE(window.catalogueUpdateButton()->toolTip(), hint);
        // The recommender name is shown with two trailing spaces.
        QCOMPARE(window.recommenderLabel()->text(), QStringLiteral("小王  "));
        QCOMPARE(window.recommenderLabel()->toolTip(), QStringLiteral("点击与分享者交流 "));
        QCOMPARE(window.recommendationLabel()->text(), QStringLiteral("中国之声"));
        // right()+1 is the first pixel past the recommender label, and the recommendation label
        // starts 10 pixels further on. For example, a recommender label spanning x 100..159 puts
        // the recommendation label at 170.
        QCOMPARE(window.recommendationLabel()->x(), window.recommenderLabel()->geometry().right() + 1 + 10);
        QCOMPARE(window.peopleLabel()->text(), QStringLiteral("4321"));
        // With news shown, the add-on picture sits 4 pixels above the status panel. Without news
        // it stays at y 48, as the next test checks.
        QCOMPARE(window.topStrip()->addOnPicture->y(), window.topStrip()->statusPanel->y() - 4);
        QTRY_COMPARE_WITH_TIMEOUT(window.newsPanel()->url().path(), "/" + SiteFolder + "/1.html", 30000);
        QCOMPARE(f.session->news().contactKind(), QStringLiteral("QQ"));
        QCOMPARE(f.session->startupState().locationService, QStringLiteral("https://geo.example.org/ip"));
        // The downloaded news file is not left in the data folder's Kes subfolder.
        QVERIFY(!QFile::exists(f.dataPath("Kes/cn1.xml")));
        QVERIFY(f.prompter->messages.isEmpty());
    }

    void noNewsLeavesTheWindowAsItWas()
    {
        f.prepare();
        // No site configured: the check ends silently.
        QVERIFY(f.writeStations({WindowFixture::audioStation("中国之声", "http://127.0.0.1/a")}));
        QVERIFY(f.open());
        // With no site, the check simply stops, so the only thing to wait for is that it no longer
        // runs.
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->newsCheck().isRunning(), 30000);
        QCOMPARE(f.window->catalogueUpdateButton()->toolTip(), QStringLiteral("更新数据库"));
        QCOMPARE(f.window->recommenderLabel()->text(), QString());
        QVERIFY(!f.window->newsPanel());
        QCOMPARE(f.window->topStrip()->addOnPicture->y(), 48);
        QVERIFY(f.prompter->messages.isEmpty());
    }

    // Offline, every place that fetches says so: the empty PG18+ node, the
    // tree menu's item and the update button (the window comes back after it).
    void offlineCommandsFromTheWindow()
    {
        f.prepare();
        QVERIFY(f.writeStations({WindowFixture::audioStation("中国之声", "http://127.0.0.1/a")}));
        QVERIFY(f.open());
        // The startup fetch behind the node must finish before going offline, so the prompts
        // counted below come only from the clicks that follow.
        QTRY_VERIFY(!f.session->pg18().isRunning());
        NetworkState::force(NetworkState::Forced::Offline);
        const QString offline = QStringLiteral("下载失败，请检查是否联网!");
        f.clickNode(f.node("所有电台", "PG18+"));
        QCOMPARE(f.prompter->texts(), QStringList{offline});
        // Menu entries are matched by their text. Each offline attempt adds the same prompt, so
        // this one brings the count to two.
        for (QAction *item : f.window->treeMenu()->actions()) {
            if (item->text() == QStringLiteral("下载 PG18+ 电台"))
                item->trigger();
        }
        QCOMPARE(f.prompter->texts(), (QStringList{offline, offline}));

        // The update button fails with its own text. The window stays visible with the
        // all-stations node current, and no update job is left running.
        f.window->catalogueUpdateButton()->click();
        QCOMPARE(f.prompter->texts().last(), QStringLiteral("更新失败，请检查是否联网或稍后再试！"));
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.window->categoryTree()->currentIndex().data().toString(), QStringLiteral("所有电台"));
        QVERIFY(!f.session->catalogueUpdate().isRunning());
    }
};

// QTEST_MAIN is not used because the environment variables and the shared-context attribute must
// be set before QApplication is constructed, as Qt WebEngine requires.
int main(int argc, char **argv)
{
    // Web pages without a GPU, and as any user.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestNewsWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestNewsWindow.moc"

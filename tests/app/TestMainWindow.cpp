// The main window on the real widgets: layout, tree clicks filtering the grid,
// the grid's highlight and wheel rules, closing to the tray.

#include "app/AppSession.h"
#include "app/MainWindow.h"
#include "app/StationGrid.h"
#include "app/UserDataSeeder.h"
#include "platform/NetworkState.h"
#include "settings/Settings.h"
#include "support/WindowFixture.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

using namespace kes;

// Each test function starts from the state init builds: a prepared data folder, the seeded user
// data and an opened window; cleanup resets the fixture so no forced setting or injected callback
// reaches the next function.
class TestMainWindow : public QObject {
    Q_OBJECT

    WindowFixture m_app;

private Q_SLOTS:
    void init()
    {
        m_app.prepare();
        // Seeding runs before open(), so the window loads the seeded catalogue and tree at its
        // first show; the filter and count checks below read those rows.
        UserDataSeeder::seedMissing();
        QVERIFY(m_app.open());
    }
    void cleanup() { m_app.reset(); }

    void frameHasTheFixedClientSizeAndStartTexts()
    {
        QCOMPARE(m_app.window->centralWidget()->size(), QSize(720, 503));
        QCOMPARE(m_app.window->statusLabel()->text(), QString("正在启动..."));
        QCOMPARE(m_app.window->windowTitle(), QString("Kestrune"));
        // First show went to the start node "所有电台": every row shows.
        QCOMPARE(m_app.window->categoryTree()->currentIndex().data().toString(), QString("所有电台"));
        // count() equal to rowCount() means the start node leaves no row filtered out.
        QCOMPARE(m_app.session->stations().count(), m_app.session->stations().rowCount());
        StationGrid *grid = m_app.window->stationGrid();
        QCOMPARE(grid->model()->columnCount(), 4);
        QCOMPARE(grid->columnWidth(0), 263);
        QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(m_app.prompter->messages.isEmpty());
    }

    void nodeClicksFilterTheGrid_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        // The filter text is compared verbatim, including the two spaces after "=" and the missing
        // space before "and".
        QTest::addRow("genre") << "流派"
                               << "新闻"
                               << "电台类别 =  '新闻'" << int(Field::Category) << "新闻";
        QTest::addRow("language") << "语种"
                                  << "英语"
                                  << "语言类型 =  '英语'" << int(Field::Language) << "英语";
        // This "英语" node sits under "外语学习" and filters the category, unlike the "英语" under "语种",
        // which filters the language.
        QTest::addRow("learning english is a category") << "外语学习"
                                                        << "英语"
                                                        << "电台类别 =  '英语'" << int(Field::Category) << "英语";
        // Domestic and TV nodes put a video-type condition in front of the field test: "<>'电视台'"
        // keeps TV stations out, "='电视台'" keeps only them.
        QTest::addRow("domestic region") << "国内电台"
                                         << "河南"
                                         << "视频类型<>'电视台'and 自定义2 =  '河南'" << int(Field::Custom2) << "河南";
        QTest::addRow("tv country") << "亚洲"
                                    << "日本"
                                    << "视频类型='电视台'and 电台国家 =  '日本'" << int(Field::Country) << "日本";
    }
    void nodeClicksFilterTheGrid()
    {
        QFETCH(QString, parent);
        QFETCH(QString, text);
        QFETCH(QString, filter);
        QFETCH(int, field);
        QFETCH(QString, value);
        // The node is found by its parent's text and its own; an invalid index fails here, before
        // any click.
        const QModelIndex index = m_app.node(parent, text);
        QVERIFY(index.isValid());
        m_app.clickNode(index);
        QCOMPARE(m_app.session->stations().filter(), filter);
        QVERIFY(m_app.session->stations().isFiltered());
        // The grid shows exactly the filtered rows, and each one holds the expected value in the
        // field the filter names.
        QCOMPARE(m_app.window->stationGrid()->model()->rowCount(), m_app.session->stations().count());
        for (int row = 0; row < m_app.session->stations().count(); ++row)
            QCOMPARE(m_app.session->stations().viewRow(row).text(Field(field)), value);
    }

    void highlightIsTheTopRowAfterANodeChangeAndStaysWhenScrolling()
    {
        m_app.clickNode(m_app.node("流派", "新闻"));
        StationGrid *grid = m_app.window->stationGrid();
        // selectedRow and recNo count from 1: the top row is 1, and clicking model row 3 below
        // gives 4. QTRY lets the event loop apply the highlight first.
        QTRY_COMPARE(grid->selectedRow(), 1);
        // An angle delta of (0, -120) is one notch downwards, which must scroll exactly one line
        // and leave the highlight where it was.
        QWheelEvent wheel(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
        QCOMPARE(grid->verticalScrollBar()->value(), 1); // one notch, one line
        QCOMPARE(grid->selectedRow(), 1);
        // A left click moves it to the clicked row.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(3, 1)).center());
        QCOMPARE(grid->selectedRow(), 4);
        QCOMPARE(m_app.session->stations().recNo(), 4);
    }

    // The show sequence (settings loaded, focus on the tree, the blind box's
    // genre as its hint) runs at the first show and when the tray brings the
    // window back. Un-minimising and the compact layout keep the focus and the
    // unsaved settings; in the compact layout the window keys reach the grid.
    void showSequenceRunsAtTheFirstShowAndFromTheTray()
    {
        MainWindow &window = *m_app.window;
        Settings &settings = m_app.session->settings();
        // With a notification area reported, close() hides the window to the tray instead of
        // exiting, which the tray half of this test needs.
        window.notificationAreaAvailable = [] { return true; };
        QCOMPARE(window.focusWidget(), window.categoryTree());
        QCOMPARE(window.blindBoxButton()->toolTip(), QString("新闻 (国内)"));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(window.blindBoxButton(), &enter);
        QCOMPARE(window.blindBoxButton()->toolTip(), QString("新闻 (国内)"));
        // Changing the genre updates the hint at once, without a show or an Enter event.
        settings.setValue(SettingKey::BlindBoxGenre, 0);
        QCOMPARE(window.blindBoxButton()->toolTip(), QString("交通台"));

        // Offline, the toggle answers with its message instead of playing.
        NetworkState::force(NetworkState::Forced::Offline);
        const auto said = [this](const QString &text) { return m_app.prompter->texts().count(text); };
        const QString toggled = QStringLiteral("播放错误，请检查系统是否已联网！");
        // Saving here keeps the genre change, so only HideSongTitle is unsaved and only it is lost
        // when the tray show reloads the settings.
        QVERIFY(settings.save());
        settings.setValue(SettingKey::HideSongTitle, true); // not saved
        window.compactButton()->click();
        QCOMPARE(window.focusWidget(), window.stationGrid());
        // Space tries to toggle playback (first offline message); key 3 asks for a preset that was
        // never stored, giving the preset message.
        QTest::keyClick(window.focusWidget(), Qt::Key_Space);
        QTest::keyClick(window.focusWidget(), Qt::Key_3);
        // The window system maps the window again (un-minimised).
        QShowEvent shown;
        QApplication::sendEvent(&window, &shown);
        QTest::keyClick(window.focusWidget(), Qt::Key_Space);
        window.compactButton()->click();
        // Two toggles went through while the window was compact: Space before and after the show
        // event.
        QCOMPARE(said(toggled), 2);
        QCOMPARE(said(QStringLiteral("请先设置预置电台！")), 1);
        QCOMPARE(window.focusWidget(), window.stationGrid());
        QVERIFY(settings.boolValue(SettingKey::HideSongTitle));

        window.close();
        QVERIFY(!window.isVisible());
        // The tray show reruns the sequence: settings reloaded from the file drop HideSongTitle,
        // the saved genre keeps "交通台", focus returns to the tree.
        window.trayPressed(Qt::LeftButton);
        QVERIFY(window.isVisible());
        QVERIFY(!settings.boolValue(SettingKey::HideSongTitle));
        QCOMPARE(window.blindBoxButton()->toolTip(), QString("交通台"));
        QCOMPARE(window.focusWidget(), window.categoryTree());
        // Back from the tray in the compact layout: the tree is out of sight.
        window.compactButton()->click();
        window.close();
        window.trayPressed(Qt::LeftButton);
        // With the tree out of sight the sequence puts focus on the grid, so Space reaches the
        // toggle, the third offline message.
        QCOMPARE(window.focusWidget(), window.stationGrid());
        QTest::keyClick(window.focusWidget(), Qt::Key_Space);
        QCOMPARE(said(toggled), 3);
        NetworkState::force(NetworkState::Forced::No);
    }

    // With a notification area the close button hides the window to the tray;
    // without one it is the exit command, with its question while playing.
    void closeHidesToTheTrayOrExits_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("ends");
        // With a tray nothing is asked, so the queued answer stays unused; "ends" means close()
        // returns true and quitRequested fires once.
        QTest::addRow("tray") << true << true << int(Prompter::Answer::Ok) << false << false;
        QTest::addRow("no tray, idle") << false << false << int(Prompter::Answer::Ok) << false << true;
        QTest::addRow("no tray, playing, ok") << false << true << int(Prompter::Answer::Ok) << true << true;
        QTest::addRow("no tray, playing, cancel") << false << true << int(Prompter::Answer::Cancel) << true << false;
    }
    void closeHidesToTheTrayOrExits()
    {
        QFETCH(bool, tray);
        QFETCH(bool, playing);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, ends);
        MainWindow &window = *m_app.window;
        window.notificationAreaAvailable = [tray] { return tray; };
        // isPlaying decides whether the exit question is asked; stopPlayback becomes a no-op so
        // the exit path has no real player to stop.
        m_app.session->isPlaying = [playing] { return playing; };
        m_app.session->stopPlayback = [] {};
        // The queued answer is taken only if the question is asked; Cancel keeps the window open
        // and visible.
        m_app.prompter->answers.enqueue(Prompter::Answer(answer));
        QSignalSpy quit(m_app.session.get(), &AppSession::quitRequested);

        // For "no tray, playing, cancel": asked, close() false, no quit signal, window still
        // visible.
        QCOMPARE(window.close(), ends);
        QCOMPARE(m_app.prompter->texts().contains("当前正在播放,是否强制退出？"), asked);
        QCOMPARE(quit.size(), ends ? 1 : 0);
        QCOMPARE(window.isVisible(), !tray && !ends);
        if (tray)
            QVERIFY(window.trayIcon()->isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"

// TV stations in the real main window against the local HTTP server: an HLS
// stream of colour bars with a 440 Hz tone plays in the TV page and in TV
// windows (its colours on the video widget, its tone on the null sink); the
// TV page's commands, the tray while TV windows show, the TV mode button,
// the recommended list and leaving TV mode.

#include "app/GridMenu.h"
#include "app/TrayMenu.h"
#include "app/TvPage.h"
#include "app/TvPlayerView.h"
#include "app/TvVideoWidget.h"
#include "app/TvWindow.h"
#include "platform/Clock.h"
#include "platform/NetworkState.h"
#include "playback/PlaybackCommands.h"
#include "scheduler/PlanRules.h"
#include "scheduler/Scheduler.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "support/RecordingPrompter.h"
#include "support/SinkMonitor.h"
#include "support/TestPeers.h"
#include "support/WindowFixture.h"
#include "tv/TvPlayer.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace kes;

namespace {

Station tvStation(const QString &name, const QString &address)
{
    Station s = WindowFixture::audioStation(name, address);
    s.setText(Field::StationKind, Vocab::kTvStation);
    s.setText(Field::VideoKind, Vocab::kTvStation);
    return s;
}

// Which of the bars' six saturated colours the picture shows, and how much
// of it is not black.
struct Picture {
    int coloursSeen = 0;
    double litShare = 0;
};

Picture look(const QImage &image)
{
    static const QList<QColor> bars = {QColor(191, 191, 0), QColor(0, 191, 191), QColor(0, 191, 0),
                                       QColor(191, 0, 191), QColor(191, 0, 0),   QColor(0, 0, 191)};
    QList<bool> seen(bars.size(), false);
    qint64 lit = 0, all = 0;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            const QColor c = image.pixelColor(x, y);
            ++all;
            if (c.red() + c.green() + c.blue() > 90)
                ++lit;
            for (int i = 0; i < bars.size(); ++i) {
                const QColor &bar = bars.at(i);
                if (qAbs(c.red() - bar.red()) < 45 && qAbs(c.green() - bar.green()) < 45
                    && qAbs(c.blue() - bar.blue()) < 45)
                    seen[i] = true;
            }
        }
    }
    return {int(seen.count(true)), all ? double(lit) / double(all) : 0};
}

// The colour the screen shows at a point of a widget, whatever native window
// is on top there.
QColor onScreen(QWidget *widget, QPoint point)
{
    const QPoint global = widget->mapToGlobal(point);
    return widget->screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
}

} // namespace

class TestTvPlayback : public QObject {
    Q_OBJECT

    WindowFixture m_app;
    std::unique_ptr<RecordingNotifier> m_notes;
    QString m_bars;
    int m_restarts = 0;

    MainWindow &window() { return *m_app.window; }
    TvController &tv() { return window().tv(); }
    StationTable &stations() { return m_app.session->stations(); }
    Settings &settings() { return m_app.session->settings(); }

    void select(const QString &name)
    {
        QVERIFY(stations().locate(name));
        m_app.session->playback().selectionChanged();
    }

    // The view shows the bars: the first frame is drawn and the grab has them.
    static void verifyBars(TvPlayerView *view)
    {
        QVERIFY(QTest::qWaitFor([view] { return view->video() && view->video()->framesDrawn() > 2; }, 30000));
        QCOMPARE(view->player().state(), TvPlayer::State::Playing);
        QVERIFY(!view->statusText()->isVisible());
        const Picture picture = look(view->video()->grabFramebuffer());
        QVERIFY2(picture.coloursSeen == 6, qPrintable(QString::number(picture.coloursSeen)));
        QVERIFY(picture.litShare > 0.4);
    }

    // The tone reaches the sink: 440 Hz is 88 zero crossings per 100 ms.
    static void verifyTone(SinkMonitor &sink)
    {
        QTest::qWait(1500);
        const qint64 end = sink.samples();
        const SinkMonitor::Level level = sink.level(end - SinkMonitor::Rate / 2, end);
        QVERIFY2(level.peak > 0.05, qPrintable(QString::number(level.peak)));
        QVERIFY2(qAbs(level.crossingsPer100ms - 88) <= 6, qPrintable(QString::number(level.crossingsPer100ms)));
    }

private Q_SLOTS:
    void initTestCase() { m_bars = TestPeers::httpBase() + "/tv/bars.m3u8"; }

    void init()
    {
        m_app.prepare(true);
        const QString icecast = QStringLiteral("http://127.0.0.1:%1").arg(TestPeers::value("ICECAST_PORT"));
        // Spaces around the address are not part of it.
        QVERIFY(m_app.writeStations({tvStation("彩条电视", "  " + m_bars + " "), tvStation("第二电视", m_bars),
                                     tvStation("坏电视", TestPeers::httpBase() + "/tv/missing.m3u8"),
                                     WindowFixture::audioStation("测试电台", icecast + "/tone.mp3")}));
        Settings initial;
        initial.setValue(SettingKey::GreetingSound, false);
        QVERIFY(initial.save());
        NetworkState::force(NetworkState::Forced::Online);
        m_notes = std::make_unique<RecordingNotifier>();
        QVERIFY(m_app.open());
        m_restarts = 0;
        tv().restart = [this] { ++m_restarts; };
    }

    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<TvWindow *>(widget))
                widget->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_notes.reset();
        m_app.reset();
        NetworkState::force(NetworkState::Forced::No);
    }

    // In TV mode the station plays in the TV page; a radio station then
    // silences it, and the TV page silences the radio.
    void tvPagePlaysPictureAndSound()
    {
        SinkMonitor sink(m_app.dir.filePath("monitor.raw"));
        QVERIFY(sink.waitUntilRecording());
        settings().setValue(SettingKey::TvModeEnabled, true);
        select("彩条电视");
        m_app.session->commands().playSelected();
        QCOMPARE(window().mainPages()->currentIndex(), 4);
        QVERIFY(tv().tvPageFlag());
        TvPage *page = window().tvPage();
        QCOMPARE(tv().pagePlayer().address(), m_bars);
        QCOMPARE(window().windowTitle(), QString("彩条电视"));
        QVERIFY(!window().trayMenu()->presetsMenu()->menuAction()->isVisible());
        QVERIFY(!window().trayMenu()->recordItem()->isEnabled());
        verifyBars(page->playerView());
        verifyTone(sink);

        // Pause and volume belong to the player.
        page->playerView()->pauseButton()->click();
        QVERIFY(QTest::qWaitFor([this] { return tv().pagePlayer().state() == TvPlayer::State::Paused; }, 5000));
        QVERIFY(page->playerView()->statusText()->isVisible());
        page->playerView()->pauseButton()->click();
        QVERIFY(QTest::qWaitFor([this] { return tv().pagePlayer().state() == TvPlayer::State::Playing; }, 5000));
        page->playerView()->volumeSlider()->setValue(0);
        QTest::qWait(1200);
        qint64 end = sink.samples();
        QVERIFY(sink.level(end - SinkMonitor::Rate / 2, end).peak < 0.01);
        page->playerView()->volumeSlider()->setValue(100);

        // Full screen and back.
        TvPlayerView *view = page->playerView();
        QTest::mouseDClick(view->video(), Qt::LeftButton);
        QVERIFY(view->isFullScreenView());
        QVERIFY(view->isWindow());
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!view->isFullScreenView());
        QVERIFY(!view->isWindow());
        QVERIFY(QTest::qWaitFor(
            [view] {
                const int before = view->video()->framesDrawn();
                QTest::qWait(300);
                return view->video()->framesDrawn() > before;
            },
            10000));

        m_app.session->commands().playByName("测试电台");
        QVERIFY(QTest::qWaitFor([this] { return m_app.session->player().isPlaying(); }, 15000));
        QVERIFY(!tv().pagePlayer().isActive());
        settings().setValue(SettingKey::TvModeEnabled, true);
        select("彩条电视");
        m_app.session->commands().playSelected();
        QVERIFY(!m_app.session->player().isPlaying());
        QVERIFY(tv().pagePlayer().isActive());
        // Leaving the TV page stops its player.
        window().mainPages()->setCurrentIndex(0);
        QVERIFY(!tv().pagePlayer().isActive());
        QVERIFY(window().trayMenu()->recordItem()->isEnabled());
    }

    // Outside TV mode every TV start opens a window of its own; the tray
    // hides its playback entries until a window closes.
    void tvWindowsPlayAndRestoreTheTray()
    {
        SinkMonitor sink(m_app.dir.filePath("monitor.raw"));
        QVERIFY(sink.waitUntilRecording());
        TrayMenu *tray = window().trayMenu();
        select("彩条电视");
        m_app.session->commands().playSelected();
        QPointer<TvWindow> first = window().tvWindow();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->windowTitle(), QString("Kestrune TV - 彩条电视"));
        QCOMPARE(first->minimumSize(), QSize(552, 300));
        QCOMPARE(first->fields().stationName, QString("彩条电视"));
        QCOMPARE(first->fields().avKind, QString("电视台"));
        QVERIFY(!tray->presetsMenu()->menuAction()->isVisible());
        QVERIFY(!tray->playbackMenu()->menuAction()->isVisible());
        QCOMPARE(window().mainPages()->currentIndex(), 0);
        verifyBars(first->playerView());
        verifyTone(sink);
        QCOMPARE(first->playerView()->video()->drawing(), TvVideoWidget::Drawing::Native);
        // The text and the bar show over the native video, not under it.
        {
            TvPlayerView *view = first->playerView();
            const QWidget *bar = view->controlBar();
            QTRY_COMPARE(onScreen(view, QPoint(bar->width() * 7 / 10, bar->geometry().center().y())),
                         QColor(32, 32, 32));
            view->pauseButton()->click();
            QTRY_VERIFY(view->statusText()->isVisible());
            const QRect box = view->statusText()->geometry();
            QTRY_COMPARE(onScreen(view, QPoint(box.left() + 2, box.center().y())), QColor(24, 24, 24));
            view->pauseButton()->click();
            QTRY_COMPARE(first->player().state(), TvPlayer::State::Playing);
        }

        // The size setting acts on the open window.
        settings().setValue(SettingKey::TvWindowSize, 2);
        settings().setValue(SettingKey::TvWindowWidth, "700");
        settings().setValue(SettingKey::TvWindowHeight, "400");
        window().applyTvWindowSize();
        QCOMPARE(first->size(), QSize(700, 400));

        select("第二电视");
        m_app.session->commands().togglePlay();
        QPointer<TvWindow> second = window().tvWindow();
        QVERIFY(second && second != first);
        QCOMPARE(second->windowTitle(), QString("Kestrune TV - 第二电视"));
        QVERIFY(!first->player().isActive()); // one station plays at a time
        verifyBars(second->playerView());

        first->close();
        QVERIFY(tray->presetsMenu()->menuAction()->isVisible());
        QVERIFY(QTest::qWaitFor([&first] { return first.isNull(); }, 5000));
        QCOMPARE(window().tvWindow(), second.data());
        second->close();
        QVERIFY(tray->playbackMenu()->menuAction()->isVisible());
        QVERIFY(QTest::qWaitFor([this] { return !tv().isPlaying(); }, 5000));
    }

    // A stream that cannot open says so on the widget, never a blank box.
    // A stream started where no picture can be drawn yet plays its sound
    // alone once the wait for a renderer is over; a view shown later brings
    // the picture in.
    void soundFirstThenThePicture()
    {
        SinkMonitor sink(m_app.dir.filePath("monitor.raw"));
        QVERIFY(sink.waitUntilRecording());
        TvPlayer player;
        player.play(m_bars);
        QVERIFY(QTest::qWaitFor([&player] { return player.state() == TvPlayer::State::Playing; }, 15000));
        verifyTone(sink);
        TvPlayerView view(player, TvVideoWidget::Drawing::Native);
        view.resize(TvWindow::normalSize());
        view.show();
        verifyBars(&view);
        verifyTone(sink);
    }

    void failureShowsOnTheWidget()
    {
        select("坏电视");
        m_app.session->commands().playSelected();
        TvWindow *window = this->window().tvWindow();
        QVERIFY(window);
        QLabel *status = window->playerView()->statusText();
        QVERIFY(QTest::qWaitFor([window] { return window->player().state() == TvPlayer::State::Failed; }, 20000));
        QVERIFY(status->isVisible());
        QVERIFY2(status->text().startsWith("播放错误："), qPrintable(status->text()));
        QCOMPARE(status->textFormat(), Qt::PlainText);
    }

    void offlineWarnsAndPlaysNothing()
    {
        NetworkState::force(NetworkState::Forced::Offline);
        tv().start(); // as the toggles open it, without play selected's own check
        QVERIFY(window().tvWindow());
        QVERIFY(m_app.prompter->texts().contains("播放错误，请查看系统是否已联网。"));
        QVERIFY(!window().tvWindow()->player().isActive());
    }

    // The TV page's commands over the grid's rows and the recommended list.
    void tvPageCommands()
    {
        QFile list(m_app.dataPath("list.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("第二电视\r\nB\r\nA\r\nb\r\n");
        list.close();
        settings().setValue(SettingKey::TvModeEnabled, true);
        select("彩条电视");
        m_app.session->commands().playSelected();
        TvPage *page = window().tvPage();
        QStringList items;
        for (int i = 0; i < page->recommended()->count(); ++i)
            items.append(page->recommended()->itemText(i));
        QCOMPARE(items, (QStringList{"A", "B", "第二电视"}));

        // PlayTV: all stations, the named one; an unknown name keeps the row.
        QVERIFY(stations().setFilter("电台名称='彩条电视'"));
        page->recommended()->textActivated("第二电视");
        QCOMPARE(stations().count(), stations().rowCount());
        QCOMPARE(stations().text(Field::Name), QString("第二电视"));
        QCOMPARE(window().windowTitle(), QString("第二电视"));
        page->recommended()->textActivated("A");
        QCOMPARE(stations().text(Field::Name), QString("第二电视"));
        QCOMPARE(window().mainPages()->currentIndex(), 4);

        // On the first row previous says so and the player keeps its station.
        stations().first();
        page->previousButton()->click();
        QCOMPARE(m_app.prompter->texts().constLast(), QString("已经是第一个电视台！"));
        QCOMPARE(tv().pagePlayer().address(), m_bars);

        page->randomButton()->click();
        QCOMPARE(stations().filter(), QString("视频类型='电视台'"));
        QCOMPARE(stations().text(Field::VideoKind), QString("电视台"));
        QCOMPARE(tv().pagePlayer().address(), stations().text(Field::Address).trimmed());

        page->clearListButton()->click();
        QVERIFY(!QFile::exists(m_app.dataPath("list.txt")));
        QCOMPARE(m_app.prompter->texts().constLast(), QString("推荐列表已清空！"));
        QCOMPARE(page->recommended()->count(), 3); // until the next start

        // Leaving TV mode saves the setting and starts the program anew.
        page->leaveButton()->click();
        QCOMPARE(m_restarts, 1);
        QVERIFY(!tv().tvPageFlag());
        Settings reread;
        reread.load();
        QVERIFY(!reread.boolValue(SettingKey::TvModeEnabled));
    }

    void tvModeButtonAndGridMenuItem()
    {
        QToolButton *button = window().tvModeButton();
        QCOMPARE(button->toolTip(), QString("非电视台模式"));
        button->click();
        QVERIFY(settings().boolValue(SettingKey::TvModeEnabled));
        QCOMPARE(button->toolTip(), QString("电视台模式"));
        QCOMPARE(button->property("mark").toInt(), 1);
        Settings reread;
        reread.load();
        QVERIFY(reread.boolValue(SettingKey::TvModeEnabled));
        button->click();
        QCOMPARE(button->toolTip(), QString("非电视台模式"));

        QAction *add = window().addToTvListItem();
        select("测试电台");
        window().gridMenu()->aboutToShow();
        QVERIFY(!add->isEnabled());
        select("第二电视");
        window().gridMenu()->aboutToShow();
        QVERIFY(add->isEnabled());
        add->trigger();
        QFile list(m_app.dataPath("list.txt"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        QCOMPARE(list.readAll(), QStringLiteral("第二电视\r\n").toUtf8());
        QCOMPARE(m_notes->notes.constLast().text, QString("<第二电视> 已成功添加到推荐列表中。"));
        QCOMPARE(m_notes->notes.constLast().title, QString("Kestrune"));
    }

    // A TV window rests the status timer while it lives and titles the status
    // line with its station. The one made at start stays hidden and idle,
    // whatever the size setting says.
    void tvWindowsRestTheStatusTimer()
    {
        PlaybackController &playback = m_app.session->playback();
        QPointer<TvWindow> hidden = window().tvWindow();
        QVERIFY(hidden);
        settings().setValue(SettingKey::TvWindowSize, 1);
        QVERIFY(settings().save()); // a TV window reads the settings file as it shows
        window().applyTvWindowSize();
        QVERIFY(!hidden->isVisible());
        QVERIFY(!hidden->player().isActive());

        select("彩条电视");
        m_app.session->commands().playSelected();
        QPointer<TvWindow> shown = window().tvWindow();
        QVERIFY(shown && shown != hidden);
        QVERIFY(shown->isMaximized());
        QVERIFY(!playback.isStatusTimerActive());
        QCOMPARE(playback.userTitle(), QString("彩条电视"));
        shown->close();
        QVERIFY(playback.isStatusTimerActive());
    }

    // Before any TV window opens, a TV plan's end closes the one made at
    // start, and its closing brings the tray's entries back as any TV
    // window's does (here after the TV page hid them).
    void planEndClosesTheHiddenTvWindow()
    {
        QPointer<TvWindow> hidden = window().tvWindow();
        QVERIFY(hidden);
        settings().setValue(SettingKey::TvModeEnabled, true);
        select("彩条电视");
        m_app.session->commands().playSelected();
        QVERIFY(!window().trayMenu()->presetsMenu()->menuAction()->isVisible());
        Q_EMIT m_app.session->scheduler().runner().tvWindowCloseRequested();
        QVERIFY(QTest::qWaitFor([&hidden] { return hidden.isNull(); }, 5000));
        QVERIFY(window().trayMenu()->presetsMenu()->menuAction()->isVisible());
        QVERIFY(m_app.session->playback().isStatusTimerActive());
    }

    // A TV plan brings its station up in a TV window and its end closes it.
    void tvPlanOpensAWindowThatItsEndCloses()
    {
        const QDate day(2024, 3, 13);
        ManualClock clock(QDateTime(day, QTime(7, 59, 50)));
        Clock::install(&clock);
        const auto uninstall = qScopeGuard([] { Clock::install(nullptr); });
        m_app.close();
        Station row = tvStation("彩条电视", m_bars);
        row.setText(Field::PlanKind, PlanVocab::TimedPlay);
        row.setDateTime(Field::StartTime, CdsDateTime::fromDateTime(QDateTime(day, QTime(8, 0))));
        row.setDateTime(Field::EndTime, CdsDateTime::fromDateTime(QDateTime(day, QTime(8, 0, 10))));
        row.setInterval(10);
        QVERIFY(m_app.writeStations({WindowFixture::audioStation("测试电台", m_bars), row}));
        QVERIFY(m_app.open());
        PlanRunner &runner = m_app.session->scheduler().runner();
        runner.start();
        clock.set(QDateTime(day, QTime(8, 0, 0, 300)));
        runner.tick();
        QVERIFY(runner.isTvPlanRunning());
        QPointer<TvWindow> opened = window().tvWindow();
        QVERIFY(opened);
        QCOMPARE(opened->fields().stationName, QString("彩条电视"));
        QVERIFY(runner.isCompletionArmed()); // re-armed once the window plays
        clock.set(QDateTime(day, QTime(8, 0, 11)));
        runner.completionTick();
        QVERIFY(!runner.isTvPlanRunning());
        QVERIFY(QTest::qWaitFor([&opened] { return opened.isNull(); }, 5000));
    }

    // Listen-to-TV: a TV row with an HLS web address plays as radio until
    // the mode is turned off, which restores the table.
    void listenToTvPlaysTheSoundAsRadio()
    {
        Station hls = tvStation("听电视", TestPeers::httpBase() + "/nothing.html");
        hls.setText(Field::ListenAddress, m_bars);
        stations().setRows({hls});
        QVERIFY(stations().commitAndReload());
        window().listenToTvButton()->click();
        QVERIFY(tv().isListeningToTv());
        select("听电视");
        m_app.session->commands().playSelected();
        QVERIFY(QTest::qWaitFor([this] { return m_app.session->player().isPlaying(); }, 20000));
        QVERIFY(!window().tvWindow()->isVisible()); // the one made at start, never shown
        QCOMPARE(stations().text(Field::StationKind), QString("普通电台"));
        window().listenToTvButton()->click();
        QVERIFY(!tv().isListeningToTv());
        QVERIFY(stations().locate("听电视"));
        QCOMPARE(stations().text(Field::StationKind), QString("电视台"));
        QCOMPARE(stations().text(Field::Address), TestPeers::httpBase() + "/nothing.html");
    }
};

QTEST_MAIN(TestTvPlayback)
#include "TestTvPlayback.moc"

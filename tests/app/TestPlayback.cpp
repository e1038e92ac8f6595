// Playing from the main window against the local radio stations: the status
// hints in order, the station name, the song title (UTF-8 and GBK), the tray
// hint, the listened-today mark, what volume, mute and speed do to the sound
// at the sink, presets across a restart, recording, diagnose, the error box of
// a dead station and the offline message.

#include "app/AppSession.h"
#include "app/GridMenu.h"
#include "app/MainWindow.h"
#include "app/StationGrid.h"
#include "app/TopStrip.h"
#include "platform/NetworkState.h"
#include "platform/Paths.h"
#include "playback/PresetSlots.h"
#include "playback/Recorder.h"
#include "settings/Settings.h"
#include "support/SinkMonitor.h"
#include "support/TestPeers.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>

using namespace kes;

class TestPlayback : public QObject {
    Q_OBJECT

    WindowFixture m_app;

    // A label shows its text as a plain-text label of the same font would.
    static bool showsLiterally(const QLabel *label)
    {
        QLabel plain;
        plain.setFont(label->font());
        plain.setTextFormat(Qt::PlainText);
        plain.setText(label->text());
        return plain.sizeHint() == label->sizeHint();
    }
    // What a tooltip shows: Qt reads a text that looks like HTML as rich text.
    static QString shownToolTip(const QString &tip)
    {
        if (!Qt::mightBeRichText(tip))
            return tip;
        QTextDocument document;
        document.setHtml(tip);
        return document.toPlainText();
    }

    void playRow(int row)
    {
        m_app.doubleClickRow(row);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.session->player().isPlaying(), 10000);
    }

private Q_SLOTS:
    void init()
    {
        m_app.prepare(true);
        QVERIFY(m_app.writeStations(
            {WindowFixture::audioStation(
                 "测试电台", QStringLiteral("http://127.0.0.1:%1/tone.mp3").arg(TestPeers::value("ICECAST_PORT"))),
             WindowFixture::audioStation("坏电台", TestPeers::httpBase() + "/missing.mp3"),
             WindowFixture::audioStation(
                 "国标台", QStringLiteral("http://127.0.0.1:%1/gbk.mp3").arg(TestPeers::value("ICY_PORT")))}));
        {
            // No greeting sound (it would mix into what the sink hears); the
            // mute and record hotkeys Ctrl+M and F7.
            Settings settings;
            settings.setValue(SettingKey::GreetingSound, false);
            settings.setValue(SettingKey::MuteHotkey, 0x4000 | 'M');
            settings.setValue(SettingKey::RecordHotkey, 0x76);
            QVERIFY(settings.save());
        }
        QVERIFY(m_app.open());
    }
    void cleanup()
    {
        m_app.reset();
        NetworkState::force(NetworkState::Forced::No);
    }

    void doubleClickPlaysWithHintsNameTitleAndMark()
    {
        PlaybackController &playback = m_app.session->playback();
        QSignalSpy hints(&playback, &PlaybackController::statusHintChanged);
        QVERIFY(WindowFixture::setIcecastTitle("第一首歌 - Artist"));
        m_app.doubleClickRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.session->player().isPlaying(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!hints.isEmpty() && hints.last().first().toString() == "测试电台", 15000);
        QCOMPARE(hints.first().first().toString(), QString("正在连接..."));
        bool sawBuffering = false;
        for (const auto &hint : hints)
            sawBuffering |= hint.first().toString().startsWith("电台播放速率... ");
        QVERIFY(sawBuffering);

        TopStrip *top = m_app.window->topStrip();
        QTRY_COMPARE_WITH_TIMEOUT(top->titleLine->text(), QString("第一首歌 - Artist"), 15000);
        QCOMPARE(m_app.window->windowTitle(), QString("测试电台"));
        QCOMPARE(top->statusPanel->currentIndex(), 1);
        QCOMPARE(top->playButton->toolTip(), QString("停止,热键：空格\r静音键：Ctrl+M"));

        // A new title arrives through the station's metadata.
        QVERIFY(WindowFixture::setIcecastTitle("第二首歌"));
        QTRY_COMPARE_WITH_TIMEOUT(top->titleLine->text(), QString("第二首歌"), 15000);

        // The status refresh shows the state, the station and the elapsed time.
        QTest::qWait(1500);
        playback.statusTick();
        QCOMPARE(top->statusLine->text(), QString("正在播放:   测试电台"));
        QVERIFY(top->elapsedLabel->text() != "00:00:00");
        QCOMPARE(m_app.window->trayIcon()->toolTip(), QString("Kestrune\r测试电台\r静音键: Ctrl+M | 录音键: F7"));

        // Every play marks the row as listened today in the saved catalogue.
        StationTable saved;
        QVERIFY(saved.load(Paths::userFile("rd.cds")));
        QVERIFY(saved.locate("测试电台"));
        QCOMPARE(saved.text(Field::Custom1), QString("今日收听"));

        // The play button stops it.
        QTest::mouseClick(top->playButton, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!m_app.session->player().isPlaying());
        QCOMPARE(top->playButton->toolTip(), QString("播放,热键：空格\r静音键：Ctrl+M"));
    }

    // "◥" offers the category and the country of the station that started,
    // "◤" (hidden until then) two other stations of both.
    void suggestionMenusOfferMoreOfTheStationPlayed()
    {
        TopStrip *top = m_app.window->topStrip();
        QVERIFY(!top->suggestionsButton->isVisibleTo(m_app.window.get()));
        playRow(0);
        QVERIFY(top->suggestionsButton->isVisible());

        QTest::mouseClick(top->moreCategoriesButton, Qt::LeftButton);
        QMenu *more = m_app.window->moreCategoriesMenu();
        QTRY_VERIFY(more->isVisible());
        QCOMPARE(more->actions().at(0)->text(), QString("新闻"));
        QCOMPARE(more->actions().at(1)->text(), QString("中国"));
        more->actions().at(0)->trigger();
        more->hide();
        QCOMPARE(m_app.session->stations().filter(), QString("电台类别='新闻'"));
        QCOMPARE(m_app.session->stations().count(), 3);

        QTest::mouseClick(top->suggestionsButton, Qt::LeftButton);
        QMenu *interest = m_app.window->interestMenu();
        QTRY_VERIFY(interest->isVisible());
        const QString first = interest->actions().at(0)->text();
        const QString second = interest->actions().at(1)->text();
        interest->hide();
        QVERIFY(first != second);
        for (const QString &name : {first, second})
            QVERIFY2(QStringList({"测试电台", "坏电台", "国标台"}).contains(name), qPrintable(name));
    }

    // Names and titles that look like HTML show as they are: in the title
    // line, the status line and the tooltips (the tray's included).
    void namesAndTitlesShowAsPlainText()
    {
        StationTable &stations = m_app.session->stations();
        stations.setRecNo(1);
        stations.setText(Field::Name, "<i>怪台</i>");
        QVERIFY(stations.commit());
        QVERIFY(WindowFixture::setIcecastTitle("<b>粗</b><br>行"));
        playRow(0);
        TopStrip *top = m_app.window->topStrip();
        QTRY_COMPARE_WITH_TIMEOUT(top->titleLine->text(), QString("<b>粗</b><br>行"), 15000);
        QTest::qWait(1200);
        m_app.session->playback().statusTick();
        QCOMPARE(top->statusLine->text(), QString("正在播放:   <i>怪台</i>"));
        for (QLabel *label : {top->titleLine, top->statusLine})
            QVERIFY2(showsLiterally(label), qPrintable(label->objectName()));
        QCOMPARE(shownToolTip(top->titleLine->toolTip()), QString("<b>粗</b><br>行"));
        const QString tray = shownToolTip(m_app.window->trayIcon()->toolTip());
        QVERIFY2(tray.contains("<i>怪台</i>") && tray.contains("静音键: Ctrl+M | 录音键: F7"), qPrintable(tray));
        QCOMPARE(m_app.window->windowTitle(), QString("<i>怪台</i>"));
    }

    // While a station connects, the status line says so, not "已停止: " of the
    // stream played before (a station that never answers keeps it connecting).
    void connectingShowsInTheStatusLine()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        StationTable &stations = m_app.session->stations();
        stations.setRecNo(2);
        stations.setText(Field::Address, QStringLiteral("http://127.0.0.1:%1/silent.mp3").arg(silent.serverPort()));
        QVERIFY(stations.commit());
        playRow(0);
        TopStrip *top = m_app.window->topStrip();
        m_app.doubleClickRow(1);
        QTRY_COMPARE(top->statusLine->text(), QString("正在连接..."));
        m_app.session->playback().statusTick();
        QCOMPARE(top->statusLine->text(), QString("正在连接..."));
    }

    // A station that sends its name and titles in GBK bytes reads correctly.
    void gbkStationNameAndTitle()
    {
        PlaybackController &playback = m_app.session->playback();
        QSignalSpy hints(&playback, &PlaybackController::statusHintChanged);
        playRow(2);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.window->topStrip()->titleLine->text(), QString("测试歌曲 – 第一首"), 15000);
        QTRY_VERIFY(!hints.isEmpty() && hints.last().first().toString() == "中文电台");
    }

    // What the listener hears at the sink: the bar's level, silence while
    // muted, full level after unmuting, a higher pitch when faster.
    void volumeMuteAndSpeedChangeTheSound()
    {
        SinkMonitor sink(m_app.dir.filePath("monitor.raw"));
        QVERIFY(sink.waitUntilRecording());
        playRow(0);
        TopStrip *top = m_app.window->topStrip();
        QList<SinkMonitor::Level> levels;
        const auto phase = [&](const std::function<void()> &change) {
            if (change)
                change();
            QTest::qWait(1200);
            // Judged on its last half second, well after the output's latency.
            const qint64 end = sink.samples();
            levels.append(sink.level(end - SinkMonitor::Rate / 2, end));
        };
        QCOMPARE(top->volumeBar->value(), 35);
        phase({});                                    // 35/40
        phase([&] { top->volumeBar->setValue(20); }); // 20/40
        phase([&] { top->muteButton->click(); });     // muted
        QCOMPARE(top->muteButton->toolTip(), QString("取消静音"));
        phase([&] { top->muteButton->click(); }); // full volume
        QCOMPARE(top->muteButton->toolTip(), QString("静音"));
        phase([&] { top->fasterAction->trigger(); });      // 50715 Hz
        phase([&] { top->normalSpeedAction->trigger(); }); // 44100 Hz

        QCOMPARE(levels.size(), 6);
        const double start = levels[0].peak;
        QVERIFY2(start > 0.05, qPrintable(QString::number(start)));
        const auto near = [](double value, double expected) { return qAbs(value - expected) < 0.06; };
        QVERIFY2(near(levels[1].peak / start, 20.0 / 35.0), qPrintable(QString::number(levels[1].peak / start)));
        QVERIFY2(levels[2].peak < 0.002, qPrintable(QString::number(levels[2].peak)));
        QVERIFY2(near(levels[3].peak / start, 40.0 / 35.0), qPrintable(QString::number(levels[3].peak / start)));
        // The 1 kHz tone: 200 crossings per 100 ms, 230 at 50715/44100 of the rate.
        QVERIFY2(qAbs(levels[3].crossingsPer100ms - 200) <= 4,
                 qPrintable(QString::number(levels[3].crossingsPer100ms)));
        QVERIFY2(qAbs(levels[4].crossingsPer100ms - 230) <= 5,
                 qPrintable(QString::number(levels[4].crossingsPer100ms)));
        QVERIFY2(qAbs(levels[5].crossingsPer100ms - 200) <= 4,
                 qPrintable(QString::number(levels[5].crossingsPer100ms)));
    }

    // A preset stored in one run plays by its key in the next.
    void presetSurvivesARestart()
    {
        playRow(0);
        m_app.session->commands().storePreset(0);
        m_app.prompter->answers.enqueue(Prompter::Answer::Ok); // "当前正在播放,是否强制退出？"
        QVERIFY(m_app.session->exitCommand());
        QVERIFY(QFileInfo::exists(PresetSlots::defaultFile()));
        m_app.close();

        QVERIFY(m_app.open());
        QCOMPARE(m_app.session->commands().presetCaptions().first(), QString("测试电台"));
        QVERIFY(!m_app.session->player().isPlaying());
        m_app.prompter->messages.clear();
        m_app.window->stationGrid()->setFocus();
        QTest::keyClick(m_app.window->stationGrid(), Qt::Key_1);
        QVERIFY2(m_app.prompter->messages.isEmpty(), qPrintable(m_app.prompter->texts().join('|')));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.session->player().isPlaying(), 10000);
        QCOMPARE(m_app.window->windowTitle(), QString("测试电台"));
    }

    // Diagnose tells a station that played from one that did not.
    void diagnoseAfterAGoodAndABadStation()
    {
        QAction *diagnose = m_app.window->gridMenu()->diagnoseItem();
        playRow(0);
        diagnose->trigger();
        m_app.doubleClickRow(1);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.prompter->messages.size(), 2, 10000); // and the error box
        diagnose->trigger();
        QCOMPARE(m_app.prompter->messages.size(), 3);
        QCOMPARE(m_app.prompter->messages[0].text, QString("恭喜你,当前电台经测试可以播放哦。"));
        QCOMPARE(m_app.prompter->messages[2].text, QString("您添加的电台可能失效。"));
    }

    // In background mode the station is silent while it records.
    void backgroundRecordingMutesThenUnmutes()
    {
        m_app.session->settings().setValue(SettingKey::BackgroundRecording, true);
        playRow(0);
        TopStrip *top = m_app.window->topStrip();
        QTest::mouseClick(top->recordButton, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(m_app.session->commands().recorder().isRecording());
        QCOMPARE(m_app.session->player().snapshot().volume, 0.0f);
        QCOMPARE(top->muteButton->toolTip(), QString("取消静音"));
        QTest::qWait(500);
        QTest::mouseClick(top->recordButton, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!m_app.session->commands().recorder().isRecording());
        QCOMPARE(m_app.session->player().snapshot().volume, 1.0f);
        QCOMPARE(top->muteButton->toolTip(), QString("静音"));
    }

    // With the start option on, the last station plays at the first show and
    // names the window.
    void resumesTheLastStationAtStart()
    {
        m_app.close();
        {
            Settings settings;
            settings.load();
            settings.setValue(SettingKey::RunStartAction, true);
            settings.setValue(SettingKey::StartAction, 0);
            QVERIFY(settings.save());
        }
        QFile state(Paths::kesFile("ll.dat"));
        QVERIFY(state.open(QIODevice::WriteOnly));
        state.write("[ll]\r\nlastnumber=测试电台\r\n");
        state.close();

        QVERIFY(m_app.open());
        QTRY_VERIFY_WITH_TIMEOUT(m_app.session->player().isPlaying(), 10000);
        QCOMPARE(m_app.window->windowTitle(), QString("测试电台"));
        QCOMPARE(m_app.session->stations().text(Field::Name), QString("测试电台"));
        m_app.session->playback().statusTick();
        QVERIFY2(m_app.window->topStrip()->statusLine->text().endsWith("  测试电台"),
                 qPrintable(m_app.window->topStrip()->statusLine->text()));
    }

    void recordingWritesAnMp3NamedAfterTheStation()
    {
        m_app.doubleClickRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.session->player().isPlaying(), 10000);
        TopStrip *top = m_app.window->topStrip();
        const QDateTime before = QDateTime::currentDateTime();
        QTest::mouseClick(top->recordButton, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(m_app.session->commands().recorder().isRecording());
        QVERIFY(top->recordingPicture->isVisible());
        QTest::qWait(2500);
        QTest::mouseClick(top->recordButton, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!m_app.session->commands().recorder().isRecording());
        QVERIFY(!top->recordingPicture->isVisible());
        QVERIFY(m_app.prompter->messages.isEmpty());

        const QFileInfo file(m_app.session->commands().recorder().currentFile());
        QCOMPARE(file.path(), Recorder::defaultFolder());
        QVERIFY2(file.fileName().startsWith("测试电台 - "), qPrintable(file.fileName()));
        const QDateTime stamp = QDateTime::fromString(file.completeBaseName().mid(7), "yyyyMMddhhmmss");
        QVERIFY(stamp.isValid());
        QVERIFY(qAbs(stamp.secsTo(before)) <= 2);
        QCOMPARE(file.suffix(), QString("mp3"));
        QVERIFY(file.size() > 10000); // about two seconds of 128 kbit/s
    }

    void droppedMediaFilesBecomeStationsAndTheLastPlays()
    {
        QStringList paths;
        for (const QString &name : {QStringLiteral("第一段.mp3"), QStringLiteral("second tone.mp3")}) {
            const QString path = m_app.dir.filePath(name);
            QProcess ffmpeg;
            ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=500:duration=20", "-c:a",
                                    "libmp3lame", path});
            QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
            paths.append(path);
        }
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1])});
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_app.window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_app.window.get(), &drop);

        StationTable &stations = m_app.session->stations();
        QCOMPARE(stations.rowCount(), 5);
        QCOMPARE(stations.rows()[3].text(Field::Name), QString("第一段.mp3"));
        QCOMPARE(stations.rows()[4].text(Field::Address), paths[1]);
        QCOMPARE(stations.rows()[4].text(Field::Category), QString("用户自定义"));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.session->player().isPlaying(), 10000);
        QCOMPARE(m_app.window->windowTitle(), QString("second tone.mp3"));
        delete mime;
    }

    void deadStationShowsTheErrorBoxAndStops()
    {
        m_app.doubleClickRow(1);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.prompter->messages.size(), 1, 10000);
        const QString text = m_app.prompter->messages.first().text;
        QVERIFY2(text.startsWith("播放失败\r\n(错误代码: 2)\r\n------------------------------\r\n"), qPrintable(text));
        QVERIFY(text.endsWith("错误代码41：文件格式错误或当前电视台不支持收听"));
        QCOMPARE(m_app.window->topStrip()->playButton->toolTip(), QString("播放,热键：空格\r静音键：Ctrl+M"));
        QVERIFY(!m_app.session->player().isPlaying());
    }

    void offlineShowsTheMessageAndPlaysNothing()
    {
        NetworkState::force(NetworkState::Forced::Offline);
        m_app.doubleClickRow(0);
        QCOMPARE(m_app.prompter->texts(), QStringList{"播放错误，请检查系统是否已联网！"});
        QVERIFY(m_app.prompter->messages.first().topmost);
        QTest::qWait(300);
        QVERIFY(!m_app.session->player().isPlaying());
    }
};

QTEST_MAIN(TestPlayback)
#include "TestPlayback.moc"

// Playing from the main window against the local radio station: the status
// hints in order, the station name, the song title, the listened-today mark,
// the error box of a dead station and the offline message.

#include "support/RecordingPrompter.h"
#include "support/TestPeers.h"
#include "app/AppSession.h"
#include "app/MainWindow.h"
#include "app/StationGrid.h"
#include "app/TopStrip.h"
#include "platform/NetworkState.h"
#include "platform/Paths.h"
#include "playback/Recorder.h"

#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QMimeData>
#include <QUrl>

using namespace kes;

class TestPlayback : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<RecordingPrompter> m_prompter;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<MainWindow> m_window;

    static Station station(const QString &name, const QString &address)
    {
        Station s;
        s.setText(Field::Name, name);
        s.setText(Field::Country, "中国");
        s.setText(Field::Category, "新闻");
        s.setText(Field::Language, "华语");
        s.setText(Field::Address, address);
        s.setText(Field::StationKind, "普通电台");
        return s;
    }

    void doubleClickRow(int row)
    {
        StationGrid *grid = m_window->stationGrid();
        const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }

    void setTitle(const QString &title)
    {
        const QString url = QStringLiteral("http://127.0.0.1:%1/admin/metadata?mount=/tone.mp3&mode=updinfo&song=%2")
                                .arg(TestPeers::value("ICECAST_PORT"),
                                     QString::fromLatin1(QUrl::toPercentEncoding(title)));
        QProcess curl;
        curl.start("curl", {"-s", "-u", "admin:" + TestPeers::value("ICECAST_ADMIN_PASSWORD"), url});
        QVERIFY(curl.waitForFinished(10000));
    }

private Q_SLOTS:
    void init()
    {
        qputenv("KESTRUNE_DATA_DIR", (m_dir.path() + "/data").toLocal8Bit());
        qputenv("PULSE_SERVER", TestPeers::value("PULSE_SERVER").toLocal8Bit());
        QDir().mkpath(m_dir.path() + "/data/Kes");
        StationTable table;
        table.setRows({station("测试电台", QStringLiteral("http://127.0.0.1:%1/tone.mp3").arg(TestPeers::value("ICECAST_PORT"))),
                       station("坏电台", TestPeers::httpBase() + "/missing.mp3")});
        QVERIFY(table.saveAs(m_dir.path() + "/data/rd.cds"));

        m_prompter = std::make_unique<RecordingPrompter>();
        m_session = std::make_unique<AppSession>();
        m_session->create();
        m_window = std::make_unique<MainWindow>(*m_session);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        m_session->player().stopStream(true);
        m_window.reset();
        m_session.reset();
        m_prompter.reset();
        NetworkState::force(NetworkState::Forced::No);
        QDir(m_dir.path() + "/data").removeRecursively();
    }

    void doubleClickPlaysWithHintsNameTitleAndMark()
    {
        PlaybackController &playback = m_session->playback();
        QSignalSpy hints(&playback, &PlaybackController::statusHintChanged);
        setTitle("第一首歌 - Artist");
        doubleClickRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->player().isPlaying(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!hints.isEmpty() && hints.last().first().toString() == "测试电台", 15000);
        QCOMPARE(hints.first().first().toString(), QString("正在连接..."));
        bool sawBuffering = false;
        for (const auto &hint : hints)
            sawBuffering |= hint.first().toString().startsWith("电台播放速率... ");
        QVERIFY(sawBuffering);

        TopStrip *top = m_window->topStrip();
        QTRY_COMPARE_WITH_TIMEOUT(top->titleLine->text(), QString("第一首歌 - Artist"), 15000);
        QCOMPARE(m_window->windowTitle(), QString("测试电台"));
        QCOMPARE(top->statusPanel->currentIndex(), 1);
        QCOMPARE(top->playButton->toolTip(), QString("停止,热键：空格\r静音键："));

        // A new title arrives through the station's metadata.
        setTitle("第二首歌");
        QTRY_COMPARE_WITH_TIMEOUT(top->titleLine->text(), QString("第二首歌"), 15000);

        // The status refresh shows the state, the station and the elapsed time.
        QTest::qWait(1500);
        playback.statusTick();
        QCOMPARE(top->statusLine->text(), QString("正在播放:   测试电台"));
        QVERIFY(top->elapsedLabel->text() != "00:00:00");

        // Every play marks the row as listened today in the saved catalogue.
        StationTable saved;
        QVERIFY(saved.load(Paths::userFile("rd.cds")));
        QVERIFY(saved.locate("测试电台"));
        QCOMPARE(saved.text(Field::Custom1), QString("今日收听"));

        // The play button stops it.
        QTest::mouseClick(top->playButton, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!m_session->player().isPlaying());
        QCOMPARE(top->playButton->toolTip(), QString("播放,热键：空格\r静音键："));
    }

    void recordingWritesAnMp3NamedAfterTheStation()
    {
        doubleClickRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->player().isPlaying(), 10000);
        TopStrip *top = m_window->topStrip();
        const QDateTime before = QDateTime::currentDateTime();
        QTest::mouseClick(top->recordButton, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(m_window->recorder()->isRecording());
        QVERIFY(top->recordingPicture->isVisible());
        QTest::qWait(2500);
        QTest::mouseClick(top->recordButton, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!m_window->recorder()->isRecording());
        QVERIFY(!top->recordingPicture->isVisible());
        QVERIFY(m_prompter->messages.isEmpty());

        const QFileInfo file(m_window->recorder()->currentFile());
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
            const QString path = m_dir.path() + "/" + name;
            QProcess ffmpeg;
            ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=500:duration=20",
                                    "-c:a", "libmp3lame", path});
            QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
            paths.append(path);
        }
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1])});
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &drop);

        StationTable &stations = m_session->stations();
        QCOMPARE(stations.rowCount(), 4);
        QCOMPARE(stations.rows()[2].text(Field::Name), QString("第一段.mp3"));
        QCOMPARE(stations.rows()[3].text(Field::Address), paths[1]);
        QCOMPARE(stations.rows()[3].text(Field::Category), QString("用户自定义"));
        QTRY_VERIFY_WITH_TIMEOUT(m_session->player().isPlaying(), 10000);
        QCOMPARE(m_window->windowTitle(), QString("second tone.mp3"));
        delete mime;
    }

    void deadStationShowsTheErrorBoxAndStops()
    {
        doubleClickRow(1);
        QTRY_COMPARE_WITH_TIMEOUT(m_prompter->messages.size(), 1, 10000);
        const QString text = m_prompter->messages.first().text;
        QVERIFY2(text.startsWith("播放失败\r\n(错误代码: 2)\r\n------------------------------\r\n"), qPrintable(text));
        QVERIFY(text.endsWith("错误代码41：文件格式错误或当前电视台不支持收听"));
        QCOMPARE(m_window->topStrip()->playButton->toolTip(), QString("播放,热键：空格\r静音键："));
        QVERIFY(!m_session->player().isPlaying());
    }

    void offlineShowsTheMessageAndPlaysNothing()
    {
        NetworkState::force(NetworkState::Forced::Offline);
        doubleClickRow(0);
        QCOMPARE(m_prompter->texts(), QStringList{"播放错误，请检查系统是否已联网！"});
        QVERIFY(m_prompter->messages.first().topmost);
        QTest::qWait(300);
        QVERIFY(!m_session->player().isPlaying());
    }
};

QTEST_MAIN(TestPlayback)
#include "TestPlayback.moc"

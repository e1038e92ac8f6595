// The window's taskbar buttons driven from the desktop's side, over the test
// run's private session bus, against the local radio station: play/stop
// starts and stops the selected station, next moves on, the metadata names
// the station and its song, and stopping from the taskbar ends the mute and
// the recording.

#include "app/AppSession.h"
#include "app/MainWindow.h"
#include "app/MediaControlsBinding.h"
#include "app/StationGrid.h"
#include "app/TopStrip.h"
#include "platform/MediaControls.h"
#include "playback/Recorder.h"
#include "support/BusCaller.h"
#include "support/TestPeers.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace kes;

namespace {

const QString Service = QString::fromLatin1(MediaControls::ServiceName);
const QString Path = QString::fromLatin1(MediaControls::ObjectPath);
const QString Root = QString::fromLatin1(MediaControls::RootInterface);
const QString PlayerIf = QString::fromLatin1(MediaControls::PlayerInterface);
const QString Buttons = QString::fromLatin1(MediaControls::ButtonsInterface);

} // namespace

class TestMediaControlsWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<BusCaller> m_shell; // the desktop shell
    WindowFixture m_app;

    QVariantMap metadata() { return qdbus_cast<QVariantMap>(m_shell->property(PlayerIf, "Metadata")); }
    QString metadataTitle() { return metadata().value("xesam:title").toString(); }
    QStringList metadataArtist() { return qdbus_cast<QStringList>(metadata().value("xesam:artist")); }

private Q_SLOTS:
    void initTestCase()
    {
        m_shell = std::make_unique<BusCaller>(
            QDBusConnection::connectToBus(TestPeers::value("DBUS_SESSION_BUS_ADDRESS"), "kes-test-shell"), Service,
            Path);
        QVERIFY(m_shell->connection().isConnected());
    }
    void init()
    {
        m_app.prepare(true);
        const QString icecast = QStringLiteral("http://127.0.0.1:%1").arg(TestPeers::value("ICECAST_PORT"));
        QVERIFY(m_app.writeStations({WindowFixture::audioStation("测试电台", icecast + "/tone.mp3"),
                                     WindowFixture::audioStation("AAC电台", icecast + "/tone.aac")}));
        QVERIFY(m_app.open());
        QVERIFY(m_app.window->mediaControls()->controls().isStarted());
    }
    void cleanup() { m_app.reset(); }
    void cleanupTestCase()
    {
        m_shell.reset();
        QDBusConnection::disconnectFromBus("kes-test-shell");
    }

    void playPauseStartsAndStopsTheSelectedStation()
    {
        TopStrip *top = m_app.window->topStrip();
        QVERIFY(WindowFixture::setIcecastTitle("媒体控制之歌"));
        m_app.clickRow(0);
        QCOMPARE(m_shell->property(PlayerIf, "PlaybackStatus").toString(), QString("Stopped"));

        QCOMPARE(m_shell->call(PlayerIf, "PlayPause").type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.session->player().isPlaying(), 10000);
        QTRY_COMPARE(m_shell->property(PlayerIf, "PlaybackStatus").toString(), QString("Playing"));
        QCOMPARE(top->playButton->toolTip(), QString("停止,热键：空格\r静音键："));
        QCOMPARE(metadataArtist(), QStringList{"测试电台"});
        // The station's name until its song title comes in, then the title.
        QTRY_COMPARE_WITH_TIMEOUT(metadataTitle(), QString("媒体控制之歌"), 15000);

        // Play while playing changes nothing; next plays the next row.
        m_shell->call(PlayerIf, "Play");
        QTest::qWait(50);
        QVERIFY(m_app.session->player().isPlaying());
        QCOMPARE(m_shell->call(PlayerIf, "Next").type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE_WITH_TIMEOUT(metadataArtist(), QStringList{"AAC电台"}, 5000);
        QCOMPARE(metadataTitle(), QString("AAC电台"));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.session->player().isPlaying(), 10000);
        QCOMPARE(m_app.window->windowTitle(), QString("AAC电台"));

        QCOMPARE(m_shell->call(PlayerIf, "PlayPause").type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY(!m_app.session->player().isPlaying());
        QTRY_COMPARE(m_shell->property(PlayerIf, "PlaybackStatus").toString(), QString("Stopped"));
        QCOMPARE(top->playButton->toolTip(), QString("播放,热键：空格\r静音键："));
        QVERIFY(m_app.prompter->messages.isEmpty());

        // Raise brings the window back from the tray.
        m_app.window->close();
        QVERIFY(!m_app.window->isVisible());
        m_shell->call(Root, "Raise");
        QTRY_VERIFY(m_app.window->isVisible());
    }

    void taskbarStopEndsTheMuteAndTheRecording()
    {
        TopStrip *top = m_app.window->topStrip();
        m_app.clickRow(0);
        m_shell->call(PlayerIf, "PlayPause");
        QTRY_VERIFY_WITH_TIMEOUT(m_app.session->player().isPlaying(), 10000);

        m_shell->call(Buttons, "ToggleMute");
        QTRY_COMPARE(m_shell->property(Buttons, "Muted"), QVariant(true));
        QCOMPARE(top->muteButton->toolTip(), QString("取消静音"));
        m_shell->call(Buttons, "Record");
        QTRY_VERIFY(m_app.session->commands().recorder().isRecording());
        // Two seconds of sound into the file (a loaded machine may stall the stream a while).
        const double start = m_app.session->player().snapshot().seconds;
        QTRY_VERIFY_WITH_TIMEOUT(m_app.session->player().snapshot().seconds > start + 2, 20000);

        m_shell->call(PlayerIf, "PlayPause");
        QTRY_VERIFY(!m_app.session->player().isPlaying());
        QTRY_COMPARE(m_shell->property(Buttons, "Muted"), QVariant(false));
        QCOMPARE(top->muteButton->toolTip(), QString("静音"));
        QVERIFY(!m_app.session->commands().recorder().isRecording());
        QVERIFY(!top->recordingPicture->isVisible());
        QVERIFY2(m_app.prompter->messages.isEmpty(), qPrintable(m_app.prompter->texts().join('\n')));
        const QFileInfo file(m_app.session->commands().recorder().currentFile());
        QVERIFY2(file.fileName().startsWith("测试电台 - "), qPrintable(file.fileName()));
        QVERIFY2(file.size() > 10000, qPrintable(QString::number(file.size()))); // two seconds of 128 kbit/s
    }
};

int main(int argc, char **argv)
{
    // The window offers its controls on the session bus: the run's private one,
    // set before anything in Qt connects to a bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", TestPeers::value("DBUS_SESSION_BUS_ADDRESS").toLocal8Bit());
    QApplication app(argc, argv);
    TestMediaControlsWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestMediaControls.moc"

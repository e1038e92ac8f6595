// The taskbar buttons as desktop media controls, on the test run's private
// session bus: the name is owned, each method runs the right command, and the
// properties follow the state with PropertiesChanged signals. A second
// connection plays the desktop shell.

#include "platform/MediaControls.h"
#include "support/BusCaller.h"
#include "support/TestPeers.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>

using namespace kes;

namespace {

// Bus name, object path and interface names are taken from MediaControls itself, so the tests
// follow any change there.
const QString Service = QString::fromLatin1(MediaControls::ServiceName);
const QString Path = QString::fromLatin1(MediaControls::ObjectPath);
const QString Root = QString::fromLatin1(MediaControls::RootInterface);
const QString PlayerIf = QString::fromLatin1(MediaControls::PlayerInterface);
const QString Buttons = QString::fromLatin1(MediaControls::ButtonsInterface);
// Standard D-Bus properties interface, used both for Set calls and for the PropertiesChanged
// signal.
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

// Records the PropertiesChanged signals the client sees.
class ChangeListener : public QObject {
    Q_OBJECT
public:
    // One PropertiesChanged signal: the interface it names and the changed values it carries.
    struct Change {
        QString interface;
        QVariantMap changed;
    };
    QList<Change> changes;

public Q_SLOTS:
    // Each changed value passes through BusCaller::plain before it is kept; the third argument,
    // the invalidated property names, is ignored.
    void onChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        QVariantMap values;
        for (auto it = changed.begin(); it != changed.end(); ++it)
            values.insert(it.key(), BusCaller::plain(it.value()));
        changes.append({interface, values});
    }
};

class TestMediaControls : public QObject {
    Q_OBJECT

    QString m_address;
    // Connection the player under test is started on; it is replaced for every test so each
    // MediaControls gets a new connection.
    std::unique_ptr<QDBusConnection> m_serviceBus;
    // Connection acting as the desktop shell; it lives for the whole run and is the one the
    // listener is attached to.
    std::unique_ptr<QDBusConnection> m_client;
    std::unique_ptr<BusCaller> m_caller; // calls through m_client
    std::unique_ptr<MediaControls> m_controls;
    // A command's name is appended each time MediaControls runs it; the comparisons expect exactly
    // the commands that ran.
    QStringList m_ran; // the commands run, by name
    // Each volume MediaControls hands to the setVolume command, in order.
    QList<double> m_volumes;
    ChangeListener m_listener;

    // Every command only records that it ran, so the tests can see which button a bus call
    // pressed.
    MediaControls::Commands recordingCommands()
    {
        MediaControls::Commands c;
        c.toggle = [this] { m_ran << "toggle"; };
        c.next = [this] { m_ran << "next"; };
        c.previous = [this] { m_ran << "previous"; };
        c.raise = [this] { m_ran << "raise"; };
        c.record = [this] { m_ran << "record"; };
        c.toggleMute = [this] { m_ran << "toggleMute"; };
        c.setVolume = [this](double volume) { m_volumes << volume; };
        // A fixed position, the number ownsTheNameAndDescribesItself expects from the Position
        // property.
        c.position = [] { return qint64(42'000'000); };
        return c;
    }

    // The changes of one property seen so far.
    QVariantList changesOf(const QString &interface, const QString &name)
    {
        // Values come out in the order the signals arrived, one entry per signal that carried the
        // property.
        QVariantList values;
        for (const ChangeListener::Change &change : m_listener.changes) {
            if (change.interface == interface && change.changed.contains(name))
                values << change.changed.value(name);
        }
        return values;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The bus address comes from TestPeers, so both connections reach the same private bus.
        m_address = TestPeers::value("DBUS_SESSION_BUS_ADDRESS");
        m_client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, "kes-test-shell"));
        QVERIFY2(m_client->isConnected(), qPrintable(m_client->lastError().message()));
        // Every call and property read in the tests goes to the player's name and object path
        // through the shell connection.
        m_caller = std::make_unique<BusCaller>(*m_client, Service, Path);
        // Any sender: each test starts the player on a new connection.
        QVERIFY(m_client->connect(QString(), Path, Properties, "PropertiesChanged", &m_listener,
                                  SLOT(onChanged(QString, QVariantMap, QStringList))));
    }
    void init()
    {
        m_serviceBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, "kes-test-player"));
        QVERIFY(m_serviceBus->isConnected());
        m_controls = std::make_unique<MediaControls>(recordingCommands());
        // start() must succeed here, or the test fails before its body runs.
        QVERIFY(m_controls->start(*m_serviceBus));
        // The lists are cleared only after start(), so any command or signal from starting up is
        // not counted against the test.
        m_ran.clear();
        m_volumes.clear();
        m_listener.changes.clear();
    }
    void cleanup()
    {
        // The controls go before their connection, and the named connection is then dropped,
        // because connectToBus with a name still in use gives back the old connection instead of a
        // new one.
        m_controls.reset();
        m_serviceBus.reset();
        QDBusConnection::disconnectFromBus("kes-test-player");
    }
    void cleanupTestCase()
    {
        m_caller.reset();
        m_client.reset();
        QDBusConnection::disconnectFromBus("kes-test-shell");
    }

    void ownsTheNameAndDescribesItself()
    {
        // The name is checked from the shell side, through the bus daemon.
        QVERIFY(m_client->interface()->isServiceRegistered(Service));
        const QVariantMap root = m_caller->allProperties(Root);
        QCOMPARE(root.value("Identity").toString(), QString("Kestrune"));
        QCOMPARE(root.value("DesktopEntry").toString(), QString("kestrune"));
        QCOMPARE(root.value("CanQuit"), QVariant(false));
        QCOMPARE(root.value("CanRaise"), QVariant(true));
        QCOMPARE(root.value("HasTrackList"), QVariant(false));
        // Without an open command no URI schemes or MIME types are offered;
        // openUriRunsTheOpenCommand shows that they appear once one is set.
        QVERIFY(root.contains("SupportedUriSchemes") && root.value("SupportedUriSchemes").toStringList().isEmpty());
        QVERIFY(root.contains("SupportedMimeTypes") && root.value("SupportedMimeTypes").toStringList().isEmpty());

        const QVariantMap player = m_caller->allProperties(PlayerIf);
        for (const char *can : {"CanPlay", "CanPause", "CanControl", "CanGoNext", "CanGoPrevious"})
            QVERIFY2(player.value(can) == QVariant(true), can);
        QCOMPARE(player.value("CanSeek"), QVariant(false));
        QCOMPARE(player.value("PlaybackStatus").toString(), QString("Stopped"));
        QCOMPARE(player.value("Rate").toDouble(), 1.0);
        QCOMPARE(player.value("MinimumRate").toDouble(), 1.0);
        QCOMPARE(player.value("MaximumRate").toDouble(), 1.0);
        // Position is read from the position command, not kept by MediaControls.
        QCOMPARE(player.value("Position").toLongLong(), 42'000'000);
        // Before anything played there is no track.
        const QVariantMap metadata = player.value("Metadata").toMap();
        // The player starts with no track, so its track id is the NoTrack path and no title is
        // given.
        QCOMPARE(metadata.value("mpris:trackid").value<QDBusObjectPath>().path(),
                 QString("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
        QVERIFY(!metadata.contains("xesam:title"));
        QCOMPARE(m_caller->allProperties(Buttons).value("Muted"), QVariant(false));
    }

    // Play toggles only from stopped, Pause and Stop only while playing, and Quit never runs
    // anything; Next, Previous, Raise, Record and ToggleMute run their commands whatever the
    // state.
    void methodsRunTheirCommands_data()
    {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("command"); // empty: none runs
        QTest::addRow("PlayPause stopped") << PlayerIf << "PlayPause" << false << "toggle";
        QTest::addRow("PlayPause playing") << PlayerIf << "PlayPause" << true << "toggle";
        QTest::addRow("Play stopped") << PlayerIf << "Play" << false << "toggle";
        QTest::addRow("Play playing") << PlayerIf << "Play" << true << "";
        QTest::addRow("Pause playing") << PlayerIf << "Pause" << true << "toggle";
        QTest::addRow("Pause stopped") << PlayerIf << "Pause" << false << "";
        QTest::addRow("Stop playing") << PlayerIf << "Stop" << true << "toggle";
        QTest::addRow("Stop stopped") << PlayerIf << "Stop" << false << "";
        QTest::addRow("Next") << PlayerIf << "Next" << true << "next";
        QTest::addRow("Previous") << PlayerIf << "Previous" << false << "previous";
        QTest::addRow("Raise") << Root << "Raise" << false << "raise";
        QTest::addRow("Quit") << Root << "Quit" << true << "";
        QTest::addRow("Record") << Buttons << "Record" << true << "record";
        QTest::addRow("ToggleMute") << Buttons << "ToggleMute" << true << "toggleMute";
    }
    void methodsRunTheirCommands()
    {
        QFETCH(QString, interface);
        QFETCH(QString, method);
        QFETCH(bool, playing);
        QFETCH(QString, command);
        m_controls->setPlaying(playing);
        // Every method answers with a normal reply, even those that run nothing.
        const QDBusMessage reply = m_caller->call(interface, method);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // Commands run after the answer, from the event loop.
        const QStringList expected = command.isEmpty() ? QStringList() : QStringList{command};
        // QTRY waits for the command, since it runs later from the event loop; the 20 ms wait and
        // second comparison then make sure no extra command follows.
        QTRY_COMPARE(m_ran, expected);
        QTest::qWait(20);
        QCOMPARE(m_ran, expected);
    }

    void seekingAndOpeningDoNothing()
    {
        m_controls->setPlaying(true);
        // Seek and SetPosition answer normally but run no command, matching CanSeek being false.
        QCOMPARE(m_caller->call(PlayerIf, "Seek", {qlonglong(5'000'000)}).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(m_caller
                     ->call(PlayerIf, "SetPosition",
                            {QVariant::fromValue(QDBusObjectPath("/org/kestrune/Track/1")), qlonglong(0)})
                     .type(),
                 QDBusMessage::ReplyMessage);
        // Without an open command OpenUri answers normally and the address is dropped.
        QCOMPARE(m_caller->call(PlayerIf, "OpenUri", {QString("http://127.0.0.1/x.mp3")}).type(),
                 QDBusMessage::ReplyMessage);
        QTest::qWait(20);
        QVERIFY(m_ran.isEmpty());
    }

    // With an open command the player takes files and addresses from desktop clients.
    void openUriRunsTheOpenCommand()
    {
        QStringList opened;
        // Setting an open command makes the root interface list URI schemes and MIME types.
        m_controls->setOpenCommand([&opened](const QString &uri) { opened.append(uri); });
        const QVariantMap root = m_caller->allProperties(Root);
        QVERIFY(root.value("SupportedUriSchemes").toStringList().contains("https"));
        QVERIFY(root.value("SupportedMimeTypes").toStringList().contains("audio/x-scpls"));
        QCOMPARE(m_caller->call(PlayerIf, "OpenUri", {QString("file:///tmp/列表.m3u")}).type(),
                 QDBusMessage::ReplyMessage);
        // The URI reaches the command unchanged, non-ASCII characters included.
        QTRY_COMPARE(opened, QStringList{QString("file:///tmp/列表.m3u")});
    }

    void statusFollowsThePlayButtonAndIsSignalled()
    {
        m_controls->setPlaying(true);
        // The property changes at once; only the signal is awaited.
        QCOMPARE(m_caller->property(PlayerIf, "PlaybackStatus").toString(), QString("Playing"));
        // Setting the same state again sends no signal, so exactly two changes are expected.
        m_controls->setPlaying(true); // unchanged: no signal
        m_controls->setPlaying(false);
        QCOMPARE(m_caller->property(PlayerIf, "PlaybackStatus").toString(), QString("Stopped"));
        QTRY_COMPARE(changesOf(PlayerIf, "PlaybackStatus"), (QVariantList{"Playing", "Stopped"}));
    }

    void metadataNamesTheStationAndItsSong()
    {
        // With no song, the title is the station's name; the artist is always the station.
        m_controls->setNowPlaying("测试电台", QString());
        QVariantMap metadata = m_caller->property(PlayerIf, "Metadata").toMap();
        QCOMPARE(metadata.value("xesam:title").toString(), QString("测试电台"));
        QCOMPARE(metadata.value("xesam:artist").toStringList(), QStringList{"测试电台"});
        const QString firstTrack = metadata.value("mpris:trackid").value<QDBusObjectPath>().path();
        QVERIFY(firstTrack.startsWith("/org/kestrune/Track/"));

        // A new song keeps the station as artist, replaces the title and gets a new track id.
        m_controls->setNowPlaying("测试电台", "第一首歌 - Artist");
        metadata = m_caller->property(PlayerIf, "Metadata").toMap();
        QCOMPARE(metadata.value("xesam:title").toString(), QString("第一首歌 - Artist"));
        QCOMPARE(metadata.value("xesam:artist").toStringList(), QStringList{"测试电台"});
        QVERIFY(metadata.value("mpris:trackid").value<QDBusObjectPath>().path() != firstTrack);

        // Shells read the new metadata from the signal itself.
        QTRY_COMPARE(changesOf(PlayerIf, "Metadata").size(), 2);
        const QVariantMap signalled = changesOf(PlayerIf, "Metadata").last().toMap();
        QCOMPARE(signalled.value("xesam:title").toString(), QString("第一首歌 - Artist"));
        QCOMPARE(signalled.value("mpris:trackid").value<QDBusObjectPath>().path(),
                 metadata.value("mpris:trackid").value<QDBusObjectPath>().path());
    }

    void mutedFollowsTheMuteButton()
    {
        // Muted is on the buttons interface, not the player interface.
        m_controls->setMuted(true);
        QCOMPARE(m_caller->property(Buttons, "Muted"), QVariant(true));
        m_controls->setMuted(false);
        QCOMPARE(m_caller->property(Buttons, "Muted"), QVariant(false));
        QTRY_COMPARE(changesOf(Buttons, "Muted"), (QVariantList{true, false}));
    }

    void volumeIsTheBarsAndCanBeSet()
    {
        // Setting the volume from the program updates the property and sends one Volume signal.
        m_controls->setVolume(0.5);
        QCOMPARE(m_caller->property(PlayerIf, "Volume").toDouble(), 0.5);
        QTRY_COMPARE(changesOf(PlayerIf, "Volume"), QVariantList{0.5});
        // Volumes set over the bus are clamped to 0..1 before reaching the command: -1 becomes 0
        // and 3 becomes 1, while 0.25 passes as it is.
        for (double asked : {0.25, -1.0, 3.0}) {
            const QDBusMessage reply = m_caller->call(
                Properties, "Set", {PlayerIf, QString("Volume"), QVariant::fromValue(QDBusVariant(asked))});
            QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        }
        QCOMPARE(m_volumes, (QList<double>{0.25, 0.0, 1.0}));
    }

    void aSecondPlayerCannotTakeTheName()
    {
        // A third connection, separate from the shell and the running player, tries to take the
        // same name.
        QDBusConnection other = QDBusConnection::connectToBus(m_address, "kes-test-second");
        {
            MediaControls second(recordingCommands());
            // start() fails while the name is owned elsewhere, and the controls report they are
            // not started.
            QVERIFY(!second.start(other));
            QVERIFY(!second.isStarted());
        }
        QDBusConnection::disconnectFromBus("kes-test-second");
        // The first keeps the name and its object.
        QVERIFY(m_client->interface()->isServiceRegistered(Service));
        // After the failed attempt the first player still answers calls and runs its commands.
        QCOMPARE(m_caller->call(PlayerIf, "Next").type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(m_ran, QStringList{"next"});
    }

    void withoutABusNothingStarts()
    {
        MediaControls offline(recordingCommands());
        // The address names a socket that no bus listens on, so connecting and starting both fail.
        QVERIFY(!offline.start(
            QDBusConnection::connectToBus("unix:path=" + TestPeers::stateDir() + "/no-bus", "kes-test-nobus")));
        QDBusConnection::disconnectFromBus("kes-test-nobus");
        // State is still kept without a bus, so isPlaying() follows setPlaying.
        offline.setPlaying(true); // no bus, no signal: nothing breaks
        QVERIFY(offline.isPlaying());
    }

    void stoppingReleasesTheName()
    {
        m_controls->stop();
        // The bus daemon drops the name asynchronously, so the check is retried until it is gone.
        QTRY_VERIFY(!m_client->interface()->isServiceRegistered(Service));
    }
};

QTEST_GUILESS_MAIN(TestMediaControls)
#include "TestMediaControls.moc"

// The stream proxy: the rule that turns the proxy switch and address into
// the proxy of a play request, and streams played through a real forwarding
// proxy on 127.0.0.1 that logs what it forwards.
#include "playback/Player.h"
#include "playback/engine/Engine.h"
#include "settings/Settings.h"
#include "settings/StreamProxy.h"
#include "support/TestPeers.h"

#include <QFile>
#include <QTcpServer>
#include <QTest>
#include <QUuid>

using namespace kes;

namespace {

using OptionalText = std::optional<QString>;

QString proxyAddress()
{
    return QStringLiteral("127.0.0.1:") + TestPeers::value("PROXY_PORT");
}

bool proxyForwarded(const QString &address)
{
    QFile log(TestPeers::value("PROXY_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return false;
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')).contains(address);
}

// A fresh address of the HTTP server's long tone: the query keeps each case's
// requests apart in the proxy's log.
QString uniqueStream()
{
    return TestPeers::httpBase() + QStringLiteral("/engine/long.mp3?case=")
           + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Player::Request request(const QString &address, const OptionalText &proxy)
{
    Player::Request r;
    r.stationName = QStringLiteral("代理测试");
    r.address = address;
    r.autoDevice = false;
    r.deviceIndex = -1; // no sound
    r.timeoutMs = 3000;
    r.proxy = proxy;
    return r;
}

} // namespace

Q_DECLARE_METATYPE(OptionalText)

class TestStreamProxy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qputenv("PULSE_SERVER", TestPeers::value("PULSE_SERVER").toUtf8());
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        qunsetenv("all_proxy");
        qunsetenv("ALL_PROXY");
    }

    void rule_data()
    {
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QString>("address");
        QTest::addColumn<OptionalText>("expected");
        // First start: switch off, no address: the system's proxy settings.
        QTest::newRow("fresh") << false << QString() << OptionalText(QString());
        QTest::newRow("address") << false << "10.0.0.1:8080" << OptionalText("10.0.0.1:8080");
        QTest::newRow("address spaces") << false << " 10.0.0.1:8080 " << OptionalText("10.0.0.1:8080");
        // The switch on means no proxy, whatever the address holds.
        QTest::newRow("on with address") << true << "10.0.0.1:8080" << OptionalText();
        QTest::newRow("on without address") << true << QString() << OptionalText();
    }
    void rule()
    {
        QFETCH(bool, switchOn);
        QFETCH(QString, address);
        QFETCH(OptionalText, expected);
        QCOMPARE(StreamProxy::forStreams(switchOn, address), expected);

        Settings settings;
        settings.setValue(SettingKey::ProxyEnabled, switchOn);
        settings.setValue(SettingKey::ProxyAddress, address);
        QCOMPARE(StreamProxy::forStreams(settings), expected);
    }

    // Through the proxy with the address set, past it with the switch on.
    void playsThroughTheChosenProxy_data()
    {
        QTest::addColumn<bool>("switchOn");
        QTest::newRow("switch off: the address") << false;
        QTest::newRow("switch on: no proxy") << true;
    }
    void playsThroughTheChosenProxy()
    {
        QFETCH(bool, switchOn);
        Engine engine;
        Player player(engine);
        QVERIFY(player.setUpAudio());
        const QString address = uniqueStream();
        player.play(request(address, StreamProxy::forStreams(switchOn, proxyAddress())));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(player.snapshot().seconds > 0.3, 10000);
        QCOMPARE(proxyForwarded(address), !switchOn);
        player.stopStream();
    }

    // An empty address is the system's setting: the proxy of the environment.
    void emptyAddressFollowsTheSystemProxy()
    {
        qputenv("http_proxy", ("http://" + proxyAddress()).toUtf8());
        Engine engine;
        Player player(engine);
        QVERIFY(player.setUpAudio());
        const QString address = uniqueStream();
        player.play(request(address, StreamProxy::forStreams(false, QString())));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        qunsetenv("http_proxy");
        QVERIFY(proxyForwarded(address));
        player.stopStream();
    }

    // A proxy nobody answers at shows only as a stream that cannot be opened.
    void unreachableProxyFailsTheOpen()
    {
        quint16 deadPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            deadPort = probe.serverPort();
        }
        Engine engine;
        Player player(engine);
        QVERIFY(player.setUpAudio());
        QList<PlayerStatus> statuses;
        connect(&player, &Player::status, this, [&](const PlayerStatus &s) { statuses.append(s); });
        player.play(request(uniqueStream(), QStringLiteral("127.0.0.1:%1").arg(deadPort)));
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(statuses.begin(), statuses.end(),
                                             [](const PlayerStatus &s) { return s.code == PlayerStatus::OpenFailed; }),
                                 20000);
        QVERIFY(!player.isPlaying());
    }
};

QTEST_GUILESS_MAIN(TestStreamProxy)
#include "TestStreamProxy.moc"

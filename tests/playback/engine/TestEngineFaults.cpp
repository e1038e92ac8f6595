// The audio engine against stations that fail the way networks fail: a server
// restarted mid-stream, a connection that stalls, a name that does not
// resolve, a huge HTML page, playlists naming themselves, binary META blocks.
// Each ends in its error code or recovers by itself, and no wait outlasts the
// time-outs.
#include "playback/engine/Engine.h"

#include "support/TestPeers.h"
#include "support/WaitFor.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace kes::engine;
using kes::Engine;

namespace {

constexpr int kTimeoutMs = 2000;

std::string faultUrl(const QString &path)
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(TestPeers::value("FAULT_PORT"), path).toStdString();
}

} // namespace

class TestEngineFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<Engine> m_engine;
    std::vector<Handle> m_opened;

    double playedSeconds(Handle stream) const { return m_engine->bytesToSeconds(stream, m_engine->position(stream)); }

    Handle openAndPlay(const std::string &url)
    {
        const Handle h = m_engine->openUrl(url, NetStreamFlags);
        if (h) {
            m_opened.push_back(h);
            m_engine->play(h);
        }
        return h;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("PULSE_SERVER", TestPeers::value("PULSE_SERVER").toUtf8());
        m_engine = std::make_unique<Engine>();
        QVERIFY(m_engine->init(DeviceNoSound));
    }

    void init()
    {
        m_engine->setConfig(ConfigBuffer, 500);
        m_engine->setConfig(ConfigNetTimeout, kTimeoutMs);
        m_engine->setConfig(ConfigNetPrebuf, 0);
        m_engine->setConfig(ConfigNetPlaylist, 1);
        m_engine->setConfig(ConfigNetRetries, 5);
        m_engine->setConfigText(ConfigNetProxy, std::nullopt); // never a proxy: local peers only
    }

    void cleanup()
    {
        for (Handle h : m_opened)
            m_engine->freeStream(h);
        m_opened.clear();
    }

    void cleanupTestCase() { m_engine.reset(); }

    void serverRestartedMidStreamResumes()
    {
        // The server resets its connections 2 s in and listens again 1.5 s later.
        const Handle h = openAndPlay(
            QStringLiteral("http://127.0.0.1:%1/restart.mp3").arg(TestPeers::value("RESTART_PORT")).toStdString());
        QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
        QVERIFY(waitFor([&] { return m_engine->isActive(h) == ActiveStalled; }, 8000));
        QVERIFY(waitFor([&] { return m_engine->isActive(h) == ActivePlaying; }, 10000));
        const double before = playedSeconds(h);
        QVERIFY(waitFor([&] { return playedSeconds(h) > before + 1.0; }, 5000));
    }

    void stalledConnectionIsDroppedAndReconnected()
    {
        // Two seconds of sound, then silence on an open connection: the time-out
        // ends the wait, and the reconnection streams again.
        const Handle h = openAndPlay(faultUrl(QStringLiteral("stall.mp3")));
        QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
        QVERIFY(waitFor([&] { return m_engine->isActive(h) == ActiveStalled; }, 3000 + 2 * kTimeoutMs + 3000));
        QVERIFY(waitFor([&] { return m_engine->isActive(h) == ActivePlaying; }, 2 * kTimeoutMs + 5000));
        const double before = playedSeconds(h);
        QVERIFY(waitFor([&] { return playedSeconds(h) > before + 1.0; }, 5000));
    }

    void opensEndInTheirErrorInTime_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("error");
        QTest::addRow("name does not resolve")
            << QStringLiteral("http://kestrune-station.invalid/live.mp3") << int(ErrorNoNet);
        QTest::addRow("headers then silence")
            << QString::fromStdString(faultUrl("headers-then-silence")) << int(ErrorTimeout);
        QTest::addRow("30 MB HTML page") << QString::fromStdString(faultUrl("huge.html")) << int(ErrorFileForm);
        QTest::addRow("playlist naming itself") << QString::fromStdString(faultUrl("self.pls")) << int(ErrorFileForm);
        QTest::addRow("playlist naming itself sixteen times")
            << QString::fromStdString(faultUrl("self-many.pls")) << int(ErrorFileForm);
    }
    void opensEndInTheirErrorInTime()
    {
        QFETCH(QString, address);
        QFETCH(int, error);
        auto open = std::async(std::launch::async, [&] {
            const Handle h = m_engine->openUrl(address.toStdString(), NetStreamFlags);
            return std::make_pair(h, Engine::lastError());
        });
        // Generous against a slow machine, far below a hang.
        const auto bound = std::chrono::milliseconds(4 * kTimeoutMs + 10000);
        if (open.wait_for(bound) != std::future_status::ready) {
            m_engine->cancelOpens();
            open.wait();
            QFAIL("the open outlasted every time-out");
        }
        const auto [handle, code] = open.get();
        if (handle)
            m_opened.push_back(handle);
        QCOMPARE(handle, Handle(0));
        QCOMPARE(code, error);
    }

    void binaryMetaBlocksKeepTheStreamPlaying()
    {
        const Handle h = openAndPlay(faultUrl(QStringLiteral("binary-meta.mp3")));
        QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
        std::atomic<int> metas{0};
        m_engine->setSync(h, SyncMeta, 0, [&](Handle, std::uint32_t) { ++metas; });
        // A block comes every 8192 bytes (about half a second).
        QVERIFY(waitFor([&] { return metas >= 3; }, 10000));
        const std::optional<std::string> meta = m_engine->tags(h, TagMeta);
        QVERIFY(meta);
        QVERIFY(meta->size() <= 255 * 16);
        QCOMPARE(m_engine->isActive(h), int(ActivePlaying));
        const double before = playedSeconds(h);
        QVERIFY(waitFor([&] { return playedSeconds(h) > before + 1.0; }, 5000));
    }
};

QTEST_GUILESS_MAIN(TestEngineFaults)
#include "TestEngineFaults.moc"

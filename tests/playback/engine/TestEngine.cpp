// The audio engine against real local peers: icecast fed by ffmpeg, the static
// HTTP server, a misbehaving ICY station, a silent socket and PulseAudio.
#include "playback/engine/Engine.h"
#include "support/MediaProbe.h"
#include "support/TestPeers.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace kes::engine;
using kes::Engine;

namespace {

constexpr int kToneBin = 23; // 1 kHz at 44.1 kHz in a 1024-point FFT

// QString::toStdString yields UTF-8, which is how paths and URLs reach the engine.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Files under the engine folder of the static HTTP server.
QString httpUrl(const QString &path)
{
    return TestPeers::httpBase() + QStringLiteral("/engine/") + path;
}

QString icecastUrl(const QString &mount)
{
    // Ports come from TestPeers, so every URL targets a local peer.
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(TestPeers::value("ICECAST_PORT"), mount);
}

QString icyUrl(const QString &path)
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(TestPeers::value("ICY_PORT"), path);
}

QString mediaFile(const QString &name)
{
    // Local path in the engine folder under HTTP_ROOT.
    return TestPeers::value("HTTP_ROOT") + QStringLiteral("/engine/") + name;
}

// The player's buffering loop: above 75 %, download finished, or a file.
bool bufferLikePlayer(Engine &engine, Handle stream, int ms)
{
    return waitFor(
        [&] {
            const std::int64_t end = engine.filePosition(stream, FilePosEnd);
            // A file's end position has all low 32 bits set (channelTypes checks this), so a file
            // counts as buffered at once.
            if ((end & 0xFFFFFFFF) == 0xFFFFFFFF)
                return true;
            // Fill as a percentage of the end position. For example, 400 buffered of 500 gives 80,
            // which passes 75.
            const std::int64_t fill = engine.filePosition(stream, FilePosBuffer) * 100 / end;
            // A finished download (connected 0) also leaves the loop, whatever the fill.
            return fill > 75 || engine.filePosition(stream, FilePosConnected) == 0;
        },
        ms);
}

double playedSeconds(Engine &engine, Handle stream)
{
    // The position is in bytes, and the engine converts it to seconds for the stream's format.
    return engine.bytesToSeconds(stream, engine.position(stream));
}

QStringList tagTexts(const std::optional<std::string> &tags)
{
    // Splits the engine's tag block of NUL-separated entries, ended by an empty entry, into
    // strings; "a\0b\0\0" gives ["a", "b"]. A missing block gives an empty list, and text after
    // the last NUL is not included.
    QStringList texts;
    if (!tags)
        return texts;
    std::size_t at = 0;
    while (at < tags->size()) {
        const std::size_t end = tags->find('\0', at);
        if (end == std::string::npos || end == at)
            break;
        texts << QString::fromStdString(tags->substr(at, end - at));
        at = end + 1;
    }
    return texts;
}

void setIcecastTitle(const QString &title)
{
    // The title is percent-encoded, so spaces, dashes and non-ASCII characters reach icecast's
    // metadata update intact.
    const QString url = QStringLiteral("http://127.0.0.1:%1/admin/metadata?mount=/tone.mp3&mode=updinfo&song=%2")
                            .arg(TestPeers::value("ICECAST_PORT"), QString::fromLatin1(QUrl::toPercentEncoding(title)));
    QProcess curl;
    // With -f an HTTP error becomes a non-zero exit, which the exit-code check reports.
    curl.start(QStringLiteral("curl"), {QStringLiteral("-fsS"), QStringLiteral("-u"),
                                        QStringLiteral("admin:") + TestPeers::value("ICECAST_ADMIN_PASSWORD"), url});
    QVERIFY(curl.waitForFinished(10000));
    QCOMPARE(curl.exitCode(), 0);
}

int peakBin(Engine &engine, Handle stream)
{
    std::vector<float> bins(512);
    // Success returns the byte count of 512 floats, 2048. Anything else gives -1, which matches no
    // bin.
    if (engine.data(stream, bins.data(), DataFft1024) != 512 * 4)
        return -1;
    // Index of the largest magnitude, that is, the strongest frequency bin.
    return int(std::max_element(bins.begin(), bins.end()) - bins.begin());
}

// Collects sync callbacks from engine threads.
struct SyncLog {
    // Guards metas, which sync callbacks append to from engine threads while the test thread reads
    // it.
    std::mutex mutex;
    std::vector<std::string> metas;
    // Atomic, so callbacks can count ends without taking the mutex.
    std::atomic<int> ends{0};
};

} // namespace

class TestEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void deviceList();
    void openErrors_data();
    void openErrors();
    void silentServerTimesOut();
    void cancelInterruptsBlockedOpen();
    void cancelTokenAbortsOnlyItsOpen();
    void openParamsTravelWithTheOpen();
    void channelTypes_data();
    void channelTypes();
    void icecastTagsAndTitles();
    void gbkTitleIsRawBytes();
    void networkKinds_data();
    void networkKinds();
    void playlistsFollowed_data();
    void playlistsFollowed();
    void playlistOptionOff();
    void proxySetting();
    void stateAndAutoFree();
    void loopFlagRepeatsFile();
    void droppedConnectionReconnects();
    void retriesExhaustedEndsStream();
    void frequencyDoublesPace();
    void fftPeaksAtTone();
    void recordingMakesValidMp3();
    void recordingToBadPathFails();
    void pulseOutputAndVolume();
    void sinkCallsWhileFreeing();

private:
    Handle openLocal(const QString &name, std::uint32_t flags = 0);
    double mp3Duration(const QString &path);

    std::unique_ptr<Engine> engine_;
    // Handles for cleanup to free after each test. Freeing one that is already freed only fails
    // with ErrorHandle.
    std::vector<Handle> opened_;
    // Holds the recordings and the monitor capture.
    QTemporaryDir tmp_;
};

void TestEngine::initTestCase()
{
    // PulseAudio clients in this process use the test's own server.
    qputenv("PULSE_SERVER", TestPeers::value("PULSE_SERVER").toUtf8());
    // Proxy variables are cleared, so the system-settings proxy means a direct connection except
    // where proxySetting sets one.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    engine_ = std::make_unique<Engine>();
    // The first init must succeed; later calls report ErrorAlready.
    QVERIFY(engine_->init(DeviceNoSound));
}

void TestEngine::init()
{
    // The return value is ignored because a repeated init fails with ErrorAlready yet still
    // selects the device, as deviceList checks. Each test therefore starts on "no sound".
    engine_->init(DeviceNoSound); // the device for the next stream
    // Every test starts from these settings, so a test that changes one needs no restore of its
    // own.
    engine_->setConfig(ConfigBuffer, 500);
    engine_->setConfig(ConfigNetTimeout, 6000);
    engine_->setConfig(ConfigNetPrebuf, 0);
    engine_->setConfig(ConfigNetPlaylist, 1);
    engine_->setConfig(ConfigNetRetries, 5);
    // An empty proxy text means the system's settings, unlike no text at all (see proxySetting).
    engine_->setConfigText(ConfigNetProxy, std::string());
}

void TestEngine::cleanup()
{
    // QtTest runs cleanup even after a failed check, so streams from an aborted test do not keep
    // playing into the next.
    for (Handle h : opened_)
        engine_->freeStream(h);
    opened_.clear();
}

void TestEngine::cleanupTestCase()
{
    engine_.reset();
}

Handle TestEngine::openLocal(const QString &name, std::uint32_t flags)
{
    // Only successful opens are recorded, since a zero handle needs no freeing.
    const Handle h = engine_->openFile(utf8(mediaFile(name)), flags);
    if (h)
        opened_.push_back(h);
    return h;
}

double TestEngine::mp3Duration(const QString &path)
{
    const MediaProbe probe = MediaProbe::of(path);
    // Gives -1 for anything not probed as MP3, which fails every duration tolerance.
    return probe.format == QStringLiteral("mp3") ? probe.seconds : -1;
}

void TestEngine::deviceList()
{
    const auto none = engine_->deviceInfo(DeviceNoSound);
    QVERIFY(none);
    QCOMPARE(none->name, std::string("No sound"));
    // The two devices after "no sound"; number 3 does not exist.
    const auto first = engine_->deviceInfo(1);
    const auto second = engine_->deviceInfo(2);
    QVERIFY(first && second);
    QCOMPARE(first->name, std::string("KesNull"));
    QVERIFY(first->isDefault);
    QCOMPARE(second->name, std::string("KesOther"));
    QVERIFY(!engine_->deviceInfo(3));
    // Asking for a missing device sets ErrorDevice.
    QCOMPARE(Engine::lastError(), int(ErrorDevice));

    // Initialising again fails as the player expects, and the device is used next.
    QVERIFY(!engine_->init(DeviceNoSound));
    QCOMPARE(Engine::lastError(), int(ErrorAlready));
    QVERIFY(!engine_->init(7));
    QCOMPARE(Engine::lastError(), int(ErrorDevice));
    // Either result is accepted. What matters is that device 2 becomes current and initialised.
    QVERIFY(engine_->init(2) || Engine::lastError() == ErrorAlready);
    QCOMPARE(engine_->currentDevice(), 2);
    QVERIFY(engine_->deviceInfo(2)->initialised);
    engine_->init(DeviceNoSound);
    // Back to "no sound", numbered 0, for the tests that follow.
    QCOMPARE(engine_->currentDevice(), 0);
}

void TestEngine::openErrors_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<int>("error");
    // The rows mix HTTP status, connection and content failures, and each must give its own error
    // code.
    QTest::addRow("404") << httpUrl("missing.mp3") << false << int(ErrorFileOpen);
    // The connection to port 9 of the loopback address must be refused.
    QTest::addRow("refused") << QStringLiteral("http://127.0.0.1:9/x.mp3") << false << int(ErrorNoNet);
    QTest::addRow("garbage") << httpUrl("garbage.mp3") << false << int(ErrorFileForm);
    QTest::addRow("html page") << httpUrl("error-page.mp3") << false << int(ErrorFileForm);
    // The ICY peer answers this path with a plain-text content type.
    QTest::addRow("plain text") << icyUrl("wrongtype") << false << int(ErrorFileForm);
    QTest::addRow("rtsp refused") << QStringLiteral("rtsp://127.0.0.1:9/live") << false << int(ErrorNoNet);
    QTest::addRow("missing file") << mediaFile("missing.mp3") << true << int(ErrorFileOpen);
    QTest::addRow("garbage file") << mediaFile("garbage.mp3") << true << int(ErrorFileForm);
    // A name containing "http:" is still opened as a local path and fails as a missing file,
    // rather than being tried as a URL.
    QTest::addRow("colon in file name") << mediaFile("http:x.mp3") << true << int(ErrorFileOpen);
}

void TestEngine::openErrors()
{
    QFETCH(QString, address);
    QFETCH(bool, isFile);
    QFETCH(int, error);
    // Every failed open returns handle 0 and leaves the reason in lastError.
    const Handle h = isFile ? engine_->openFile(utf8(address), 0) : engine_->openUrl(utf8(address), NetStreamFlags);
    QCOMPARE(h, Handle(0));
    QCOMPARE(Engine::lastError(), error);
}

void TestEngine::silentServerTimesOut()
{
    // The silent peer accepts the connection but never answers, so the 1.5 s timeout must end the
    // open.
    engine_->setConfig(ConfigNetTimeout, 1500);
    QElapsedTimer timer;
    timer.start();
    const Handle h = engine_->openUrl(
        utf8(QStringLiteral("http://127.0.0.1:%1/live").arg(TestPeers::value("SILENT_PORT"))), NetStreamFlags);
    QCOMPARE(h, Handle(0));
    QCOMPARE(Engine::lastError(), int(ErrorTimeout));
    QVERIFY2(timer.elapsed() < 10000, "the time-out setting must bound the wait");
}

void TestEngine::cancelInterruptsBlockedOpen()
{
    // With a 60 s timeout, only cancelOpens can end the open within the 5 s wait.
    engine_->setConfig(ConfigNetTimeout, 60000);
    // The open blocks, so it runs on another thread while this one cancels.
    auto pending = std::async(std::launch::async, [this] {
        const Handle h = engine_->openUrl(
            utf8(QStringLiteral("http://127.0.0.1:%1/live").arg(TestPeers::value("SILENT_PORT"))), NetStreamFlags);
        return std::make_pair(h, Engine::lastError());
    });
    // Gives the open time to connect and block before the cancel.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QElapsedTimer timer;
    timer.start();
    engine_->cancelOpens();
    QCOMPARE(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto [handle, error] = pending.get();
    QCOMPARE(handle, Handle(0));
    // A cancelled open fails with ErrorEnded, not ErrorTimeout.
    QCOMPARE(error, int(ErrorEnded));
}

// A cancel token aborts the open it was given and no other: another user's
// open of the same engine goes on.
void TestEngine::cancelTokenAbortsOnlyItsOpen()
{
    const std::string url = utf8(QStringLiteral("http://127.0.0.1:%1/live").arg(TestPeers::value("SILENT_PORT")));
    // Each open gets its own copy of the engine's parameters carrying its own token; url and
    // params are copied into the thread.
    auto openWith = [&](std::shared_ptr<OpenCancel> cancel) {
        Engine::OpenParams params = engine_->openParams();
        params.timeoutMs = 60000;
        params.cancel = std::move(cancel);
        return std::async(std::launch::async, [this, url, params] {
            const Handle h = engine_->openUrl(url, NetStreamFlags, Engine::UrlKind::Auto, params);
            return std::make_pair(h, Engine::lastError());
        });
    };
    auto mine = std::make_shared<OpenCancel>();
    auto theirs = std::make_shared<OpenCancel>();
    auto myOpen = openWith(mine);
    auto theirOpen = openWith(theirs);
    // Both opens must be blocked before the first token is cancelled.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    mine->cancel();
    QCOMPARE(myOpen.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    QCOMPARE(myOpen.get(), std::make_pair(Handle(0), int(ErrorEnded)));
    // Their open is still pending after 1 s, so cancelling mine did not touch theirs.
    QCOMPARE(theirOpen.wait_for(std::chrono::milliseconds(1000)), std::future_status::timeout);
    // Ends their open too, so no open thread is left running after the test.
    theirs->cancel();
    QCOMPARE(theirOpen.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    QCOMPARE(theirOpen.get().second, int(ErrorEnded));

    // A token cancelled before the open: it fails at once.
    auto early = openWith(mine);
    QCOMPARE(early.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    QCOMPARE(early.get().second, int(ErrorEnded));
}

// An open's parameters are its own: neither the engine's settings nor its
// current device decide them, and the settings stay as they were.
void TestEngine::openParamsTravelWithTheOpen()
{
    engine_->setConfig(ConfigBuffer, 500);
    Engine::OpenParams params = engine_->openParams();
    // openParams starts from the current settings.
    QCOMPARE(params.bufferMs, 500);
    params.bufferMs = 5000;
    params.device = 1; // the null sink; the current device stays "no sound"
    const Handle h = engine_->openUrl(utf8(httpUrl("long.mp3")), NetStreamFlags, Engine::UrlKind::Auto, params);
    QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
    opened_.push_back(h);
    // The buffer end follows this open's 5000 ms, not ConfigBuffer's 500 ms, which would give
    // 88200 bytes.
    QCOMPARE(engine_->filePosition(h, FilePosEnd), std::int64_t(5 * 44100 * 4)); // 5 s of 16-bit stereo
    QCOMPARE(engine_->config(ConfigBuffer), 500);
    QCOMPARE(engine_->currentDevice(), 0);
    // The open's device was initialised for the stream without becoming current.
    QVERIFY(engine_->deviceInfo(1)->initialised);
    // Only this stream is open, since every test frees its own.
    QCOMPARE(engine_->streamCount(), std::size_t(1));
    engine_->freeStream(h);
    // Freed here by hand, so cleanup must not free it again.
    opened_.clear();
    QCOMPARE(engine_->streamCount(), std::size_t(0));
}

void TestEngine::channelTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("ctype");
    QTest::addRow("mp3") << "tone.mp3" << uint(CtypeMp3);
    QTest::addRow("mp2") << "tone.mp2" << uint(CtypeMp2);
    QTest::addRow("ogg vorbis") << "tone.ogg" << uint(CtypeOgg);
    QTest::addRow("aac adts") << "tone.aac" << uint(CtypeAac);
    QTest::addRow("aiff") << "tone.aiff" << uint(CtypeAiff);
    QTest::addRow("wav pcm") << "tone.wav" << uint(CtypeWavPcm);
    QTest::addRow("wav float") << "tone-float.wav" << uint(CtypeWavFloat);
    QTest::addRow("flac is other") << "tone.flac" << uint(CtypeFlac);
    QTest::addRow("wma is other") << "tone.wma" << uint(CtypeWma);
}

void TestEngine::channelTypes()
{
    QFETCH(QString, name);
    QFETCH(uint, ctype);
    const Handle h = openLocal(name);
    QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
    // ctype shows which decoder the file got.
    QCOMPARE(engine_->channelInfo(h)->ctype, ctype);
    // A file leaves the player's buffering loop at once.
    QCOMPARE(engine_->filePosition(h, FilePosEnd) & 0xFFFFFFFF, std::int64_t(0xFFFFFFFF));
    QVERIFY(engine_->play(h));
    // Playback must actually advance, not just open.
    QVERIFY(waitFor([&] { return playedSeconds(*engine_, h) > 0.1; }, 3000));
}

void TestEngine::icecastTagsAndTitles()
{
    // The title is set before joining, so the first metadata may already carry it.
    setIcecastTitle(QStringLiteral("第一首 – One"));
    const Handle h = engine_->openUrl(utf8(icecastUrl("tone.mp3")), NetStreamFlags);
    QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
    opened_.push_back(h);
    QCOMPARE(engine_->channelInfo(h)->ctype, uint(CtypeMp3));
    // The same buffering the player does before it plays.
    QVERIFY(bufferLikePlayer(*engine_, h, 5000));
    const QStringList headers = tagTexts(engine_->tags(h, TagHttp));
    // The raw header bytes, read as UTF-8, must include the station's icy-name header.
    QVERIFY2(headers.contains(QStringLiteral("icy-name:测试电台")), qPrintable(headers.join('|')));

    SyncLog log;
    // The sync runs on an engine thread and only records each metadata block under the mutex.
    engine_->setSync(h, SyncMeta, 0, [&](Handle stream, std::uint32_t) {
        auto meta = engine_->tags(stream, TagMeta);
        std::lock_guard lock(log.mutex);
        log.metas.push_back(meta.value_or(""));
    });
    QVERIFY(engine_->play(h));
    // icecast's first block may still be the empty title of its burst; the
    // title follows without any change of it.
    QVERIFY(waitFor(
        [&] {
            const auto meta = engine_->tags(h, TagMeta);
            return meta && QString::fromStdString(*meta).startsWith(QStringLiteral("StreamTitle='第一首 – One';"));
        },
        5000));

    // A title change in mid-stream must reach the sync callback within 8 s.
    setIcecastTitle(QStringLiteral("第二首"));
    QVERIFY(waitFor(
        [&] {
            std::lock_guard lock(log.mutex);
            return !log.metas.empty() && QString::fromStdString(log.metas.back()).contains(QStringLiteral("第二首"));
        },
        8000));
    // The current tag agrees with the last block the sync saw.
    QVERIFY(QString::fromStdString(*engine_->tags(h, TagMeta)).startsWith(QStringLiteral("StreamTitle='第二首';")));
}

void TestEngine::gbkTitleIsRawBytes()
{
    const Handle h = engine_->openUrl(utf8(icyUrl("gbk.mp3")), NetStreamFlags);
    QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
    opened_.push_back(h);
    QVERIFY(engine_->play(h));
    QVERIFY(waitFor([&] { return engine_->tags(h, TagMeta).has_value(); }, 5000));
    const std::string meta = *engine_->tags(h, TagMeta);
    // Decoding the metadata bytes as GB18030 gives back the title, so the engine passed them on
    // unconverted.
    auto gbk = QStringDecoder("GB18030");
    QCOMPARE(QString(gbk(QByteArray::fromStdString(meta))),
             QStringLiteral("StreamTitle='测试歌曲 – 第一首';StreamUrl='';"));
    const QStringList headers = tagTexts(engine_->tags(h, TagHttp));
    // Plain ASCII headers read back as they are.
    QVERIFY(headers.contains(QStringLiteral("icy-br:128")));
    // Header values are the station's bytes too.
    const QByteArray rawHeaders = QByteArray::fromStdString(*engine_->tags(h, TagHttp));
    const QByteArray gbkName = QStringEncoder("GB18030")(QStringLiteral("中文电台"));
    // The GB18030 bytes of the name appear as the station sent them, not re-encoded.
    QVERIFY(rawHeaders.contains(QByteArray("icy-name:").append(gbkName)));
}

void TestEngine::networkKinds_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<uint>("ctype");
    QTest::addRow("icecast aac") << icecastUrl("tone.aac") << uint(CtypeAac);
    // The live MP3 mount joined where FFmpeg's probe scores raw H.263 as high
    // as MP3 (probe-tie.mp3 holds those bytes): the content type decides.
    QTest::addRow("mp3 where the probe ties") << httpUrl("probe-tie.mp3") << uint(CtypeMp3);
    // Both HLS playlists, audio-only and video with an audio track, must play as AAC.
    QTest::addRow("hls audio") << httpUrl("hls/audio.m3u8") << uint(CtypeAac);
    QTest::addRow("hls video with audio") << httpUrl("hls/video.m3u8") << uint(CtypeAac);
    QTest::addRow("http ogg file") << httpUrl("tone.ogg") << uint(CtypeOgg);
    QTest::addRow("http flac file") << httpUrl("tone.flac") << uint(CtypeFlac);
    QTest::addRow("http opus file") << httpUrl("tone.opus") << uint(CtypeOpus);
    QTest::addRow("http wav file") << httpUrl("tone.wav") << uint(CtypeWavPcm);
    QTest::addRow("http wma file") << httpUrl("tone.wma") << uint(CtypeWma);
}

void TestEngine::networkKinds()
{
    QFETCH(QString, url);
    QFETCH(uint, ctype);
    // ctype shows which decoder the network stream got.
    const Handle h = engine_->openUrl(utf8(url), NetStreamFlags);
    QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
    opened_.push_back(h);
    QCOMPARE(engine_->channelInfo(h)->ctype, ctype);
    QVERIFY(bufferLikePlayer(*engine_, h, 5000));
    QVERIFY(engine_->play(h));
    // Half a second of playback comes before reading the spectrum.
    QVERIFY(waitFor([&] { return playedSeconds(*engine_, h) > 0.5; }, 5000));
    // The bin of 1 kHz at the stream's own rate: 1000 × 1024 / 44100 ≈ 23.2 gives 23, and at 48000
    // ≈ 21.3 gives 21.
    const int toneBin = int(std::lround(1000.0 * 1024 / engine_->channelInfo(h)->freq));
    // One spectrum frame can hold a live mount's join or an encoder's start-up
    // transient: the tone must become the peak, not be it in the first frame.
    int lastPeak = -1;
    // lastPeak is set inside the wait so that the failure message shows the last peak seen.
    QVERIFY2(waitFor([&] { return (lastPeak = peakBin(*engine_, h)) == toneBin; }, 3000),
             qPrintable(QStringLiteral("peak bin %1, tone bin %2").arg(lastPeak).arg(toneBin)));
}

void TestEngine::playlistsFollowed_data()
{
    QTest::addColumn<QString>("url");
    // Every playlist format, including a playlist naming another, must lead to the MP3 stream.
    QTest::addRow("pls") << httpUrl("tone.pls");
    QTest::addRow("m3u") << httpUrl("tone.m3u");
    QTest::addRow("asx") << httpUrl("tone.asx");
    QTest::addRow("xspf") << httpUrl("tone.xspf");
    QTest::addRow("pls naming an m3u") << httpUrl("nested.pls");
    QTest::addRow("pls of a live station") << httpUrl("radio.pls");
}

void TestEngine::playlistsFollowed()
{
    QFETCH(QString, url);
    const Handle h = engine_->openUrl(utf8(url), NetStreamFlags);
    QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
    opened_.push_back(h);
    // The type of the stream the playlist led to, not of the playlist itself.
    QCOMPARE(engine_->channelInfo(h)->ctype, uint(CtypeMp3));
    QVERIFY(engine_->play(h));
    QVERIFY(waitFor([&] { return playedSeconds(*engine_, h) > 0.2; }, 5000));
}

void TestEngine::playlistOptionOff()
{
    // With following off, a .pls is itself not audio, so it fails as an unknown format.
    engine_->setConfig(ConfigNetPlaylist, 0);
    QCOMPARE(engine_->openUrl(utf8(httpUrl("tone.pls")), NetStreamFlags), Handle(0));
    QCOMPARE(Engine::lastError(), int(ErrorFileForm));
}

// The static HTTP server doubles as a proxy for its own files: it serves the
// path of an absolute request URI from the folder of that name.
void TestEngine::proxySetting()
{
    const QString root = TestPeers::value("HTTP_ROOT");
    QVERIFY(QDir(root).mkpath(QStringLiteral("http:/127.0.0.1:9")));
    QFile::link(root + QStringLiteral("/engine"), root + QStringLiteral("/http:/127.0.0.1:9/engine"));
    // The connection to port 9 is refused, so this address can open only through the proxy.
    const std::string unreachable = "http://127.0.0.1:9/engine/tone.mp3";
    const std::string proxy = utf8(QStringLiteral("127.0.0.1:") + TestPeers::value("HTTP_PORT"));

    engine_->setConfigText(ConfigNetProxy, proxy);
    Handle h = engine_->openUrl(unreachable, NetStreamFlags);
    QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
    engine_->freeStream(h);

    // No text at all means no proxy, so even http_proxy is ignored.
    engine_->setConfigText(ConfigNetProxy, std::nullopt);
    qputenv("http_proxy", QByteArray("http://") + QByteArray::fromStdString(proxy));
    QCOMPARE(engine_->openUrl(unreachable, NetStreamFlags), Handle(0)); // no proxy, not even the system's
    QCOMPARE(Engine::lastError(), int(ErrorNoNet));

    engine_->setConfigText(ConfigNetProxy, std::string()); // the system's settings
    h = engine_->openUrl(unreachable, NetStreamFlags);
    // Unset before the check, so a failed check does not leave the proxy set for later tests.
    qunsetenv("http_proxy");
    QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
    engine_->freeStream(h);
}

void TestEngine::stateAndAutoFree()
{
    SyncLog log;
    // With FlagAutoFree, the stream frees itself when it ends or is stopped.
    const Handle h = openLocal(QStringLiteral("tone.mp3"), FlagAutoFree);
    QVERIFY(h);
    engine_->setSync(h, SyncEnd, 0, [&](Handle, std::uint32_t) { ++log.ends; });
    QCOMPARE(engine_->isActive(h), int(ActiveStopped));
    QVERIFY(engine_->play(h));
    QCOMPARE(engine_->isActive(h), int(ActivePlaying));
    QVERIFY(engine_->pause(h));
    QCOMPARE(engine_->isActive(h), int(ActivePaused));
    const double pausedAt = playedSeconds(*engine_, h);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A paused stream's position does not move in 300 ms.
    QCOMPARE(playedSeconds(*engine_, h), pausedAt);
    QVERIFY(engine_->play(h));
    QVERIFY(engine_->play(h)); // playing already: goes on
    // The 3 s file ends, the end sync runs and the stream frees itself.
    QVERIFY(waitFor([&] { return log.ends == 1; }, 6000));
    // The auto-free stream is freed shortly after its end sync, so looking it up fails.
    QVERIFY(waitFor([&] { return !engine_->channelInfo(h); }, 3000));
    QCOMPARE(Engine::lastError(), int(ErrorHandle));
    // A freed handle reports stopped rather than an error value.
    QCOMPARE(engine_->isActive(h), int(ActiveStopped));

    // Stop frees an auto-free stream at once; a plain one stays.
    const Handle autoFree = openLocal(QStringLiteral("long.mp3"), FlagAutoFree);
    const Handle plain = openLocal(QStringLiteral("long.mp3"));
    QVERIFY(engine_->play(autoFree) && engine_->play(plain));
    QVERIFY(engine_->stop(autoFree) && engine_->stop(plain));
    QVERIFY(!engine_->channelInfo(autoFree));
    QCOMPARE(engine_->isActive(plain), int(ActiveStopped));
    QVERIFY(engine_->freeStream(plain));
    // A second free of the same handle fails with ErrorHandle.
    QVERIFY(!engine_->freeStream(plain));
    QCOMPARE(Engine::lastError(), int(ErrorHandle));
}

void TestEngine::loopFlagRepeatsFile()
{
    const Handle h = openLocal(QStringLiteral("tone.mp3"));
    QVERIFY(h);
    // setFlags returns the flags now set, masked here to the loop bit.
    QCOMPARE(engine_->setFlags(h, FlagLoop, FlagLoop) & FlagLoop, std::int64_t(FlagLoop));
    engine_->setAttribute(h, AttribFreq, 44100 * 4); // 3 s of file in 0.75 s
    QVERIFY(engine_->play(h));
    // The played position must pass 7 s within 6 s at 4× pace. That is more than twice the 3 s
    // file, so playing went past its end.
    QVERIFY(waitFor([&] { return playedSeconds(*engine_, h) > 7.0; }, 6000));
    // Still playing, not ended.
    QCOMPARE(engine_->isActive(h), int(ActivePlaying));
}

void TestEngine::droppedConnectionReconnects()
{
    // The station streams about 2 s, drops, refuses for 1.5 s and comes back.
    const Handle h = engine_->openUrl(utf8(icyUrl("drop.mp3")), NetStreamFlags);
    QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
    opened_.push_back(h);
    std::atomic<int> stalls{0}, resumes{0};
    // The sync's data is non-zero for a resume and zero for a stall.
    engine_->setSync(h, SyncStall, 0, [&](Handle, std::uint32_t data) { ++(data ? resumes : stalls); });
    QVERIFY(engine_->play(h));
    QVERIFY(waitFor([&] { return engine_->isActive(h) == ActiveStalled; }, 8000));
    QVERIFY(waitFor([&] { return engine_->isActive(h) == ActivePlaying; }, 10000));
    // The syncs run on an engine thread: the state can change before they are counted.
    QVERIFY(waitFor([&] { return stalls >= 1 && resumes >= 1; }, 5000));
    // 1 after the reconnect: the download is live again, not finished.
    QCOMPARE(engine_->filePosition(h, FilePosConnected), std::int64_t(1));
    const double before = playedSeconds(*engine_, h);
    // Playback moves on by more than half a second after the reconnect.
    QVERIFY(waitFor([&] { return playedSeconds(*engine_, h) > before + 0.5; }, 5000));
}

void TestEngine::retriesExhaustedEndsStream()
{
    // Two retries against a station that stays gone must end the stream well within 15 s.
    engine_->setConfig(ConfigNetRetries, 2);
    const Handle h = engine_->openUrl(utf8(icyUrl("gone.mp3")), NetStreamFlags);
    QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
    opened_.push_back(h);
    std::atomic<int> ends{0};
    engine_->setSync(h, SyncEnd, 0, [&](Handle, std::uint32_t) { ++ends; });
    QVERIFY(engine_->play(h));
    // -2 is never a connected value, so reading 0 proves a download sync ran and saw the
    // connection closed.
    std::atomic<std::int64_t> connected{-2};
    engine_->setSync(h, SyncDownload, 0,
                     [&](Handle s, std::uint32_t) { connected = engine_->filePosition(s, FilePosConnected); });
    QVERIFY(waitFor([&] { return ends == 1; }, 15000));
    QCOMPARE(connected.load(), std::int64_t(0));
    // Network streams are opened with auto-free: the ended stream is gone.
    QVERIFY(waitFor([&] { return !engine_->channelInfo(h); }, 3000));
    QCOMPARE(engine_->isActive(h), int(ActiveStopped));
}

void TestEngine::frequencyDoublesPace()
{
    const Handle h = openLocal(QStringLiteral("long.mp3"));
    QVERIFY(h);
    // A slide with time 0 sets the rate at once; 88200 is twice the file's 44100.
    QVERIFY(engine_->slideAttribute(h, AttribFreq, 88200, 0));
    QCOMPARE(*engine_->attribute(h, AttribFreq), 88200.0f);
    QVERIFY(engine_->play(h));
    // Lets playback settle before the measured interval.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QElapsedTimer timer;
    timer.start();
    const double start = playedSeconds(*engine_, h);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Played seconds per wall-clock second. For example, 3.0 s of audio in 1.5 s gives 2.0, and
    // anything from 1.8 to 2.2 passes.
    const double pace = (playedSeconds(*engine_, h) - start) / (double(timer.elapsed()) / 1000.0);
    QVERIFY2(std::abs(pace - 2.0) < 0.2, qPrintable(QString::number(pace)));

    // A new stream starts at its own rate.
    const Handle next = openLocal(QStringLiteral("tone.mp3"));
    // The doubled rate belonged to the first stream only.
    QCOMPARE(*engine_->attribute(next, AttribFreq), 44100.0f);
}

void TestEngine::fftPeaksAtTone()
{
    const Handle h = openLocal(QStringLiteral("long.mp3"));
    QVERIFY(h);
    QVERIFY(engine_->play(h));
    QVERIFY(waitFor([&] { return playedSeconds(*engine_, h) > 0.3; }, 3000));
    std::vector<float> bins(512);
    // 512 floats, 2048 bytes, for a 1024-point FFT.
    QCOMPARE(engine_->data(h, bins.data(), DataFft1024), std::int64_t(512 * sizeof(float)));
    QCOMPARE(int(std::max_element(bins.begin(), bins.end()) - bins.begin()), kToneBin);
    // The tone's amplitude is about 0.088: its bin holds about half of that.
    QVERIFY2(bins[kToneBin] > 0.03 && bins[kToneBin] < 0.06, qPrintable(QString::number(bins[kToneBin])));
    // This flag value is refused with -1.
    QCOMPARE(engine_->data(h, bins.data(), 0x80000003), std::int64_t(-1));
}

void TestEngine::recordingMakesValidMp3()
{
    // A name with non-ASCII characters, spaces and dots must be created as given.
    const QString finished = tmp_.filePath(QStringLiteral("电台 93.9 - 20240309180507.mp3"));
    const QString cutOff = tmp_.filePath(QStringLiteral("cut.mp3"));
    const Handle h = openLocal(QStringLiteral("long.mp3"));
    const Handle other = openLocal(QStringLiteral("long.mp3"));
    QVERIFY(h && other);
    QVERIFY(engine_->play(h) && engine_->play(other));
    // Muting changes only the output; the encoder still gets the stream's audio.
    engine_->setAttribute(h, AttribVol, 0.0f); // a muted station still records
    QVERIFY(engine_->startMp3(h, utf8(finished)));
    QVERIFY(engine_->startMp3(other, utf8(cutOff)));
    QVERIFY(engine_->isEncoding(h));
    // h encodes for 2 s. other keeps encoding for another 1 s until it is freed.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    QVERIFY(engine_->stopEncoder(h));
    QVERIFY(!engine_->isEncoding(h));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // Freeing the stream must still close its recording as a valid MP3.
    engine_->freeStream(other); // stops without stopping the encoder first

    const double duration = mp3Duration(finished);
    // 2 s ± 0.3 for h, and 3 s ± 0.3 for other below.
    QVERIFY2(std::abs(duration - 2.0) < 0.3, qPrintable(QString::number(duration)));
    const double cutDuration = mp3Duration(cutOff);
    QVERIFY2(std::abs(cutDuration - 3.0) < 0.3, qPrintable(QString::number(cutDuration)));

    // What was recorded is the tone.
    const Handle replay = engine_->openFile(utf8(finished), 0);
    QVERIFY(replay);
    opened_.push_back(replay);
    QCOMPARE(engine_->channelInfo(replay)->ctype, uint(CtypeMp3));
    QVERIFY(engine_->play(replay));
    QVERIFY(waitFor([&] { return playedSeconds(*engine_, replay) > 0.5; }, 3000));
    // When the recording is replayed, its peak sits at the tone's bin.
    QCOMPARE(peakBin(*engine_, replay), kToneBin);
}

void TestEngine::recordingToBadPathFails()
{
    const Handle h = openLocal(QStringLiteral("long.mp3"));
    QVERIFY(engine_->play(h));
    // The folder does not exist, so startMp3 fails with ErrorCreate and no encoder is left
    // running.
    QVERIFY(!engine_->startMp3(h, utf8(tmp_.filePath(QStringLiteral("no/such/dir/x.mp3")))));
    QCOMPARE(Engine::lastError(), int(ErrorCreate));
    QVERIFY(!engine_->isEncoding(h));
}

// Plays through PulseAudio into the null sink and listens at its monitor: the
// tone comes out, and at a quarter of its level after the volume change.
void TestEngine::pulseOutputAndVolume()
{
    const QString raw = tmp_.filePath(QStringLiteral("monitor.raw"));
    QProcess recorder;
    // Monitor samples go straight to a file, which is read once recording ends.
    recorder.setStandardOutputFile(raw);
    recorder.start(QStringLiteral("parec"), {QStringLiteral("-d"), TestPeers::value("PULSE_SINK") + ".monitor",
                                             QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                                             QStringLiteral("--rate=44100"), QStringLiteral("--latency-msec=20")});
    QVERIFY(recorder.waitForStarted());
    // parec takes a while to deliver: play only once silence is being recorded.
    QVERIFY(waitFor([&] { return QFileInfo(raw).size() > 8820; }, 10000));

    // Device 1 is the null sink, and either init result leaves it current.
    QVERIFY(engine_->init(1) || Engine::lastError() == ErrorAlready);
    const Handle h = openLocal(QStringLiteral("long.mp3"));
    QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
    QVERIFY(engine_->play(h));
    // 1.5 s at full level, then 1.5 s at a quarter.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    QVERIFY(engine_->setAttribute(h, AttribVol, 0.25f));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    engine_->freeStream(h);
    // Freed by hand, so cleanup has nothing left to free.
    opened_.clear();
    // Lets the last samples reach the monitor before parec stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    recorder.terminate();
    recorder.waitForFinished(3000);

    QFile file(raw);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const qsizetype count = bytes.size() / 2;
    // Peak level and zero crossings per 100 ms window.
    std::vector<double> peaks;
    std::vector<int> crossings;
    // 4410 samples per window, 100 ms at 44100 Hz. A trailing partial window is dropped.
    for (qsizetype start = 0; start + 4410 <= count; start += 4410) {
        double peak = 0;
        int cross = 0;
        for (qsizetype i = start; i < start + 4410; ++i) {
            peak = std::max(peak, std::abs(samples[i] / 32768.0));
            // A sign change between neighbouring samples counts as one zero crossing. A 1 kHz tone
            // crosses twice per millisecond, 200 times per window.
            if (i > start && (samples[i - 1] < 0) != (samples[i] < 0))
                ++cross;
        }
        peaks.push_back(peak);
        crossings.push_back(cross);
    }
    // The first window above 0.02 is where the tone starts.
    const auto loud = std::find_if(peaks.begin(), peaks.end(), [](double p) { return p > 0.02; });
    QVERIFY2(loud != peaks.end(), "no sound reached the sink");
    const std::size_t first = std::size_t(loud - peaks.begin());
    // 25 windows must follow it for the checks at +5 and +22.
    QVERIFY2(first + 25 < peaks.size(), qPrintable(QStringLiteral("%1 of %2").arg(first).arg(peaks.size())));
    // Window +5 is 0.5 s into the full-level 1.5 s. Window +22 is 2.2 s in, 0.7 s after the change
    // to 0.25.
    const double full = peaks[first + 5];
    const double quiet = peaks[first + 22];
    QVERIFY2(full > 0.06, qPrintable(QString::number(full)));
    // The quiet level must be 0.21 to 0.29 of the full one.
    QVERIFY2(std::abs(quiet / full - 0.25) < 0.04, qPrintable(QStringLiteral("%1 %2").arg(full).arg(quiet)));
    QVERIFY2(std::abs(crossings[first + 5] - 200) <= 4, qPrintable(QString::number(crossings[first + 5])));
    // Back to "no sound" for the tests that follow.
    engine_->init(DeviceNoSound);
}

// A volume change or a status tick may reach a stream while another thread
// frees it (a station change): the calls either act on the stream or find it
// gone, never on a sound sink that is being destroyed.
void TestEngine::sinkCallsWhileFreeing()
{
    // Streams here play through device 1, the null sink.
    QVERIFY(engine_->init(1) || Engine::lastError() == ErrorAlready);
    // Twenty rounds give the free many chances to meet a call in progress.
    for (int round = 0; round < 20; ++round) {
        const Handle h = engine_->openFile(utf8(mediaFile(QStringLiteral("long.mp3"))), 0);
        QVERIFY2(h, qPrintable(QString::number(Engine::lastError())));
        QVERIFY(engine_->play(h));
        std::atomic<bool> done{false};
        // Keeps changing volume and rate and reading position and state until told to stop.
        std::thread caller([&] {
            float volume = 0.0f;
            while (!done) {
                engine_->setAttribute(h, AttribVol, volume);
                // The volume steps 0, 0.1 and so on up to about 1.0, then back to 0.
                volume = volume > 0.9f ? 0.0f : volume + 0.1f;
                engine_->slideAttribute(h, AttribFreq, 44100, 0);
                engine_->position(h);
                engine_->isActive(h);
            }
        });
        // The stream plays for 30 ms with calls running, then is freed under them.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        engine_->freeStream(h);
        // The caller goes on for 5 ms against the freed handle, where its calls must find the
        // stream gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        done = true;
        caller.join();
    }
    // Back to "no sound".
    engine_->init(DeviceNoSound);
}

QTEST_GUILESS_MAIN(TestEngine)
#include "TestEngine.moc"

/*
 * Checks the engine's pure helpers without a network or a sound device: the playlist parser's
 * entries and playlist detection, the spectrum's peak bin and height, and the frame-run detector's
 * demuxer choice and verdict over crafted bytes. Each data function builds named rows that QTest
 * feeds one by one to the test function of the same name. The byte rows come from frames(), which
 * repeats a fixed header padded out to a frame length, so every boundary and cut in a row is an
 * exact multiple of the frame size plus a known offset.
 */
#include "playback/engine/AudioFrameRun.h"
#include "playback/engine/PlaylistParser.h"
#include "playback/engine/Spectrum.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

using namespace kes::engine;

Q_DECLARE_METATYPE(std::vector<std::string>)

class TestEngineUnits : public QObject {
    Q_OBJECT
private slots:
    void playlistEntries_data();
    void playlistEntries();
    void playlistDetection_data();
    void playlistDetection();
    void spectrumPeak_data();
    void spectrumPeak();
    void frameRunContentTypes();
    void frameRuns_data();
    void frameRuns();
};

// Relative m3u entries are resolved against the list's address, which sits in a directory and
// carries a query: "stream.mp3" resolves against the directory and "/abs/live" against the host,
// and the query is not carried over. PLS entries come back in the order of their FileN numbers,
// not the order in which they appear in the text.
void TestEngineUnits::playlistEntries_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");
    const QString base = QStringLiteral("http://radio.example/lists/a.pls?x=1");
    QTest::addRow("pls ordered by number")
        << QByteArray("[playlist]\r\nFile2=http://s/b\r\nTitle1=x\r\nFile1=http://s/a\r\nNumberOfEntries=2\r\n")
        << QStringList{"http://s/a", "http://s/b"};
    // Comment lines, the empty line and the bytes ahead of #EXTM3U must yield no entries.
    QTest::addRow("m3u with comments and relative entry")
        << QByteArray("\xEF\xBB\xBF#EXTM3U\n#EXTINF:-1,Name\nstream.mp3\n\n/abs/live\nhttp://o/x\n")
        << QStringList{"http://radio.example/lists/stream.mp3", "http://radio.example/abs/live", "http://o/x"};
    // ASX tags and attributes match in any case and with either quote; &amp; is decoded, and a
    // Reference element is not taken for a ref.
    QTest::addRow("asx any case, both quotes")
        << QByteArray("<ASX version=\"3.0\"><Entry><REF HREF='http://s/1?a=1&amp;b=2'/></Entry>"
                      "<entry><ref href=\"http://s/2\" /></entry><Reference>no</Reference></ASX>")
        << QStringList{"http://s/1?a=1&b=2", "http://s/2"};
    // The spaces around the first XSPF location must be trimmed away.
    QTest::addRow("xspf locations") << QByteArray(
        "<?xml version=\"1.0\"?><playlist xmlns=\"http://xspf.org/ns/0/\"><trackList>"
        "<track><location> http://s/x </location></track><track><location>http://s/y</location>"
        "</track></trackList></playlist>")
                                    << QStringList{"http://s/x", "http://s/y"};
    // A local Windows path is not a network address, so it is dropped while the entry after it
    // stays.
    QTest::addRow("local path in a network list is dropped")
        << QByteArray("[playlist]\nFile1=C:\\music\\a.mp3\nFile2=http://s/ok\n") << QStringList{"http://s/ok"};
    QTest::addRow("empty") << QByteArray("[playlist]\nNumberOfEntries=0\n") << QStringList{};
}

void TestEngineUnits::playlistEntries()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    QStringList got;
    // Every row is parsed with this same list address, which relative entries are resolved
    // against.
    for (const auto &entry : PlaylistParser::entries(body.toStdString(), "http://radio.example/lists/a.pls?x=1"))
        got << QString::fromStdString(entry);
    QCOMPARE(got, expected);
}

void TestEngineUnits::playlistDetection_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<bool>("playlist");
    // The extension decides here even with an empty content type, regardless of its case and of
    // the query after it.
    QTest::addRow("pls by name") << "http://s/listen.PLS?sid=1"
                                 << "" << true;
    QTest::addRow("m3u by type") << "http://s/listen"
                                 << "audio/x-mpegurl; charset=utf-8" << true;
    // An HLS list is played as media, so it must not count as a playlist even though its type
    // names mpegurl.
    QTest::addRow("hls is media") << "http://s/live.m3u8"
                                  << "application/vnd.apple.mpegurl" << false;
    QTest::addRow("mp3") << "http://s/live.mp3"
                         << "audio/mpeg" << false;
    QTest::addRow("asx by type") << "http://s/x"
                                 << "video/x-ms-asx" << true;
    // The type still matches with a leading space, mixed case and a parameter after the semicolon.
    QTest::addRow("pls by type, any case and spacing") << "http://s/x"
                                                       << " Audio/X-SCPLS ; charset=gbk" << true;
}

void TestEngineUnits::playlistDetection()
{
    QFETCH(QString, url);
    QFETCH(QString, contentType);
    QFETCH(bool, playlist);
    QCOMPARE(PlaylistParser::looksLikePlaylist(url.toStdString(), contentType.toStdString()), playlist);
}

void TestEngineUnits::spectrumPeak_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("amplitude");
    QTest::addRow("1 kHz full scale") << 1000.0 << 1.0;
    QTest::addRow("5 kHz half scale") << 5000.0 << 0.5;
}

// A sine centred on a bin peaks there at about amplitude/2 (Hann window).
void TestEngineUnits::spectrumPeak()
{
    QFETCH(double, frequency);
    QFETCH(double, amplitude);
    const double rate = 44100;
    // bin is the bin nearest the requested frequency, and exact moves the tone onto that bin's
    // centre so its energy does not split between two bins; for 1000 Hz at 44100 Hz, bin is
    // round(1000 · kSize / 44100).
    const int bin = int(std::lround(frequency * Spectrum::kSize / rate));
    const double exact = bin * rate / Spectrum::kSize;
    std::vector<float> samples(Spectrum::kSize);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(amplitude * std::sin(2 * M_PI * exact * double(i) / rate));
    std::vector<float> out(Spectrum::kBins);
    Spectrum spectrum;
    spectrum.compute(samples.data(), out.data());
    const auto peak = std::max_element(out.begin(), out.end()) - out.begin();
    QCOMPARE(int(peak), bin);
    // The height may miss amplitude/2 by 2 percent of the amplitude: at half scale the peak must
    // lie within 0.01 of 0.25.
    QVERIFY2(std::abs(out[std::size_t(peak)] - amplitude / 2) < 0.02 * amplitude,
             qPrintable(QString::number(out[std::size_t(peak)])));
    // Ten bins away from the peak, the leakage left by the window must be below 0.001.
    QVERIFY(out[std::size_t(bin + 10)] < 0.001);
}

void TestEngineUnits::frameRunContentTypes()
{
    // Types are matched regardless of case, parameters after a semicolon and trailing spaces; Ogg,
    // HTML and an empty type give the empty string, so no frame-run demuxer is chosen.
    const std::vector<std::pair<std::string, std::string>> cases
        = {{"audio/mpeg", "mp3"},  {"Audio/MPEG; charset=UTF-8", "mp3"},
           {"audio/x-mp3", "mp3"}, {"audio/aacp", "aac"},
           {"audio/AAC ", "aac"},  {"audio/ogg", ""},
           {"text/html", ""},      {"", ""}};
    for (const auto &[type, demuxer] : cases)
        QCOMPARE(AudioFrameRun::demuxerForContentType(type), demuxer);
}

namespace {

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, joint stereo: 417 bytes a frame.
const QByteArray kMp3Header("\xFF\xFB\x90\x44", 4);
constexpr int kMp3FrameBytes = 417;
// The same at 48 kHz: 384 bytes.
const QByteArray kMp3Header48k("\xFF\xFB\x94\x44", 4);
// ADTS, AAC LC, 44.1 kHz, stereo, 372 bytes a frame.
const QByteArray kAdtsHeader("\xFF\xF1\x50\x80\x2E\x9F\xFC", 7);
constexpr int kAdtsFrameBytes = 372;

// Each frame is the header followed by 0x11 filler bytes up to frameBytes; an mp3 frame is 4
// header bytes plus 413 filler bytes, so eight frames make 3336 bytes.
QByteArray frames(const QByteArray &header, int frameBytes, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += header + QByteArray(frameBytes - header.size(), '\x11');
    return out;
}

} // namespace

void TestEngineUnits::frameRuns_data()
{
    QTest::addColumn<QByteArray>("demuxer");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("holds");
    // These 150 bytes hold no header, so the detector must search for the first sync before it can
    // count frames.
    const QByteArray partial(150, '\x55'); // the tail of a frame joined midway
    const QByteArray eight = frames(kMp3Header, kMp3FrameBytes, 8);
    QTest::addRow("mp3 joined mid-frame") << QByteArray("mp3") << partial + eight << true;
    // Seven whole frames and the full 4-byte header of the eighth (2923 bytes) still hold; the
    // next row stops one byte short of that header and must fail.
    QTest::addRow("eighth frame cut after its header")
        << QByteArray("mp3") << eight.left(7 * kMp3FrameBytes + 4) << true;
    QTest::addRow("eighth header cut short") << QByteArray("mp3") << eight.left(7 * kMp3FrameBytes + 3) << false;
    // Four frames at 44.1 kHz followed by four at 48 kHz: the test expects a run to keep a single
    // sample rate.
    QTest::addRow("sample rate changes within the run")
        << QByteArray("mp3") << frames(kMp3Header, kMp3FrameBytes, 4) + frames(kMp3Header48k, 384, 4) << false;
    // mid(1) drops the first byte of the second group, so at offset 1668, where the fifth header
    // is due, the byte found is its second byte instead of its first.
    QTest::addRow("one byte lost between frames")
        << QByteArray("mp3") << frames(kMp3Header, kMp3FrameBytes, 4) + frames(kMp3Header, kMp3FrameBytes, 4).mid(1)
        << false;
    QTest::addRow("adts joined mid-frame")
        << QByteArray("aac") << partial + frames(kAdtsHeader, kAdtsFrameBytes, 8) << true;
    // Each demuxer accepts only its own headers, even when the frames are regular.
    QTest::addRow("mp3 frames are not adts") << QByteArray("aac") << eight << false;
    QTest::addRow("adts frames are not mp3") << QByteArray("mp3") << frames(kAdtsHeader, kAdtsFrameBytes, 8) << false;
    QTest::addRow("html page") << QByteArray("mp3") << QByteArray("<!DOCTYPE html><html><body>").repeated(200) << false;
    QByteArray noise(64 * 1024, '\0');
    // With a fixed seed, every run fills the 64 KiB of noise with the same bytes.
    QRandomGenerator random(7);
    for (char &c : noise)
        c = char(random.bounded(256));
    QTest::addRow("noise as mp3") << QByteArray("mp3") << noise << false;
    QTest::addRow("noise as aac") << QByteArray("aac") << noise << false;
    // Every position looks like the start of a sync, yet no valid header follows.
    QTest::addRow("all sync bytes") << QByteArray("mp3") << QByteArray(4096, '\xFF') << false;
    QTest::addRow("empty") << QByteArray("mp3") << QByteArray() << false;
    // A demuxer name other than mp3 or aac never holds, even over good mp3 frames.
    QTest::addRow("other format") << QByteArray("ogg") << eight << false;
}

void TestEngineUnits::frameRuns()
{
    QFETCH(QByteArray, demuxer);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, holds);
    // A copy of exactly that size, so reading past the end shows under ASan.
    std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    QCOMPARE(AudioFrameRun::holdsFrames(demuxer.toStdString(), exact.data(), exact.size()), holds);
}

QTEST_GUILESS_MAIN(TestEngineUnits)
#include "TestEngineUnits.moc"

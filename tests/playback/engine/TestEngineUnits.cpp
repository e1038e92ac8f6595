#include "playback/engine/PlaylistParser.h"
#include "playback/engine/Spectrum.h"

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
};

void TestEngineUnits::playlistEntries_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");
    const QString base = QStringLiteral("http://radio.example/lists/a.pls?x=1");
    QTest::addRow("pls ordered by number")
        << QByteArray("[playlist]\r\nFile2=http://s/b\r\nTitle1=x\r\nFile1=http://s/a\r\nNumberOfEntries=2\r\n")
        << QStringList{"http://s/a", "http://s/b"};
    QTest::addRow("m3u with comments and relative entry")
        << QByteArray("\xEF\xBB\xBF#EXTM3U\n#EXTINF:-1,Name\nstream.mp3\n\n/abs/live\nhttp://o/x\n")
        << QStringList{"http://radio.example/lists/stream.mp3", "http://radio.example/abs/live", "http://o/x"};
    QTest::addRow("asx any case, both quotes")
        << QByteArray("<ASX version=\"3.0\"><Entry><REF HREF='http://s/1?a=1&amp;b=2'/></Entry>"
                      "<entry><ref href=\"http://s/2\" /></entry><Reference>no</Reference></ASX>")
        << QStringList{"http://s/1?a=1&b=2", "http://s/2"};
    QTest::addRow("xspf locations") << QByteArray(
        "<?xml version=\"1.0\"?><playlist xmlns=\"http://xspf.org/ns/0/\"><trackList>"
        "<track><location> http://s/x </location></track><track><location>http://s/y</location>"
        "</track></trackList></playlist>")
                                    << QStringList{"http://s/x", "http://s/y"};
    QTest::addRow("local path in a network list is dropped")
        << QByteArray("[playlist]\nFile1=C:\\music\\a.mp3\nFile2=http://s/ok\n") << QStringList{"http://s/ok"};
    QTest::addRow("empty") << QByteArray("[playlist]\nNumberOfEntries=0\n") << QStringList{};
}

void TestEngineUnits::playlistEntries()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const auto &entry : PlaylistParser::entries(body.toStdString(), "http://radio.example/lists/a.pls?x=1"))
        got << QString::fromStdString(entry);
    QCOMPARE(got, expected);
}

void TestEngineUnits::playlistDetection_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<bool>("playlist");
    QTest::addRow("pls by name") << "http://s/listen.PLS?sid=1"
                                 << "" << true;
    QTest::addRow("m3u by type") << "http://s/listen"
                                 << "audio/x-mpegurl; charset=utf-8" << true;
    QTest::addRow("hls is media") << "http://s/live.m3u8"
                                  << "application/vnd.apple.mpegurl" << false;
    QTest::addRow("mp3") << "http://s/live.mp3"
                         << "audio/mpeg" << false;
    QTest::addRow("asx by type") << "http://s/x"
                                 << "video/x-ms-asx" << true;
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
    QVERIFY2(std::abs(out[std::size_t(peak)] - amplitude / 2) < 0.02 * amplitude,
             qPrintable(QString::number(out[std::size_t(peak)])));
    QVERIFY(out[std::size_t(bin + 10)] < 0.001);
}

QTEST_GUILESS_MAIN(TestEngineUnits)
#include "TestEngineUnits.moc"

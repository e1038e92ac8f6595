/*
 * Tests SpectrumRenderer, which draws FFT bins as bars in an image. Each bin is an 8-pixel-wide
 * column followed by one background column. Each bin keeps a bar level and a peak level that carry
 * over from one frame to the next and fall during silence. column() reads one pixel column into a
 * string of row marks, and fft() pads the given values with zeros up to the full bin count. The
 * tests also cover the pen colour taken from a setting and the per-theme backgrounds.
 */
#include "playback/SpectrumRenderer.h"

#include <QTest>

#include <vector>

using namespace kes;

namespace {
const QColor background(227, 238, 253);
const QColor pen(20, 210, 244);

// Rows of one column, top to bottom: '#' pen, '.' background.
QString column(const QImage &image, int x)
{
    QString rows;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb px = image.pixel(x, y);
        // '?' marks any other colour, so a blended or wrong pixel fails the comparison.
        rows += px == pen.rgb() ? QLatin1Char('#') : px == background.rgb() ? QLatin1Char('.') : QLatin1Char('?');
    }
    return rows;
}

std::vector<float> fft(std::initializer_list<float> first)
{
    // Bins not given stay at zero.
    std::vector<float> bins(SpectrumRenderer::Bins, 0.0f);
    std::copy(first.begin(), first.end(), bins.begin());
    return bins;
}
} // namespace

class TestSpectrum : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A 30 × 6 strip shows bins 0..3 (bin 3 clipped to columns 27..29).
    // Each frame lists the expected rows of bins 0..3; every column of a bin
    // is the same, and the blank column after each bin stays background.
    void framesRiseAndFall_data()
    {
        // From these rows, bars fall by 3 and peaks by 1 each silent frame, neither going below 0.
        // The first frame shows 0.02 held to the height of 6, and -0.0099 giving the same kind of
        // level as a positive value.
        QTest::addColumn<std::vector<float>>("input");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<int>>("peaks");
        QTest::addColumn<QList<int>>("bars");
        // Rows of a level L: the bar fills H−L .. H−1, the peak is row H−L.
        QTest::addRow("1 rise, limit, |negative|")
            << fft({0.0041f, 0.02f, -0.0099f, 0.0061f, 1.0f}) << QStringList{"....##", "######", "..####", "...###"}
            << QList<int>{2, 6, 4, 3} << QList<int>{2, 6, 4, 3};
        QTest::addRow("2 silence") << fft({}) << QStringList{".....#", ".#.###", "...#.#", "....#."}
                                   << QList<int>{1, 5, 3, 2} << QList<int>{0, 3, 1, 0};
        QTest::addRow("3 silence") << fft({}) << QStringList{"......", "..#...", "....#.", ".....#"}
                                   << QList<int>{0, 4, 2, 1} << QList<int>{0, 0, 0, 0};
        // Bin 1 jumps straight to bar 3. Its peak falls from 4 to 3 and then sits on the bar top
        // rather than below it.
        QTest::addRow("4 bar rises under falling peak")
            << fft({0, 0.0061f}) << QStringList{"......", "...###", ".....#", "......"} << QList<int>{0, 3, 1, 0}
            << QList<int>{0, 3, 0, 0};
        QTest::addRow("5 silence") << fft({}) << QStringList{"......", "....#.", "......", "......"}
                                   << QList<int>{0, 2, 0, 0} << QList<int>{0, 0, 0, 0};
    }
    void framesRiseAndFall()
    {
        QFETCH(std::vector<float>, input);
        QFETCH(QStringList, columns);
        QFETCH(QList<int>, peaks);
        QFETCH(QList<int>, bars);
        // One renderer across the rows: the levels carry over from frame to frame.
        static SpectrumRenderer renderer;
        const QImage image = renderer.frame(input, QSize(30, 6), background, pen);
        QCOMPARE(image.size(), QSize(30, 6));
        for (int bin = 0; bin < 4; ++bin) {
            // Bin b covers columns 9b to 9b+7. Bin 3 starts at 27 and is cut off at column 30.
            for (int x = bin * 9; x < std::min(30, bin * 9 + 8); ++x)
                QCOMPARE(column(image, x), columns[bin]);
            if (bin * 9 + 8 < 30)
                QCOMPARE(column(image, bin * 9 + 8), QStringLiteral("......"));
            QCOMPARE(renderer.peak(bin), peaks[bin]);
            QCOMPARE(renderer.bar(bin), bars[bin]);
        }
    }

    void hiddenBinsKeepTheirLevels()
    {
        SpectrumRenderer renderer;
        // Bin 4 lies past the right edge and is not drawn, yet its levels are still kept.
        renderer.frame(fft({0, 0, 0, 0, 1.0f}), QSize(30, 6), background, pen);
        QCOMPARE(renderer.peak(4), 6);
        renderer.frame(fft({}), QSize(30, 6), background, pen);
        // After one silent frame the peak has fallen from 6 to 5 and the bar from 6 to 3.
        QCOMPARE(renderer.peak(4), 5);
        QCOMPARE(renderer.bar(4), 3);
        renderer.reset();
        QCOMPARE(renderer.peak(4), 0);
    }

    void standardStripShows39Bars()
    {
        SpectrumRenderer renderer;
        // Bins 0 to 37 fill columns up to 340, with the blank column at 341. Bin 38 starts at 342
        // and is clipped at 345, which makes 39 bars. Levels are still kept for all 512 bins.
        const QImage image = renderer.frame(std::vector<float>(512, 1.0f), QSize(346, 15), background, pen);
        const QString full(15, QLatin1Char('#'));
        const QString empty(15, QLatin1Char('.'));
        QCOMPARE(column(image, 0), full);
        QCOMPARE(column(image, 341), empty); // blank after bin 37
        QCOMPARE(column(image, 342), full);  // bin 38 starts ...
        QCOMPARE(column(image, 345), full);  // ... and is clipped at the edge
        QCOMPARE(renderer.peak(511), 15);
    }

    void shortInputAndOddValues()
    {
        SpectrumRenderer renderer;
        // Infinity and NaN both give the full height of 4. Bins beyond the input stay at 0.
        const std::vector<float> few{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
        const QImage image = renderer.frame(few, QSize(20, 4), background, pen);
        QCOMPARE(renderer.peak(0), 4);
        QCOMPARE(renderer.peak(1), 4);
        QCOMPARE(renderer.peak(2), 0);
        QCOMPARE(column(image, 0), QStringLiteral("####"));
        // A zero-sized strip gives a null image.
        QVERIFY(renderer.frame(few, QSize(0, 0), background, pen).isNull());
    }

    void colours_data()
    {
        QTest::addColumn<bool>("useDefault");
        QTest::addColumn<qint64>("setting");
        QTest::addColumn<QColor>("expected");
        // With useDefault set, the setting is ignored. Otherwise the setting is read with the low
        // byte as red, the middle byte as green and the high byte as blue.
        QTest::addRow("default colour") << true << qint64(255) << QColor(20, 210, 244);
        QTest::addRow("black") << false << qint64(0) << QColor(0, 0, 0);
        QTest::addRow("low byte is red") << false << qint64(0x0000FF) << QColor(255, 0, 0);
        QTest::addRow("high byte is blue") << false << qint64(0xFF0000) << QColor(0, 0, 255);
        QTest::addRow("mixed") << false << qint64(0x102030) << QColor(0x30, 0x20, 0x10);
    }
    void colours()
    {
        QFETCH(bool, useDefault);
        QFETCH(qint64, setting);
        QFETCH(QColor, expected);
        QCOMPARE(SpectrumRenderer::penColor(useDefault, setting), expected);
    }

    // Indices 1 to 6 have fixed colours. Index 0 and any index out of range return the face colour
    // passed in.
    void themeBackgrounds()
    {
        const QColor face(240, 240, 240);
        const QList<QColor> expected{
            face, {211, 211, 221}, {83, 83, 83}, {214, 214, 214}, {227, 238, 253}, {227, 231, 234}, {243, 243, 243}};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(SpectrumRenderer::themeBackground(i, face), expected[i]);
        QCOMPARE(SpectrumRenderer::themeBackground(-1, face), face);
        QCOMPARE(SpectrumRenderer::themeBackground(7, face), face);
    }
};

QTEST_GUILESS_MAIN(TestSpectrum)
#include "TestSpectrum.moc"

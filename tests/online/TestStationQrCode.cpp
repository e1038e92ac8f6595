/*
 * Checks the QR symbols made for station addresses: each must read back through the zbarimg
 * scanner as exactly the encoded text, too long an address is refused with an error, and fixed
 * rules decide which stations get a code and what picture file name a caption gives. The window
 * tests drive StationQrWindow by calling tick() themselves, with WindowFixture supplying the data
 * folder and a prompter that records every message shown. The last test goes through MainWindow,
 * locating a row in the session's StationTable before each createStationQrWindow call.
 */
#include "app/MainWindow.h"
#include "app/StationQrWindow.h"
#include "catalogue/StationTable.h"
#include "online/StationQrCode.h"
#include "settings/Settings.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kes;

namespace {

// What zbarimg reads from a picture file (the first symbol's text).
QString scan(const QString &file)
{
    // --raw prints only the decoded text and -q drops the scanner's summary lines, so the output
    // can be compared to an address directly.
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    // After 30 seconds a marker is returned; no address equals it, so the caller's comparison
    // fails instead of hanging.
    if (!zbar.waitForFinished(30000))
        return QStringLiteral("<zbarimg did not end>");
    // trimmed() removes the newline zbarimg writes after the symbol's text.
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// Each call writes the same file name in dir, so a second scan in one test overwrites the first
// picture.
QString scanImage(const QImage &image, const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("shown.png"));
    // A failed save yields a marker text, which makes the caller's comparison fail with a readable
    // value.
    return image.save(file) ? scan(file) : QStringLiteral("<not saved>");
}

// Starts from the fixture's audio station, then marks both kind fields as TV and sets the listen
// address that offersCode looks at.
Station tvStation(const QString &name, const QString &address, const QString &listenAddress)
{
    Station s = WindowFixture::audioStation(name, address);
    s.setText(Field::StationKind, Vocab::kTvStation);
    s.setText(Field::VideoKind, Vocab::kTvStation);
    s.setText(Field::ListenAddress, listenAddress);
    return s;
}

} // namespace

class TestStationQrCode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows cover a short stream, a mix of capitals and long digit runs, and a 400-character query
    // string, so each must survive the round trip through encode and the scanner.
    void theSymbolScansBackToTheAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("stream") << "http://127.0.0.1:8000/live.mp3";
        QTest::newRow("digits and capitals (mixed modes)") << "HTTP://127.0.0.1:8000/12345678901234567890/LIVE";
        QTest::newRow("long HLS with a query")
            << "https://127.0.0.1/hls/channel/index.m3u8?token=" + QString(QStringLiteral("a1B2")).repeated(100);
    }
    void theSymbolScansBackToTheAddress()
    {
        QFETCH(QString, address);
        const StationQrCode::Symbol symbol = StationQrCode::encode(address);
        // A null image means encode refused the text; the error text is then printed as the
        // failure reason.
        QVERIFY2(!symbol.image.isNull(), qPrintable(symbol.error));
        // The quiet zone: four white modules on every side.
        for (int i = 0; i < symbol.image.width(); ++i) {
            // Only the top QuietZone rows and the left QuietZone columns are read, and i indexes
            // both x and y, so this relies on the symbol image being square.
            for (int edge = 0; edge < StationQrCode::QuietZone; ++edge) {
                QCOMPARE(symbol.image.pixelColor(i, edge), QColor(Qt::white));
                QCOMPARE(symbol.image.pixelColor(edge, i), QColor(Qt::white));
            }
        }
        QTemporaryDir dir;
        // Each module is enlarged to 4×4 pixels before the picture is saved and scanned.
        QCOMPARE(scanImage(symbol.image.scaled(symbol.image.size() * 4), dir), address);
    }

    void anAddressTooLongForAnySymbolIsRefused()
    {
        // The prefix is 17 characters, so 3089 characters in all are refused here, while the
        // 2817-character address below still gets an image; the limit lies between the two.
        const StationQrCode::Symbol symbol
            = StationQrCode::encode("http://127.0.0.1/" + QString(3 * 1024, QLatin1Char('x')));
        QVERIFY(symbol.image.isNull());
        QVERIFY(!symbol.error.isEmpty());
        QVERIFY(!StationQrCode::encode("http://127.0.0.1/" + QString(2800, QLatin1Char('x'))).image.isNull());
    }

    void offersCode_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("listenAddress");
        QTest::addColumn<bool>("offered");
        // Audio stations always get a code; TV stations only when the listen address ends in
        // .m3u8, compared without case, as "index.M3U8" shows.
        QTest::newRow("audio") << "普通电台"
                               << "" << true;
        QTest::newRow("TV with HLS sound") << "电视台"
                                           << "http://127.0.0.1/tv/index.M3U8" << true;
        QTest::newRow("TV without") << "电视台"
                                    << "http://127.0.0.1/tv/page.html" << false;
        QTest::newRow("TV, empty") << "电视台"
                                   << "" << false;
    }
    void offersCode()
    {
        QFETCH(QString, kind);
        QFETCH(QString, listenAddress);
        QFETCH(bool, offered);
        QCOMPARE(StationQrCode::offersCode(kind, listenAddress), offered);
    }

    // The caption's path separators and each of : * ? " < > | and tab become '_', everything from
    // the last dot on is dropped, and ".bmp" is added; for example "../../etc/x" becomes
    // ".._.._etc_x", is cut at its last dot to ".._.", and ends as ".._..bmp".
    void pictureFileName_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "中国之声"
                               << "中国之声.bmp";
        QTest::newRow("a dot: the extension is replaced") << "CRI.Radio 1"
                                                          << "CRI.bmp";
        QTest::newRow("several dots") << "a.b.c"
                                      << "a.b.bmp";
        QTest::newRow("path separators") << "新闻/财经\\台"
                                         << "新闻_财经_台.bmp";
        QTest::newRow("up and out") << "../../etc/x"
                                    << ".._..bmp";
        QTest::newRow("characters no file name holds") << "a:b*c?\"<>|\td"
                                                       << "a_b_c______d.bmp";
        QTest::newRow("dots only") << ".."
                                   << "..bmp";
    }
    void pictureFileName()
    {
        QFETCH(QString, caption);
        QFETCH(QString, fileName);
        // The folder and the file name are joined with exactly one '/'.
        QCOMPARE(StationQrCode::pictureFileName(QStringLiteral("/qr/folder"), caption),
                 QStringLiteral("/qr/folder/") + fileName);
    }

    void theWindowClosesOnTheNinthTickAndSavesItsPicture()
    {
        WindowFixture app;
        app.prepare();
        Settings settings;
        const QString folder = app.dataPath(QStringLiteral("QR"));
        QVERIFY(QDir().mkpath(folder));
        settings.setValue(SettingKey::QrFolder, folder);
        settings.setValue(SettingKey::QrAutoClose, true);
        settings.setValue(SettingKey::QrAutoSave, true);
        settings.setValue(SettingKey::QrOpenFolder, true);
        const QString address = QStringLiteral("http://127.0.0.1:8000/news.aac");
        // With all three options on, the window starts counting as soon as it is built; the
        // caption "新闻.台" gives the file "新闻.bmp" under the dot rule above.
        StationQrWindow window(settings, QStringLiteral("新闻.台"), StationQrCode::encode(address).image);
        int folderOpened = 0;
        window.setOpenFolder([&] { ++folderOpened; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isCounting());
        // The fixed window size for this symbol; the saved picture below must match the window
        // frame, not only the symbol.
        QCOMPARE(window.size(), QSize(248, 245));

        // Eight ticks leave the window open and nothing saved; only the ninth closes it, saves the
        // picture and opens the folder once.
        for (int tick = 1; tick < 9; ++tick)
            window.tick();
        QVERIFY(window.isVisible());
        const QString file = folder + QStringLiteral("/新闻.bmp");
        QVERIFY(!QFile::exists(file));
        window.tick();
        QVERIFY(!window.isVisible());
        QVERIFY(!window.isCounting());
        QCOMPARE(folderOpened, 1);
        QVERIFY(QFile::exists(file));
        const QImage saved(file, "BMP");
        QCOMPARE(saved.size(), window.frameGeometry().size());
        // The saved BMP of the whole window must still scan back to the address.
        QCOMPARE(scan(file), address);
        QVERIFY(app.prompter->messages.isEmpty());
    }

    void withoutAutoCloseNothingIsSavedAndAFailedSaveKeepsTheWindow()
    {
        WindowFixture app;
        app.prepare();
        Settings settings;
        // The "missing" folder is never created, so the save at the end must fail.
        settings.setValue(SettingKey::QrFolder, app.dataPath(QStringLiteral("missing")));
        settings.setValue(SettingKey::QrAutoSave, true);
        const QImage symbol = StationQrCode::encode(QStringLiteral("http://127.0.0.1/a")).image;
        {
            StationQrWindow window(settings, QStringLiteral("a"), symbol);
            // Auto-save on its own does not start the count.
            QVERIFY(!window.isCounting());
        }
        settings.setValue(SettingKey::QrAutoClose, true);
        StationQrWindow window(settings, QStringLiteral("a"), symbol);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int tick = 0; tick < 9; ++tick)
            window.tick();
        // The failed save shows exactly one error message, and the window stays open instead of
        // closing.
        QCOMPARE(app.prompter->messages.size(), 1);
        QCOMPARE(app.prompter->messages.first().icon, Prompter::Icon::Error);
        QVERIFY(window.isVisible());
    }

    void theMainWindowShowsTheCodeOfTheCurrentRow()
    {
        WindowFixture app;
        app.prepare();
        QVERIFY(app.writeStations({tvStation(QStringLiteral("卫视"), QStringLiteral("http://127.0.0.1/tv/sound.m3u8"),
                                             QStringLiteral("http://127.0.0.1/tv/sound.m3u8")),
                                   tvStation(QStringLiteral("网页台"), QStringLiteral("http://127.0.0.1/tv/"),
                                             QStringLiteral("http://127.0.0.1/tv/page.html")),
                                   WindowFixture::audioStation(QStringLiteral("无地址"), QString())}));
        QVERIFY(app.open());
        StationTable &stations = app.session->stations();
        app.window->goToNode(QStringLiteral("所有电台"));
        QVERIFY(stations.locate(QStringLiteral("卫视")));
        // The window is created for the current row; it is titled with the station's name and
        // shows the code of its listen address.
        std::unique_ptr<StationQrWindow> window(app.window->createStationQrWindow());
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("卫视"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTemporaryDir dir;
        QCOMPARE(scanImage(window->grab().toImage(), dir), QStringLiteral("http://127.0.0.1/tv/sound.m3u8"));
        // The first window is destroyed before the rows that must be refused are located.
        window.reset();

        QVERIFY(stations.locate(QStringLiteral("网页台")));
        // A TV station whose listen address is not HLS is refused with the first message.
        QVERIFY(!app.window->createStationQrWindow());
        QVERIFY(stations.locate(QStringLiteral("无地址")));
        // An audio station with no address is refused with a second message that mentions the
        // code.
        QVERIFY(!app.window->createStationQrWindow());
        stations.setRows({});
        // With no rows at all, the third message asks for a station to be selected.
        QVERIFY(!app.window->createStationQrWindow());
        const QStringList texts = app.prompter->texts();
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts.at(0), QStringLiteral("当前电视台不支持二维码播放！"));
        QVERIFY(texts.at(1).contains(QStringLiteral("二维码")));
        QCOMPARE(texts.at(2), QStringLiteral("请先选中电台|电视台！"));
        // Every refusal is an error shown on top.
        for (const Prompter::Message &message : app.prompter->messages)
            QVERIFY(message.topmost && message.icon == Prompter::Icon::Error);
    }
};

QTEST_MAIN(TestStationQrCode)
#include "TestStationQrCode.moc"

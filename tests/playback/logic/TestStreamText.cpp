/*
 * Unit tests for the text side of playback: decoding stream bytes as UTF-8 or GB18030, pulling the
 * title out of ICY metadata, reading icy- headers, and turning player statuses into hints and
 * error-box text. Each data-driven case pairs a _data slot, which builds rows with QTest::addRow,
 * with a slot of the same name that QFETCHes those columns and compares the result of StreamText
 * or PlayerStatus against them. The cases share no state, so they can run in any order.
 */
#include "playback/PlayerStatus.h"
#include "playback/StreamText.h"

#include <QStringEncoder>
#include <QTest>

using namespace kes;

class TestStreamText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodeUtf8OrGb18030_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString chinese = QStringLiteral("新加坡城市频道 – 周杰伦");
        // The gb18030 row is built with this encoder, so the case stops here if Qt cannot provide
        // the codec.
        QStringEncoder gb("GB18030");
        QVERIFY(gb.isValid());
        QTest::addRow("utf-8") << chinese.toUtf8() << chinese;
        QTest::addRow("gb18030") << QByteArray(gb.encode(chinese)) << chinese;
        // Bytes written as escapes rather than through the encoder: 0xc4 followed by 0xe3 is not
        // valid UTF-8, so decode must fall back to the other encoding.
        QTest::addRow("gbk-only bytes") << QByteArray("\xc4\xe3\xba\xc3") << QStringLiteral("你好");
        QTest::addRow("ascii") << QByteArray("Artist - Song") << QStringLiteral("Artist - Song");
        // Empty bytes decode to an empty string rather than failing.
        QTest::addRow("empty") << QByteArray() << QString();
    }
    void decodeUtf8OrGb18030()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(StreamText::decode(bytes), text);
    }

    void streamTitle_data()
    {
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<bool>("hasTitle");
        // These rows pin where the title ends: a quote or a semicolon alone inside the value does
        // not end it, a value with no semicolon yields nothing, and for 'abc; the character before
        // the semicolon is dropped as if it were the closing quote, giving ab.
        QTest::addRow("plain") << QByteArray("StreamTitle='Artist - Song';StreamUrl='http://x/';")
                               << QByteArray("Artist - Song") << true;
        QTest::addRow("only field") << QByteArray("StreamTitle='Song';") << QByteArray("Song") << true;
        QTest::addRow("quote inside") << QByteArray("StreamTitle='Guns N' Roses - Don't Cry';StreamUrl='';")
                                      << QByteArray("Guns N' Roses - Don't Cry") << true;
        QTest::addRow("semicolon inside")
            << QByteArray("StreamTitle='Live; Part 2';StreamUrl='';") << QByteArray("Live; Part 2") << true;
        QTest::addRow("other field first") << QByteArray("StreamUrl='u';StreamTitle='T';") << QByteArray("T") << true;
        // hasTitle only asks whether the StreamTitle key is there, so the empty, cut and key-only
        // rows report true while the extracted title is empty.
        QTest::addRow("empty title") << QByteArray("StreamTitle='';") << QByteArray() << true;
        QTest::addRow("no semicolon") << QByteArray("StreamTitle='cut") << QByteArray() << true;
        QTest::addRow("unquoted end") << QByteArray("StreamTitle='abc;") << QByteArray("ab") << true;
        QTest::addRow("no title field") << QByteArray("StreamUrl='x';") << QByteArray() << false;
        QTest::addRow("key only") << QByteArray("StreamTitle=") << QByteArray() << true;
        // streamTitle returns raw bytes and does no decoding, so non-UTF-8 bytes come back
        // unchanged.
        QTest::addRow("gb bytes kept") << QByteArray("StreamTitle='\xc4\xe3\xba\xc3';")
                                       << QByteArray("\xc4\xe3\xba\xc3") << true;
    }
    void streamTitle()
    {
        QFETCH(QByteArray, meta);
        QFETCH(QByteArray, title);
        QFETCH(bool, hasTitle);
        QCOMPARE(StreamText::streamTitle(meta), title);
        QCOMPARE(StreamText::hasTitle(meta), hasTitle);
    }

    void headers()
    {
        using Kind = StreamText::Header::Kind;
        QCOMPARE(StreamText::parseHeader("icy-name:Radio X").kind, Kind::Name);
        QCOMPARE(StreamText::parseHeader("icy-name:Radio X").value, QByteArray("Radio X"));
        // Header names match without regard to case and a space after the colon is dropped; icy-br
        // is the kind whose value is rewritten, into "bitrate: 128".
        QCOMPARE(StreamText::parseHeader("Icy-Name: Radio Y").value, QByteArray("Radio Y"));
        QCOMPARE(StreamText::parseHeader("icy-br:128").value, QByteArray("bitrate: 128"));
        QCOMPARE(StreamText::parseHeader("icy-br:128").kind, Kind::Bitrate);
        QCOMPARE(StreamText::parseHeader("icy-genre:Pop").kind, Kind::Other);
        // A cut-off name is not taken as a prefix of icy-name; it falls to Other.
        QCOMPARE(StreamText::parseHeader("icy-nam").kind, Kind::Other);
        // stationName skips the status line and the bitrate header and takes the first icy-name
        // only; the expected text shows its bytes are decoded, and a list with no icy-name gives
        // an empty string.
        const QList<QByteArray> headers{"HTTP/1.0 200 OK", "icy-br:64", "icy-name:\xd6\xd0\xb9\xfa", "icy-name:second"};
        QCOMPARE(StreamText::stationName(headers), QStringLiteral("中国"));
        QCOMPARE(StreamText::stationName({"Content-Type: audio/mpeg"}), QString());
    }

    void statusHints_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("hint");
        // Codes are plain ints here, so the table pins the numeric values of the status codes; the
        // buffering hint appends the value as a percentage (76 gives 76%), and the name hint
        // decodes the text bytes.
        QTest::addRow("connecting") << 0 << qint64(0) << QByteArray() << QStringLiteral("正在连接...");
        QTest::addRow("failed") << 1 << qint64(41) << QByteArray() << QStringLiteral("暂无播放电台");
        QTest::addRow("buffering") << 2 << qint64(76) << QByteArray() << QStringLiteral("电台播放速率... 76%");
        QTest::addRow("name") << 3 << qint64(0) << QByteArray("\xd6\xd0\xb9\xfa") << QStringLiteral("中国");
        // Codes 4, 7 and 8 give no hint at all, so hint() is an empty optional for them.
        QTest::addRow("bitrate") << 4 << qint64(0) << QByteArray("bitrate: 128") << QString();
        QTest::addRow("title") << 7 << qint64(0) << QByteArray("Song") << QString();
        QTest::addRow("headers") << 8 << qint64(0) << QByteArray("HTTP/1.1 200") << QString();
    }
    void statusHints()
    {
        QFETCH(int, code);
        QFETCH(qint64, value);
        QFETCH(QByteArray, text);
        QFETCH(QString, hint);
        const PlayerStatus status{code, value, text};
        QCOMPARE(status.hint().value_or(QString()), hint);
        // has_value is compared on its own because value_or cannot tell an empty optional from one
        // holding an empty string.
        QCOMPARE(status.hint().has_value(), !hint.isEmpty());
    }

    void titleDecodesEitherEncoding()
    {
        // The braces hold commas, so the extra parentheses keep QCOMPARE from splitting its
        // arguments; title() accepts the UTF-8 row and the GB row alike.
        QCOMPARE((PlayerStatus{PlayerStatus::Title, 0, QStringLiteral("周杰伦").toUtf8()}.title()),
                 QStringLiteral("周杰伦"));
        QCOMPARE((PlayerStatus{PlayerStatus::Title, 0, "\xc4\xe3\xba\xc3"}.title()), QStringLiteral("你好"));
    }

    void errorBoxListsEveryCause()
    {
        // errorBoxText joins nine lines with CRLF: the code goes into the second line, the
        // separator must be exactly 30 characters, and entries 4 and 8 are fixed cause lines.
        const QString text = PlayerStatus::errorBoxText(32);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines[0], QStringLiteral("播放失败"));
        QCOMPARE(lines[1], QStringLiteral("(错误代码: 32)"));
        QCOMPARE(lines[2], QStringLiteral("------------------------------"));
        QCOMPARE(lines[2].size(), 30);
        QCOMPARE(lines[4], QStringLiteral("错误代码8: Bass 音频库初始化错误,部分机型可能需要重新插入耳机"));
        QCOMPARE(lines[8], QStringLiteral("错误代码41：文件格式错误或当前电视台不支持收听"));
        // The last cause uses the full-width colon U+FF1A, unlike the ASCII colon in entry 4, and
        // the test holds both forms exactly.
        QVERIFY(lines[8].contains(QChar(0xFF1A)));
        QCOMPARE(PlayerStatus::pluginHint(true), QStringLiteral("插件导入成功"));
        QCOMPARE(PlayerStatus::pluginHint(false), QStringLiteral("插件初始化错误！"));
        // A negative code is printed as given.
        QCOMPARE(PlayerStatus::errorBoxText(-1).split(QStringLiteral("\r\n"))[1], QStringLiteral("(错误代码: -1)"));
    }
};

QTEST_GUILESS_MAIN(TestStreamText)
#include "TestStreamText.moc"

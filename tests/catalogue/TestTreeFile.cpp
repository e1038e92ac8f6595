/*
 * Tests the category tree file. TreeNodeData encodes a CategoryTree as a versioned stream of sized
 * node records. TreeFile wraps that data in a tree-view component stream and keeps the other
 * properties, so reading and writing gives back the same bytes. TreeText is the tab-separated
 * readable form, with escapes, used for fixtures and the tree source. Tests compare against
 * fixtures, check that short, corrupt, oversized or too-deep input is refused with a message and
 * without changing existing state, and run the kescat tree-build and tree-dump commands as a
 * separate process.
 */
#include "catalogue/DelphiStream.h"
#include "catalogue/TreeFile.h"
#include "catalogue/TreeNodeData.h"
#include "catalogue/TreeText.h"

#include "support/TestPeers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

namespace {

// A file that cannot be read ends the run, since every comparison needs it.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QByteArray fixture(const QString &name)
{
    return readAll(TestPeers::fixture("tree/" + name));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

struct Run {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs kescat with a 30-second limit and returns its exit code and both output streams.
Run kescat(const QStringList &args)
{
    QProcess process;
    process.start(KESCAT, args);
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

CategoryTree parsed(const QByteArray &text)
{
    QString error;
    std::optional<CategoryTree> tree = TreeText::parse(text, &error);
    if (!tree)
        qFatal("tree text: %s", qPrintable(error));
    return std::move(*tree);
}

// A null node gives an empty list, so a failed findFirst shows up as a comparison failure rather
// than a crash.
QStringList childTexts(const TreeNode *node)
{
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts << node->child(i)->text;
    return texts;
}

// Splits on single spaces, so the word lists must not contain doubled spaces.
QStringList words(const char *spaced)
{
    return QString::fromUtf8(spaced).split(' ');
}

} // namespace

class TestTreeFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nodeDataHasTheRecordLayout()
    {
        CategoryTree tree;
        TreeNode *root = tree.appendRoot(QStringLiteral("收藏夹"), 5);
        TreeNode *child = root->appendChild(QStringLiteral("A"));
        child->enabled = false;
        child->overlay = 2;
        // The bytes are written out by hand so the test pins the exact record layout. Each record
        // begins with its own size, and the size differs with the text length.
        const QByteArray expected = QByteArray::fromHex("03"
                                                        "01000000" // version, one root
                                                        "24000000"
                                                        "00000000"
                                                        "00000000"
                                                        "05000000"
                                                        "ffffffff" // size 36, image, selected, state, overlay
                                                        "ffffffff"
                                                        "00000000"
                                                        "01000000"
                                                        "01"
                                                        "03"
                                                        "3665cf853959" // expanded, data, 1 child, enabled, 3 chars
                                                        "20000000"
                                                        "00000000"
                                                        "00000000"
                                                        "ffffffff"
                                                        "02000000" // size 32, ..., overlay 2
                                                        "ffffffff"
                                                        "00000000"
                                                        "00000000"
                                                        "00"
                                                        "01"
                                                        "4100"); // disabled, "A"
        QCOMPARE(TreeNodeData::encode(tree), expected);
        const std::optional<CategoryTree> decoded = TreeNodeData::decode(expected);
        QVERIFY(decoded);
        // Decoding the same bytes must give back a tree equal to the one encoded.
        QVERIFY(decoded->sameAs(tree));
    }

    void textsAreLimitedTo255Characters()
    {
        CategoryTree tree;
        tree.appendRoot(QString(TreeNode::MaxTextLength, QChar(0x6587)));
        const QByteArray data = TreeNodeData::encode(tree);
        // A 5-byte header and one record: a 4-byte size, then 30 fixed bytes and two bytes per
        // UTF-16 unit, so the size value for 3 characters is 36.
        QCOMPARE(data.size(), 5 + 4 + 30 + 2 * TreeNode::MaxTextLength);
        QCOMPARE(TreeNodeData::decode(data)->root(0)->text, tree.root(0)->text);

        // At 256 characters the encoder returns an empty array with an error naming the limit, and
        // TreeFile::toStream fails the same way.
        tree.root(0)->text += QLatin1Char('x');
        QString error;
        QVERIFY(TreeNodeData::encode(tree, &error).isEmpty());
        QVERIFY(error.contains("255"));
        TreeFile file;
        QVERIFY(file.toStream(tree).isEmpty());
        QVERIFY(!file.errorString().isEmpty());
    }

    void windowsFileLoadsAndRoundTripsByteForByte()
    {
        const QByteArray original = fixture("rd-windows.dat");
        TreeFile file;
        QVERIFY2(file.read(original), qPrintable(file.errorString()));
        QVERIFY(file.tree().sameAs(parsed(fixture("rd-windows.txt"))));
        QCOMPARE(file.tree().nodeCount(), 8);
        QCOMPARE(file.component().property("OnChange")->toText(), QString("TreeView1Change"));
        QCOMPARE(file.component().property("Font.Name")->toText(), QString("微软雅黑"));
        // Writing the tree back must reproduce the fixture byte for byte, component properties
        // included.
        QCOMPARE(file.toStream(file.tree()), original);

        QTemporaryDir dir;
        const QString path = dir.filePath("rd.dat");
        // Placing other content at the path first shows that save replaces it completely.
        writeFile(path, "old content");
        QVERIFY2(file.save(path, file.tree()), qPrintable(file.errorString()));
        QCOMPARE(readAll(path), original);
        TreeFile again;
        QVERIFY(again.load(path));
        QVERIFY(again.tree().sameAs(file.tree()));
    }

    void recordsOfA64BitBuildAreRead()
    {
        TreeFile file;
        QVERIFY2(file.read(fixture("rd-win64.dat")), qPrintable(file.errorString()));
        QVERIFY(file.tree().sameAs(parsed(fixture("rd-windows.txt"))));
        // Saved again in the 32-bit layout: the Windows fixture exactly.
        QCOMPARE(file.toStream(file.tree()), fixture("rd-windows.dat"));
    }

    void newFileKeepsGroupChanges()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("rd.dat");
        TreeFile file;
        QVERIFY(file.load(KES_TEST_SEED_DIR "/rd.dat"));
        CategoryTree tree = file.tree();
        // The added child's text holds a blank and single quotes, and it must survive the save and
        // reload.
        tree.root(0)->appendChild(QStringLiteral("我的 'Jazz'"));
        QVERIFY(file.save(path, tree));
        TreeFile reloaded;
        QVERIFY(reloaded.load(path));
        QVERIFY(reloaded.tree().sameAs(tree));
        QCOMPARE(reloaded.tree().nodeCount(), 208);
        QCOMPARE(reloaded.component().className, QByteArray("TTreeView"));

        // Saving into a directory that does not exist fails with a message, and loading a missing
        // file fails.
        QVERIFY(!file.save(dir.filePath("missing/rd.dat"), tree));
        QVERIFY(!file.errorString().isEmpty());
        QVERIFY(!reloaded.load(dir.filePath("none.dat")));
    }

    void truncatedOrCorruptNodeDataIsRefused()
    {
        const QByteArray data = TreeNodeData::encode(parsed(fixture("rd-windows.txt")));
        // Every proper prefix of the data, including the empty one, is refused with a message.
        for (qsizetype length = 0; length < data.size(); ++length) {
            QString error;
            QVERIFY2(!TreeNodeData::decode(QByteArray(data.constData(), length), &error),
                     qPrintable(QString::number(length)));
            QVERIFY(!error.isEmpty());
        }
        auto patched = [&](int at, const QByteArray &bytes) {
            QByteArray copy = data;
            copy.replace(at, bytes.size(), bytes);
            return copy;
        };
        QString error;
        // Each patch hits one check in turn: a version byte of 2, a huge node count, a first
        // record size below the 30 fixed bytes, and a text length at offset 5 + 4 + 29, the last
        // fixed byte of the first record, that the record cannot hold.
        QVERIFY(!TreeNodeData::decode(patched(0, "\x02"), &error));
        QVERIFY(error.contains("version 2"));
        QVERIFY(!TreeNodeData::decode(patched(1, QByteArray::fromHex("ffffff7f")), &error));
        QVERIFY(error.contains("node count"));
        QVERIFY(!TreeNodeData::decode(patched(5, QByteArray::fromHex("10000000")), &error)); // size < 30
        QVERIFY(!TreeNodeData::decode(patched(5 + 4 + 29, "\x7f"), &error)); // text longer than its record
        QVERIFY(error.contains("cannot hold"));

        // Single-byte corruptions with four values at every offset may still decode, but any
        // refusal must carry a message, and none may crash.
        for (qsizetype at = 0; at < data.size(); ++at) {
            for (char replacement : {char(0x00), char(0x01), char(0x7F), char(0xFF)}) {
                QByteArray corrupted = data;
                corrupted[at] = replacement;
                if (!TreeNodeData::decode(corrupted, &error))
                    QVERIFY(!error.isEmpty());
            }
        }

        TreeFile file;
        // A read cut to 100 bytes fails and leaves the tree empty.
        QVERIFY(!file.read(fixture("rd-windows.dat").left(100)));
        QVERIFY(!file.errorString().isEmpty());
        QVERIFY(file.tree().isEmpty()); // a failed read changes nothing
    }

    void deepTreesAreRefused()
    {
        // One record more than MaxDepth allows must be refused with an error about a tree deeper
        // than allowed.
        QByteArray data = "\x03" + QByteArray::fromHex("01000000");
        for (int i = 0; i <= CategoryTree::MaxDepth; ++i)
            data
                += QByteArray::fromHex("1e000000 00000000 00000000 ffffffff ffffffff ffffffff 00000000 01000000 01 00");
        QString error;
        QVERIFY(!TreeNodeData::decode(data, &error));
        QVERIFY2(error.contains("deeper"), qPrintable(error));
    }

    void textFormRoundTrips()
    {
        // Parsing then formatting reproduces both the fixture and the repository's tree source
        // byte for byte.
        for (const QByteArray &text : {fixture("rd-windows.txt"), readAll(KES_TEST_FIXTURES "/../../data/tree.txt")})
            QCOMPARE(TreeText::format(parsed(text)), text);
        // CRLF line ends, a BOM and blank lines are read too.
        const CategoryTree crlf = parsed("\xEF\xBB\xBF"
                                         "a\t0\t0\t1\t-1\t-1\r\n\r\n  b\t0\t0\t-1\t-1\t-1\r\n");
        QCOMPARE(TreeText::format(crlf), QByteArray("a\t0\t0\t1\t-1\t-1\n  b\t0\t0\t-1\t-1\t-1\n"));
    }

    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "流行乐"
                               << "流行乐";
        QTest::newRow("inner blanks") << "a b "
                                      << "a b ";
        QTest::newRow("leading blank") << " a"
                                       << "\\sa";
        QTest::newRow("two leading blanks") << "  a"
                                            << "\\s a";
        QTest::newRow("controls") << "a\\b\tc\nd\re"
                                  << "a\\\\b\\tc\\nd\\re";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("surrogate pair") << QString::fromUcs4(U"𝄞a") << QString::fromUcs4(U"𝄞a");
        QTest::newRow("lone surrogates") << QString(QChar(0xD834)) + "a" + QChar(0xDD1E) << "\\uD834a\\uDD1E";
    }
    void escapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(TreeText::escape(text), escaped);
        // unescape returns an optional, so a successful unescape is compared as a filled optional.
        QCOMPARE(TreeText::unescape(escaped), std::optional<QString>(text));
    }

    // Each row holds a bad text and a part of the expected message; lines count from 1. Indents go
    // two spaces per level, and a line has six fields or a seventh enabled flag (0 or 1), so four
    // and eight fields both fail.
    void badTextFormIsRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QByteArray ok = "a\t0\t0\t-1\t-1\t-1\n";
        QTest::newRow("odd indent") << ok + " b\t0\t0\t-1\t-1\t-1\n"
                                    << "line 2: indent";
        QTest::newRow("first line indented") << QByteArray("  a\t0\t0\t-1\t-1\t-1\n") << "line 1: indented deeper";
        QTest::newRow("skips a level") << ok + "    b\t0\t0\t-1\t-1\t-1\n"
                                       << "line 2: indented deeper";
        QTest::newRow("too few fields") << QByteArray("a\t0\t0\t-1\n") << "line 1: expected";
        QTest::newRow("too many fields") << QByteArray("a\t0\t0\t-1\t-1\t-1\t1\t1\n") << "line 1: expected";
        QTest::newRow("not a number") << QByteArray("a\t0\tx\t-1\t-1\t-1\n") << "\"x\" is not an index";
        QTest::newRow("out of range") << QByteArray("a\t0\t4294967296\t-1\t-1\t-1\n") << "not an index";
        QTest::newRow("bad enabled") << QByteArray("a\t0\t0\t-1\t-1\t-1\t2\n") << "enabled";
        QTest::newRow("bad escape") << QByteArray("a\\x\t0\t0\t-1\t-1\t-1\n") << "escape";
        QTest::newRow("trailing backslash") << QByteArray("a\\\t0\t0\t-1\t-1\t-1\n") << "escape";
        QTest::newRow("short \\u") << QByteArray("a\\uD83\t0\t0\t-1\t-1\t-1\n") << "escape";
        QTest::newRow("too long") << QByteArray(256, 'x') + "\t0\t0\t-1\t-1\t-1\n"
                                  << "longer than 255";
        QTest::newRow("not utf-8") << QByteArray("\xff\xfe\t0\t0\t-1\t-1\t-1\n") << "UTF-8";
    }
    void badTextFormIsRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QString error;
        QVERIFY(!TreeText::parse(text, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    // The shipped rd.dat is its readable source, node for node (whatever
    // their number), with the categories below.
    void shippedTreeIsItsSourceWithTheCategories()
    {
        TreeFile file;
        QVERIFY2(file.load(KES_TEST_SEED_DIR "/rd.dat"), qPrintable(file.errorString()));
        const CategoryTree &tree = file.tree();
        QFile source(KES_TREE_SOURCE);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray sourceText = source.readAll();
        QString error;
        const std::optional<CategoryTree> parsed = TreeText::parse(sourceText, &error);
        QVERIFY2(parsed, qPrintable(error));
        // Comparing formatted text checks every node and field, whatever the number of nodes.
        QCOMPARE(TreeText::format(tree), TreeText::format(*parsed));
        QCOMPARE(childTexts(&tree.top()), words("收藏夹 所有电台"));
        QCOMPARE(childTexts(tree.root(0)), words("根目录"));
        QCOMPARE(childTexts(tree.root(1)),
                 words("本地媒体 今日收听 特别推荐 听力快车 报刊杂志 电影轮播 流派 语种 国内电台 外语学习 PG18+ Kindle "
                       "外媒中文台 用户自定义 电视台 电台任务"));
        QCOMPARE(
            childTexts(tree.findFirst("流派")),
            words("新闻 新闻综合 特色中国 财经 财经台 摇滚乐 交通台 流行乐 动漫游戏 网络电台 生活资讯 电影电视剧 "
                  "故事广播 戏曲小说 体育台 体育频道 女性频道 教育频道 私家车 旅游频道 文艺广播 娱乐频道 RAP 综合 "
                  "轻音乐 脱口秀 校园广播 乡村音乐 谈话节目 社区广播 购物频道 舞曲 爵士乐 经典老歌 经典打击乐 古典乐 "
                  "电子音乐 城市节拍 布鲁斯 佛教 基督教 圣诞音乐 喜剧频道 成人时代"));
        QCOMPARE(
            childTexts(tree.findFirst("语种")),
            words("华语 英语 粤语 客家语 闽南语 德语 日语 俄语 韩语 泰语 法语 藏语 蒙古语 维吾尔语 西班牙语 葡萄牙语 "
                  "瑞典语 印地语 荷兰语 越南语 挪威语 捷克语 丹麦语 马来语 冰岛语 印尼语 芬兰语 意大利语 匈牙利语 "
                  "乌克兰语 土耳其语 罗马尼亚语 克罗地亚语 南非语"));
        QCOMPARE(
            childTexts(tree.findFirst("国内电台")),
            words("中央台 港澳台 安徽 北京 重庆 福建 甘肃 广东 广西 贵州 海南 河北 河南 黑龙江 湖北 湖南 吉林 江苏 "
                  "江西 辽宁 内蒙古 宁夏 青海 山东 山西 陕西 上海 四川 天津 西藏 新疆 云南 浙江"));
        QCOMPARE(childTexts(tree.findFirst("外语学习")), words("粤语 英语 法语 西班牙语 俄语 德语 日语"));
        QCOMPARE(childTexts(tree.findFirst("电视台")), words("中国 国外"));
        QCOMPARE(
            childTexts(tree.findFirst("中国")),
            words("北京 上海 广东 中央台 港澳台 安徽 浙江 重庆 福建 甘肃 广西 贵州 海南 河北 河南 黑龙江 湖北 湖南 "
                  "吉林 江苏 江西 辽宁 内蒙古 青海 山东 陕西 山西 四川 天津 西藏 新疆 云南 网络台 佛教"));
        QCOMPARE(childTexts(tree.findFirst("国外")), words("亚洲 欧洲 美洲 非洲 大洋洲"));
        QCOMPARE(childTexts(tree.findFirst("亚洲")),
                 words("日本 韩国 印度 泰国 越南 新加坡 菲律宾 缅甸 卡塔尔 马来西亚"));
        QCOMPARE(childTexts(tree.findFirst("欧洲")),
                 words("法国 德国 西班牙 英国 土耳其 俄罗斯 意大利 瑞士 葡萄牙 爱尔兰 荷兰"));
        QCOMPARE(childTexts(tree.findFirst("美洲")), words("美国 加拿大 阿根廷"));
        QCOMPARE(childTexts(tree.findFirst("非洲")), words("南非 摩洛哥 利比亚"));
        QCOMPARE(childTexts(tree.findFirst("大洋洲")), words("澳大利亚 新西兰"));

        const QHash<QString, int> stateImages{{"收藏夹", 5},   {"所有电台", 1}, {"本地媒体", 3},    {"今日收听", 13},
                                              {"特别推荐", 2}, {"听力快车", 4}, {"报刊杂志", 10},   {"电影轮播", 16},
                                              {"流派", 1},     {"语种", 1},     {"国内电台", 1},    {"外语学习", 14},
                                              {"PG18+", 15},   {"Kindle", 8},   {"外媒中文台", 12}, {"用户自定义", 7},
                                              {"电视台", 11},  {"电台任务", 9}};
        int withState = 0;
        // QCOMPARE returns from the function it is in, so the checks run in a lambda invoked at
        // once. The callback then returns false to stop the walk after the first failing node.
        tree.walk([&](TreeNode *node, int depth) {
            // Only nodes at depth 0 or 1 whose text is in the map carry a state image. Deeper
            // nodes, such as the 中国 under 电视台, must have -1.
            const bool listed = depth <= 1 && stateImages.contains(node->text);
            withState += listed;
            [&] {
                QCOMPARE(node->stateImage, listed ? stateImages.value(node->text) : -1);
                QCOMPARE(node->image, 0);
                QCOMPARE(node->selectedImage, node->image);
                QCOMPARE(node->overlay, -1);
                QVERIFY(node->enabled);
            }();
            return !QTest::currentTestFailed();
        });
        // The number of nodes with a state image must equal the map's size.
        QCOMPARE(withState, stateImages.size());
    }

    void kescatBuildsAndDumps()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("out.dat");
        const QString source = TestPeers::fixture("tree/rd-windows.txt");
        // Text to file, file back to text: the dump must equal the source, and dumping the Windows
        // fixture must give the same text.
        Run run = kescat({"tree-build", source, out});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(kescat({"tree-dump", out}).out, fixture("rd-windows.txt"));
        QCOMPARE(kescat({"tree-dump", TestPeers::fixture("tree/rd-windows.dat")}).out, fixture("rd-windows.txt"));
        // Dump, then build: the same node data as the original file.
        TreeFile built;
        QVERIFY(built.load(out));
        TreeFile original;
        QVERIFY(original.load(TestPeers::fixture("tree/rd-windows.dat")));
        // The node data built from text must match the original file's node data.
        QCOMPARE(TreeNodeData::encode(built.tree()), TreeNodeData::encode(original.tree()));

        const QString bad = dir.filePath("bad.txt");
        writeFile(bad, "a\t0\t0\t-1\t-1\t-1\n   b\t0\t0\t-1\t-1\t-1\n");
        run = kescat({"tree-build", bad, dir.filePath("bad.dat")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("line 2"), run.err.constData());
        QVERIFY(!QFile::exists(dir.filePath("bad.dat")));
        const QString truncated = dir.filePath("truncated.dat");
        // A file one byte short gives exit code 1, nothing on stdout and the file name on stderr.
        // With no file argument the exit code is also 1.
        writeFile(truncated, fixture("rd-windows.dat").chopped(1));
        run = kescat({"tree-dump", truncated});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.contains("truncated.dat"));
        QCOMPARE(kescat({"tree-dump"}).exitCode, 1);
    }
};

QTEST_GUILESS_MAIN(TestTreeFile)
#include "TestTreeFile.moc"

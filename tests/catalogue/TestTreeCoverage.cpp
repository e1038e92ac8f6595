/*
 * Tests TreeCoverage::measure, which takes the catalogue nodes of a parsed category tree, builds a
 * filter text for each and counts the table rows each filter shows. It also tests the kescat
 * tree-check command, which runs the same measurement from a tree file and a table file and fails
 * when a node shows no station. Trees come from the tab-separated text form parsed by TreeText.
 * Tables are built in memory and saved to a temporary directory for the command.
 */
#include "catalogue/StationTable.h"
#include "catalogue/TreeCoverage.h"
#include "catalogue/TreeText.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

namespace {

// Every kind of node: user rows, pages, the local view, rule nodes with and
// without stations.
const QByteArray SmallTree = "收藏夹\t0\t0\t5\t-1\t-1\n"
                             "  根目录\t0\t0\t-1\t-1\t-1\n"
                             "  爵士\t0\t0\t-1\t-1\t-1\n"
                             "所有电台\t0\t0\t1\t-1\t-1\n"
                             "  本地媒体\t0\t0\t3\t-1\t-1\n"
                             "  今日收听\t0\t0\t13\t-1\t-1\n"
                             "  听力快车\t0\t0\t4\t-1\t-1\n"
                             "  流派\t0\t0\t1\t-1\t-1\n"
                             "    新闻\t0\t0\t-1\t-1\t-1\n"
                             "    爵士乐\t0\t0\t-1\t-1\t-1\n"
                             "  外语学习\t0\t0\t14\t-1\t-1\n"
                             "    英语\t0\t0\t-1\t-1\t-1\n"
                             "  PG18+\t0\t0\t15\t-1\t-1\n"
                             "  用户自定义\t0\t0\t7\t-1\t-1\n"
                             "  未归类\t0\t0\t-1\t-1\t-1\n"
                             "  电视台\t0\t0\t11\t-1\t-1\n"
                             "    中国\t0\t0\t-1\t-1\t-1\n"
                             "      佛教\t0\t0\t-1\t-1\t-1\n"
                             "  电台任务\t0\t0\t9\t-1\t-1\n";

// Every row is in 中国 with its region in Custom2. tv sets the video kind 电视台 so the TV nodes have
// something to match.
Station station(const QString &name, const QString &category, const QString &region, bool tv = false)
{
    Station s;
    s.setText(Field::Name, name);
    s.setText(Field::Category, category);
    s.setText(Field::Country, QStringLiteral("中国"));
    s.setText(Field::Custom2, region);
    if (tv)
        s.setText(Field::VideoKind, QStringLiteral("电视台"));
    return s;
}

std::vector<Station> smallTable()
{
    return {station("中央台中国之声", "新闻", "中央台"), station("China Plus", "英语", "中央台"),
            station("大爱电视", "佛教", "佛教", true)};
}

// A tree text that fails to parse ends the whole run, since every test here depends on it.
CategoryTree smallTree()
{
    QString error;
    std::optional<CategoryTree> tree = TreeText::parse(SmallTree, &error);
    if (!tree)
        qFatal("tree text: %s", qPrintable(error));
    return std::move(*tree);
}

// One "path count" line per node, in the order measure returns them.
QString report(const QList<TreeCoverage::Node> &nodes)
{
    QStringList lines;
    for (const TreeCoverage::Node &node : nodes)
        lines << QStringLiteral("%1 %2").arg(node.path).arg(node.rows);
    return lines.join(QLatin1Char('\n'));
}

struct Run {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs the built kescat binary named by KESCAT and waits up to 60 seconds for it.
Run kescat(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(KESCAT), args);
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class TestTreeCoverage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only catalogue nodes are measured; the local view counts with its fallback.
    void measuresTheCatalogueNodes()
    {
        StationTable table;
        table.setRows(smallTable());
        // Only the listed nodes are returned. 收藏夹 and several 所有电台 children such as 今日收听 and 电台任务
        // have no line.
        const QList<TreeCoverage::Node> nodes = TreeCoverage::measure(smallTree(), table);
        QCOMPARE(report(nodes), QStringLiteral("所有电台/本地媒体 1\n"
                                               "所有电台/流派 3\n"
                                               "所有电台/流派/新闻 1\n"
                                               "所有电台/流派/爵士乐 0\n"
                                               "所有电台/外语学习 0\n"
                                               "所有电台/外语学习/英语 1\n"
                                               "所有电台/电视台 1\n"
                                               "所有电台/电视台/中国 1\n"
                                               "所有电台/电视台/中国/佛教 1"));
        // Filter texts are kept verbatim, spacing included, so they can be shown or parsed again.
        QCOMPARE(nodes.first().filterText, QStringLiteral("电台名称 ='中央台*'"));
        QCOMPARE(nodes.last().filterText, QStringLiteral("视频类型='电视台'and 自定义2 =  '佛教'"));
    }

    // A node text with a quote still gives a filter that parses.
    void quotedNodeTextsParse()
    {
        QString error;
        // A category text with single quotes has to be quoted inside its filter. An empty error
        // and one matching row show that the filter parsed and worked.
        const std::optional<CategoryTree> tree = TreeText::parse("所有电台\t0\t0\t1\t-1\t-1\n"
                                                                 "  流派\t0\t0\t1\t-1\t-1\n"
                                                                 "    Rock'n'Roll\t0\t0\t-1\t-1\t-1\n",
                                                                 &error);
        QVERIFY2(tree, qPrintable(error));
        StationTable table;
        table.setRows({station("Oldies", "Rock'n'Roll", "美洲")});
        const QList<TreeCoverage::Node> nodes = TreeCoverage::measure(*tree, table);
        // The two nodes are 流派 and its child Rock'n'Roll.
        QCOMPARE(nodes.size(), 2);
        QCOMPARE(nodes.last().rows, 1);
        QVERIFY(nodes.last().error.isEmpty());
    }

    // kescat tree-check: names the empty nodes and fails; the shipped tree and
    // seed table pass (the build runs the same check).
    void kescatTreeCheck()
    {
        QTemporaryDir dir;
        StationTable table;
        table.setRows(smallTable());
        QVERIFY(table.saveAs(dir.filePath("small.cds")));
        QFile tree(dir.filePath("tree.txt"));
        QVERIFY(tree.open(QIODevice::WriteOnly) && tree.write(SmallTree) == SmallTree.size());
        tree.close();

        // The small tree has two nodes that show nothing here, so the check names both on stderr,
        // reports the count and exits with 1.
        Run run = kescat({"tree-check", tree.fileName(), dir.filePath("small.cds")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("所有电台/流派/爵士乐 shows no station"), run.err.constData());
        QVERIFY(run.err.contains("所有电台/外语学习 shows no station"));
        QVERIFY(run.err.contains("2 node(s)"));

        // With --list the seed files pass, and each node is written to stdout as a tab-separated
        // path and filter line.
        run = kescat({"tree-check", KES_TEST_SEED_DIR "/rd.dat", KES_TEST_SEED_DIR "/rd.cds", "--list"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.out.contains("\t所有电台/外语学习/日语\t电台类别 =  '日语'\n"));
        QVERIFY(run.out.contains("\t所有电台/电视台/中国/佛教\t"));

        // A missing table argument or a tree file that does not exist also gives exit code 1.
        QCOMPARE(kescat({"tree-check", tree.fileName()}).exitCode, 1);
        QCOMPARE(kescat({"tree-check", dir.filePath("none.dat"), dir.filePath("small.cds")}).exitCode, 1);
    }
};

QTEST_GUILESS_MAIN(TestTreeCoverage)
#include "TestTreeCoverage.moc"

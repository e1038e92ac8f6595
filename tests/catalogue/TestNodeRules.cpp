/*
 * Checks NodeRules, which turns a tree node's text, its parent's text and a root flag into a
 * NodeSelection. A NodeSelection holds an optional filter text, whether filtering applies, the
 * page to show, captions and flags. Table rows pin the exact filter text for each kind of node,
 * and the helper filters are compared as plain text too. Further slots load the seed tree file and
 * parse every filter it yields with FilterExpression. They then run several filters against
 * hand-made rows to confirm the rows kept, and check the random pick of two suggestions.
 */
#include "catalogue/FilterExpression.h"
#include "catalogue/NodeRules.h"
#include "catalogue/TreeFile.h"

#include <QSet>
#include <QTest>

using namespace kes;

using Page = NodeSelection::Page;
// Needed so Page can be used as a QTest column type and fetched with QFETCH.
Q_DECLARE_METATYPE(NodeSelection::Page)

namespace {
// Marks "the previous filter text stays" in the tables.
const QString Keep = QStringLiteral("<keep>");

// A station row given as field name -> text.
class Row : public FilterRow {
public:
    // Fields not listed stay null QString, which the filter treats as the empty text.
    Row(std::initializer_list<std::pair<Field, QString>> values)
    {
        for (const auto &[field, text] : values)
            m_texts[fieldIndex(field)] = text;
    }
    QStringView text(Field field) const override { return m_texts[fieldIndex(field)]; }

private:
    std::array<QString, kFieldCount> m_texts;
};

// Always compares case-sensitively, and the row texts are never folded.
bool matches(const QString &filter, const Row &row)
{
    return FilterExpression::parse(filter).matches(row, false);
}
} // namespace

class TestNodeRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Columns: node text, parent text, root flag, expected filter (or Keep), whether filtering
    // applies, and the page. Expected filters are compared as exact text, so the double blank
    // after = matters.
    void filterOfEveryKindOfNode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("root");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("filtering");
        QTest::addColumn<Page>("page");

        const Page grid = Page::StationGrid;
        QTest::addRow("root 收藏夹") << "收藏夹"
                                     << "" << true << "收藏 =  '★' or 电台分组 <>''" << true << grid;
        // A root 所有电台 keeps the previous filter and turns filtering off, unlike 所有电台 under another
        // node, which sets an empty filter.
        QTest::addRow("root 所有电台") << "所有电台"
                                       << "" << true << Keep << false << grid;
        QTest::addRow("根目录") << "根目录"
                                << "收藏夹" << false << "收藏 =  '★'" << true << grid;
        QTest::addRow("group") << "爵士"
                               << "收藏夹" << false << "电台分组 =  '爵士'" << true << grid;
        QTest::addRow("group with quote") << "Tom's"
                                          << "收藏夹" << false << "电台分组 =  'Tom''s'" << true << grid;
        // Under 收藏夹 every text becomes a group comparison, even one that names a category or
        // another special node. The parent is decided before the text.
        QTest::addRow("group named like a category") << "英语"
                                                     << "收藏夹" << false << "电台分组 =  '英语'" << true << grid;
        QTest::addRow("group named 所有电台") << "所有电台"
                                              << "收藏夹" << false << "电台分组 =  '所有电台'" << true << grid;
        QTest::addRow("group named 国内电台") << "国内电台"
                                              << "收藏夹" << false << "电台分组 =  '国内电台'" << true << grid;
        QTest::addRow("genre") << "摇滚乐"
                               << "流派" << false << "电台类别 =  '摇滚乐'" << true << grid;
        QTest::addRow("genre 佛教") << "佛教"
                                    << "流派" << false << "电台类别 =  '佛教'" << true << grid;
        QTest::addRow("language 英语") << "英语"
                                       << "语种" << false << "语言类型 =  '英语'" << true << grid;
        QTest::addRow("language 粤语") << "粤语"
                                       << "语种" << false << "语言类型 =  '粤语'" << true << grid;
        QTest::addRow("language 韩语") << "韩语"
                                       << "语种" << false << "语言类型 =  '韩语'" << true << grid;
        // The same 英语 gives a category comparison here but a language comparison under 语种: the
        // parent chooses the field.
        QTest::addRow("learning 英语") << "英语"
                                       << "外语学习" << false << "电台类别 =  '英语'" << true << grid;
        QTest::addRow("learning 粤语") << "粤语"
                                       << "外语学习" << false << "电台类别 =  '粤语'" << true << grid;
        QTest::addRow("learning 西班牙语") << "西班牙语"
                                           << "外语学习" << false << "电台类别 =  '西班牙语'" << true << grid;
        for (const char *category : {"外语学习", "外媒中文台", "用户自定义", "特别推荐", "PG18+", "电影轮播"})
            QTest::addRow("category %s", category)
                << category << "所有电台" << false << QStringLiteral("电台类别 =  '%1'").arg(category) << true << grid;
        // 宗教精选 yields its category filter even under an unrelated parent.
        QTest::addRow("宗教精选") << "宗教精选"
                                  << "X" << false << "电台类别 =  '宗教精选'" << true << grid;
        QTest::addRow("今日收听") << "今日收听"
                                  << "所有电台" << false << "自定义1 =  '今日收听'" << true << grid;
        QTest::addRow("电视台") << "电视台"
                                << "所有电台" << false << "视频类型='电视台'" << true << grid;
        QTest::addRow("TV 中国") << "中国"
                                 << "电视台" << false << "视频类型='电视台'and 电台国家='中国'" << true << grid;
        // 国外 under 电视台 means television with any country other than 中国.
        QTest::addRow("TV 国外") << "国外"
                                 << "电视台" << false << "视频类型='电视台'and 电台国家<>'中国'" << true << grid;
        for (const char *continent : {"亚洲", "欧洲", "美洲", "非洲", "大洋洲"})
            QTest::addRow("continent %s", continent)
                << continent << "国外" << false << QStringLiteral("视频类型='电视台'and 自定义2='%1'").arg(continent)
                << true << grid;
        QTest::addRow("TV country") << "日本"
                                    << "亚洲" << false << "视频类型='电视台'and 电台国家 =  '日本'" << true << grid;
        QTest::addRow("TV country 新西兰")
            << "新西兰"
            << "大洋洲" << false << "视频类型='电视台'and 电台国家 =  '新西兰'" << true << grid;
        // The same region text gives a radio filter under 国内电台 and a television filter under 中国.
        QTest::addRow("radio region") << "北京"
                                      << "国内电台" << false << "视频类型<>'电视台'and 自定义2 =  '北京'" << true
                                      << grid;
        QTest::addRow("TV region") << "北京"
                                   << "中国" << false << "视频类型='电视台'and 自定义2 =  '北京'" << true << grid;
        // 佛教 under 中国 is read as a region, not as the genre it is under 流派.
        QTest::addRow("TV region 佛教") << "佛教"
                                        << "中国" << false << "视频类型='电视台'and 自定义2 =  '佛教'" << true << grid;
        QTest::addRow("国内电台") << "国内电台"
                                  << "所有电台" << false << "视频类型<>'电视台'and 电台国家='中国'" << true << grid;
        // An empty but present filter text, which keeps all rows, differs from Keep, which leaves
        // the old filter in place.
        QTest::addRow("语种 shows all") << "语种"
                                        << "所有电台" << false << "" << true << grid;
        QTest::addRow("流派 shows all") << "流派"
                                        << "所有电台" << false << "" << true << grid;
        QTest::addRow("所有电台 below a node") << "所有电台"
                                               << "X" << false << "" << true << grid;
        // These nodes keep the previous filter but still filter, and several switch to their own
        // page.
        QTest::addRow("本地媒体") << "本地媒体"
                                  << "所有电台" << false << Keep << true << grid;
        QTest::addRow("听力快车") << "听力快车"
                                  << "所有电台" << false << Keep << true << Page::Listening;
        QTest::addRow("报刊杂志") << "报刊杂志"
                                  << "所有电台" << false << Keep << true << Page::ReadingRoom;
        QTest::addRow("Kindle") << "Kindle"
                                << "所有电台" << false << Keep << true << Page::Kindle;
        // 电台任务 switches to the plan grid and keeps rows whose plan type is not empty.
        QTest::addRow("电台任务") << "电台任务"
                                  << "所有电台" << false << "计划类型 <> ''" << true << Page::PlanGrid;
        QTest::addRow("unknown keeps filter") << "某节点"
                                              << "所有电台" << false << Keep << true << grid;
        // An unknown root keeps the filter and turns filtering off, like the root 所有电台.
        QTest::addRow("unknown root") << "某节点"
                                      << "" << true << Keep << false << grid;
    }
    // In every row, the selection handling runs exactly when filtering is on, and the search box
    // and highlighted row are always reset.
    void filterOfEveryKindOfNode()
    {
        QFETCH(QString, text);
        QFETCH(QString, parent);
        QFETCH(bool, root);
        QFETCH(QString, filter);
        QFETCH(bool, filtering);
        QFETCH(Page, page);
        const NodeSelection s = NodeRules::select(text, parent, root);
        QCOMPARE(s.filterText.value_or(Keep), filter);
        QCOMPARE(s.filtering, filtering);
        QCOMPARE(s.page, page);
        // Every node but a bare root runs the selection handling with its view.
        QCOMPARE(s.runSelectionHandling, filtering);
        QVERIFY(s.clearSearchBox);
        QVERIFY(s.resetHighlightedRow);
    }

    // Columns: node, parent, expected favourite caption, window title, and whether the
    // custom-station menu and the local province view apply.
    void extrasOfSpecialNodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("favouriteCaption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("customMenu");
        QTest::addColumn<bool>("local");
        // Only 收藏夹 and 根目录 get 取消收藏; the other nodes here get 添加收藏.
        QTest::addRow("收藏夹") << "收藏夹"
                                << ""
                                << "取消收藏"
                                << "" << false << false;
        QTest::addRow("根目录") << "根目录"
                                << "收藏夹"
                                << "取消收藏"
                                << "" << false << false;
        QTest::addRow("group") << "爵士"
                               << "收藏夹"
                               << "添加收藏"
                               << "" << false << false;
        QTest::addRow("genre") << "新闻"
                               << "流派"
                               << "添加收藏"
                               << "" << false << false;
        QTest::addRow("用户自定义") << "用户自定义"
                                    << "所有电台"
                                    << "添加收藏"
                                    << "" << true << false;
        QTest::addRow("PG18+") << "PG18+"
                               << "所有电台"
                               << "添加收藏"
                               << "" << false << false;
        QTest::addRow("本地媒体") << "本地媒体"
                                  << "所有电台"
                                  << "添加收藏"
                                  << "" << false << true;
        // Only these three nodes set a window title, and it equals the node text.
        QTest::addRow("听力快车") << "听力快车"
                                  << "所有电台"
                                  << "添加收藏"
                                  << "听力快车" << false << false;
        QTest::addRow("报刊杂志") << "报刊杂志"
                                  << "所有电台"
                                  << "添加收藏"
                                  << "报刊杂志" << false << false;
        QTest::addRow("Kindle") << "Kindle"
                                << "所有电台"
                                << "添加收藏"
                                << "Kindle" << false << false;
    }
    void extrasOfSpecialNodes()
    {
        QFETCH(QString, text);
        QFETCH(QString, parent);
        QFETCH(QString, favouriteCaption);
        QFETCH(QString, title);
        QFETCH(bool, customMenu);
        QFETCH(bool, local);
        // The root flag is derived from an empty parent, so the 收藏夹 row counts as a root.
        const NodeSelection s = NodeRules::select(text, parent, parent.isEmpty());
        QCOMPARE(s.favouriteCaption, favouriteCaption);
        QCOMPARE(s.windowTitle, title);
        QCOMPARE(s.customStationMenuAllowed, customMenu);
        QCOMPARE(s.localProvinceView, local);
    }

    // q() wraps text in single quotes and doubles each inner quote: in "a'b''c" one quote becomes
    // two and two become four.
    void quoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "新闻"
                               << "'新闻'";
        QTest::newRow("empty") << ""
                               << "''";
        QTest::newRow("inner quotes") << "a'b''c"
                                      << "'a''b''''c'";
        QTest::newRow("only a quote") << "'"
                                      << "''''";
    }
    void quoting()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(NodeRules::q(text), quoted);
    }

    // Without 省 the text becomes a like-contains on 自定义2; with 省 it becomes a prefix comparison.
    // In the 省 rows, 广东省深圳市 keeps 广东, 省广东 keeps 广东 and "湖北 省" drops the blank. A lone 省 leaves
    // '*', which keeps every row, and an empty text gives '%%', which does the same.
    void localProvinceFilter_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("filter");
        QTest::newRow("city") << "北京"
                              << "自定义2 like'%北京%'";
        QTest::newRow("offered 哈尔滨") << "哈尔滨"
                                        << "自定义2 like'%哈尔滨%'";
        QTest::newRow("province with 省") << "广东省"
                                          << "自定义2 ='广东*'";
        QTest::newRow("province and city") << "广东省深圳市"
                                           << "自定义2 ='广东*'";
        QTest::newRow("blank before 省") << "湖北 省"
                                         << "自定义2 ='湖北*'";
        QTest::newRow("省 first") << "省广东"
                                  << "自定义2 ='广东*'";
        QTest::newRow("only 省") << "省"
                                 << "自定义2 ='*'";
        QTest::newRow("quote") << "O'Hare"
                               << "自定义2 like'%O''Hare%'";
        QTest::newRow("quote with 省") << "A'省"
                                       << "自定义2 ='A''*'";
        QTest::newRow("empty") << ""
                               << "自定义2 like'%%'";
    }
    void localProvinceFilter()
    {
        QFETCH(QString, province);
        QFETCH(QString, filter);
        QCOMPARE(NodeRules::localProvinceFilter(province), filter);
    }

    // The helpers trim surrounding blanks and tabs and double any quote. Their spacing around =
    // and like differs from filter to filter, and each is compared as exact text.
    void menuFilters()
    {
        QCOMPARE(NodeRules::centralStationsFilter(), QString("电台名称 ='中央台*'"));
        QCOMPARE(NodeRules::moreCategoryFilter(" 流行乐 "), QString("电台类别='流行乐'"));
        QCOMPARE(NodeRules::moreCountryFilter("Côte d'Ivoire\t"), QString("电台国家='Côte d''Ivoire'"));
        QCOMPARE(NodeRules::interestFilter("新闻", "中国"), QString("(电台类别='新闻') and (电台国家='中国')"));
        QCOMPARE(NodeRules::offlineLocalMessage(), QString("本地电台库导入出错,请检查是否联网或稍后再试！"));
        QCOMPARE(NodeRules::noLocalStationsQuestion(),
                 QString("未找到您所在的省份或直辖市，是否希望直接导入中央人民普通电台？"));
    }

    // Loads the seed tree, asks select() about every node and collects each filter text present;
    // nodes that keep the previous filter add nothing. Filters built from quoted names are added,
    // the total must exceed 190, and any parse failure reports the filter with its message.
    void everyFilterParsesInTheFilterLanguage()
    {
        TreeFile file;
        QVERIFY(file.load(KES_TEST_SEED_DIR "/rd.dat"));
        QStringList filters;
        file.tree().walk([&](TreeNode *node, int) {
            const NodeSelection s = NodeRules::select(node->text, node->parentText(), file.tree().isRoot(node));
            if (s.filterText)
                filters << *s.filterText;
            return true;
        });
        // value() throws std::bad_optional_access if select() returns no filter; a group under 收藏夹
        // always yields one in the tables above.
        filters << NodeRules::select("Tom's 'best'", "收藏夹", false).filterText.value()
                << NodeRules::localProvinceFilter("广东省") << NodeRules::localProvinceFilter("O'Hare")
                << NodeRules::centralStationsFilter() << NodeRules::moreCategoryFilter("新闻")
                << NodeRules::moreCountryFilter("中国") << NodeRules::interestFilter("新闻", "It's");
        QVERIFY(filters.size() > 190);
        for (const QString &filter : filters) {
            try {
                FilterExpression::parse(filter);
            } catch (const FilterSyntaxError &e) {
                QFAIL(qPrintable(filter + ": " + e.message()));
            }
        }
    }

    // The plain row has null favourite and group, both read as '', so it fails each term of the
    // 收藏夹 filter. The starred row passes on 收藏 and the grouped row on the group <> '' term.
    void filtersSelectTheIntendedRows()
    {
        const Row starred{{Field::Favourite, "★"}};
        const Row grouped{{Field::Group, "爵士"}};
        const Row plain{{Field::Name, "某台"}};
        const QString favourites = NodeRules::select("收藏夹", "", true).filterText.value();
        QVERIFY(matches(favourites, starred) && matches(favourites, grouped) && !matches(favourites, plain));
        const QString rootGroup = NodeRules::select("根目录", "收藏夹", false).filterText.value();
        // 根目录 keeps only starred rows, so a grouped row without a star is left out.
        QVERIFY(matches(rootGroup, starred) && !matches(rootGroup, grouped));

        // VideoKind is "" in the radio row, which differs from 电视台, so the radio filter's <> term
        // passes.
        const Row guangdongRadio{{Field::Custom2, "广东"}, {Field::VideoKind, ""}};
        const Row guangdongTv{{Field::Custom2, "广东"}, {Field::VideoKind, "电视台"}};
        const QString radio = NodeRules::select("广东", "国内电台", false).filterText.value();
        const QString tv = NodeRules::select("广东", "中国", false).filterText.value();
        QVERIFY(matches(radio, guangdongRadio) && !matches(radio, guangdongTv));
        QVERIFY(matches(tv, guangdongTv) && !matches(tv, guangdongRadio));
        // "广东省" gives the prefix '广东*', which matches "广东"; "广东" gives a like-contains that
        // matches as well. "广西省" gives '广西*', which fails.
        QVERIFY(matches(NodeRules::localProvinceFilter("广东省"), guangdongRadio));
        QVERIFY(matches(NodeRules::localProvinceFilter("广东"), guangdongRadio));
        QVERIFY(!matches(NodeRules::localProvinceFilter("广西省"), guangdongRadio));

        const Row central{{Field::Name, "中央台音乐之声"}};
        QVERIFY(matches(NodeRules::centralStationsFilter(), central));
        QVERIFY(!matches(NodeRules::centralStationsFilter(), plain));
        // This European TV row passes the continent filter under 国外 and the 国外 filter under 电视台,
        // since 法国 is not 中国. It fails the 中国 filter.
        const Row european{{Field::VideoKind, "电视台"}, {Field::Custom2, "欧洲"}, {Field::Country, "法国"}};
        QVERIFY(matches(NodeRules::select("欧洲", "国外", false).filterText.value(), european));
        QVERIFY(matches(NodeRules::select("国外", "电视台", false).filterText.value(), european));
        QVERIFY(!matches(NodeRules::select("中国", "电视台", false).filterText.value(), european));
    }

    // A fixed seed makes the first checks repeatable. An empty or one-item list yields no
    // suggestions, and two items yield both in either order.
    void suggestionsAreTwoDifferentRows()
    {
        QRandomGenerator random(7);
        QVERIFY(NodeRules::pickSuggestions({}, random).isEmpty());
        QVERIFY(NodeRules::pickSuggestions({"唯一"}, random).isEmpty()); // the items keep their captions
        const QStringList both = NodeRules::pickSuggestions({"a", "b"}, random);
        QCOMPARE(QSet<QString>(both.begin(), both.end()), (QSet<QString>{"a", "b"}));

        const QStringList names{"a", "b", "c", "d", "e"};
        QSet<QString> firstPicks;
        // Over 200 seeds the pick is always two distinct names from the list, and each of the five
        // names is picked first at least once.
        for (quint32 seed = 0; seed < 200; ++seed) {
            QRandomGenerator seeded(seed);
            const QStringList picked = NodeRules::pickSuggestions(names, seeded);
            QCOMPARE(picked.size(), 2);
            QVERIFY(picked[0] != picked[1]);
            QVERIFY(names.contains(picked[0]) && names.contains(picked[1]));
            firstPicks.insert(picked[0]);
        }
        QCOMPARE(firstPicks.size(), names.size()); // every row can be suggested
    }
};

// Creates a QCoreApplication without GUI support before running the slots.
QTEST_GUILESS_MAIN(TestNodeRules)
#include "TestNodeRules.moc"

// Browsing on the real main window: node rules with their exact filter texts and
// row sets, the search box in both modes, the window's and the grid's keys, the
// tray and grid menus, the compact layout and the local-province view.

#include "app/AppSession.h"
#include "app/GridMenu.h"
#include "app/MainWindow.h"
#include "app/SearchBar.h"
#include "app/StationGrid.h"
#include "app/TopStrip.h"
#include "app/TrayMenu.h"
#include "app/UserDataSeeder.h"
#include "catalogue/SearchController.h"
#include "platform/NetworkState.h"
#include "settings/SettingLists.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace kes;

namespace {

// One catalogue station as UTF-8 literals. An empty video text makes it a radio row and any text
// makes it a TV row; region is written into Custom2, which the node and search filters read as the
// region field.
struct Row {
    const char *name;
    const char *country;
    const char *category;
    const char *language;
    const char *video;
    const char *region;
};

// A small catalogue where each search case has a station that must and one
// that must not be found.
const Row SearchRows[] = {
    {"BBC World Service", "英国", "新闻", "英语", "", "外国"},
    {"Radio BBC", "英国", "新闻", "英语", "", "外国"},
    {"BBC Radio 1", "英国", "综合", "英语", "", "外国"},
    {"bbc news tv", "英国", "新闻", "英语", "电视台", "外国"},
    {"CNN BBC Mix", "美国", "新闻", "英语", "", "外国"},
    {"中央人民广播电台", "中国", "新闻", "华语", "", "中央台"},
    {"Voice of 中华", "中国", "综合", "华语", "", "福建"},
    {"Radio Ab", "中国", "流行乐", "中文Abc", "", "上海"},
    {"北京交通广播", "中国", "交通台", "华语", "", "北京"},
};

// Turns every SearchRows entry into a Station, in table order, so row indexes match the array.
// QString::fromUtf8 is needed because the literals hold Chinese text.
std::vector<Station> searchStations()
{
    std::vector<Station> rows;
    for (const Row &r : SearchRows) {
        Station s;
        s.setText(Field::Name, QString::fromUtf8(r.name));
        s.setText(Field::Country, QString::fromUtf8(r.country));
        s.setText(Field::Category, QString::fromUtf8(r.category));
        s.setText(Field::Language, QString::fromUtf8(r.language));
        s.setText(Field::VideoKind, QString::fromUtf8(r.video));
        s.setText(Field::Custom2, QString::fromUtf8(r.region));
        // Tests only the first character of video: an empty string gives "普通电台". "bbc news tv",
        // the only row with "电视台", is therefore the only TV station in the set.
        s.setText(Field::StationKind, QString::fromUtf8(*r.video ? "电视台" : "普通电台"));
        rows.push_back(s);
    }
    return rows;
}

} // namespace

// Every test slot runs on a main window that init() opens through WindowFixture and cleanup()
// resets, so no test sees another's rows, filter, focus or forced network state.
class TestBrowse : public QObject {
    Q_OBJECT

    WindowFixture m_app;

    // The table holds both the full row set (rows(), rowCount()) and the filtered view (count(),
    // viewRow()). The tests compare the two to tell the filter's effect from the data.
    StationTable &stations() { return m_app.session->stations(); }
    QLineEdit *box() { return m_app.window->searchBar()->box(); }

    // Sorted so comparisons ignore view order. The expected lists are written in QString's
    // code-unit order: upper-case Latin before lower-case, and Latin before Chinese. For example
    // "BBC World Service" precedes "bbc news tv", and "中…" precedes "北…".
    QStringList viewNames()
    {
        QStringList names;
        for (int row = 0; row < stations().count(); ++row)
            names.append(stations().viewRow(row).text(Field::Name));
        names.sort();
        return names;
    }
    // The window's Alt+M action (bare X servers give no active window, so the
    // shortcut is triggered through its action).
    void pressAltM()
    {
        // Triggers the first action whose shortcut is Alt+M and returns. QFAIL is reached only
        // when no action carries it, which ends the calling test.
        for (QAction *action : m_app.window->actions()) {
            if (action->shortcut() == QKeySequence(Qt::ALT | Qt::Key_M))
                return action->trigger();
        }
        QFAIL("no Alt+M action");
    }
    // The box's base colour is how the search reports a miss. The tests expect white while rows
    // are found and (255, 235, 205) when nothing matches.
    QColor boxColour() { return box()->palette().color(QPalette::Base); }
    // Replaces every row with the nine-station set and clears the filter, so the view starts with
    // all nine rows.
    void useSearchStations()
    {
        stations().setRows(searchStations());
        stations().setFiltered(false);
    }
    // Types characters into the box as key presses (Chinese ones included).
    void typeInBox(const QString &text)
    {
        // Focus goes to the box first, so the box is the focus widget while the keys are
        // delivered. windowKeysPlayPresetsAndToggleOutsideTreeAndBox relies on this to check that
        // digits only type there.
        box()->setFocus();
        typeKeys(text);
    }
    void typeKeys(const QString &text)
    {
        for (QChar ch : text) {
            // Qt's key code for a letter is its upper-case code point, so 'b' becomes 0x42 with
            // text "b". The apostrophe (0x27) and space (0x20) keep their own codes. Non-ASCII
            // characters such as '中' get key 0 and travel in the event text alone.
            const int key = ch.unicode() < 0x80 ? ch.toUpper().unicode() : 0;
            // sendEvent delivers at once, so each character has reached the box before the next
            // press is built. The release is sent too, so every character is a complete press and
            // release.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box(), &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box(), &release);
        }
    }

private Q_SLOTS:
    // Data is seeded and the network forced online before open(), so the window opens with both in
    // place. A failed open() stops the test in init.
    void init()
    {
        m_app.prepare();
        UserDataSeeder::seedMissing();
        NetworkState::force(NetworkState::Forced::Online);
        QVERIFY(m_app.open());
    }
    // Lifting the forced network state matters for tests that force Offline: the next init()
    // forces Online again from a neutral state.
    void cleanup()
    {
        m_app.reset();
        NetworkState::force(NetworkState::Forced::No);
    }

    // ---- category tree ------------------------------------------------------

    void nodesFilterWithTheirExactTexts_data()
    {
        // parent and text locate the tree node to click. filter is the exact filter string the
        // table must then hold.
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filter");
        // Field index compared against value. -1 skips the field check, so every row passes it.
        QTest::addColumn<int>("field"); // -1: no field condition
        QTest::addColumn<QString>("value");
        // Matched against whether VideoKind is "电视台". -1 accepts both kinds.
        QTest::addColumn<int>("television"); // 1 TV only, 0 no TV, -1 either
        // Filter texts are compared character for character, including the two spaces after "=" in
        // the node rules and the missing space before "and".
        QTest::addRow("genre") << "流派"
                               << "新闻"
                               << "电台类别 =  '新闻'" << int(Field::Category) << "新闻" << -1;
        QTest::addRow("language") << "语种"
                                  << "英语"
                                  << "语言类型 =  '英语'" << int(Field::Language) << "英语" << -1;
        // Under "外语学习" the language names filter by Category, not by Language as under "语种".
        // Compare the English and Cantonese rows in both places.
        QTest::addRow("learning english is a category") << "外语学习"
                                                        << "英语"
                                                        << "电台类别 =  '英语'" << int(Field::Category) << "英语" << -1;
        QTest::addRow("learning cantonese is a category")
            << "外语学习"
            << "粤语"
            << "电台类别 =  '粤语'" << int(Field::Category) << "粤语" << -1;
        QTest::addRow("cantonese language") << "语种"
                                            << "粤语"
                                            << "语言类型 =  '粤语'" << int(Field::Language) << "粤语" << -1;
        // Domestic nodes exclude TV (television 0). Their region children filter on Custom2, while
        // the domestic node itself filters on Country.
        QTest::addRow("domestic region") << "国内电台"
                                         << "北京"
                                         << "视频类型<>'电视台'and 自定义2 =  '北京'" << int(Field::Custom2) << "北京"
                                         << 0;
        QTest::addRow("domestic") << "所有电台"
                                  << "国内电台"
                                  << "视频类型<>'电视台'and 电台国家='中国'" << int(Field::Country) << "中国" << 0;
        QTest::addRow("tv") << "所有电台"
                            << "电视台"
                            << "视频类型='电视台'" << -1 << "" << 1;
        QTest::addRow("tv china") << "电视台"
                                  << "中国"
                                  << "视频类型='电视台'and 电台国家='中国'" << int(Field::Country) << "中国" << 1;
        QTest::addRow("tv china region") << "中国"
                                         << "北京"
                                         << "视频类型='电视台'and 自定义2 =  '北京'" << int(Field::Custom2) << "北京"
                                         << 1;
        QTest::addRow("tv country") << "欧洲"
                                    << "英国"
                                    << "视频类型='电视台'and 电台国家 =  '英国'" << int(Field::Country) << "英国" << 1;
        // Under "国外", a continent filters on the Custom2 region rather than on Country, unlike a
        // country node such as "英国" under "欧洲".
        QTest::addRow("continent overrides")
            << "国外"
            << "亚洲"
            << "视频类型='电视台'and 自定义2='亚洲'" << int(Field::Custom2) << "亚洲" << 1;
        QTest::addRow("foreign media") << "所有电台"
                                       << "外媒中文台"
                                       << "电台类别 =  '外媒中文台'" << int(Field::Category) << "外媒中文台" << -1;
        // The "流派" and "语种" group nodes clear the filter to an empty string. With no field or TV
        // condition, expected counts every row.
        QTest::addRow("genres shows all") << "所有电台"
                                          << "流派"
                                          << "" << -1 << "" << -1;
        QTest::addRow("languages shows all") << "所有电台"
                                             << "语种"
                                             << "" << -1 << "" << -1;
    }
    void nodesFilterWithTheirExactTexts()
    {
        QFETCH(QString, parent);
        QFETCH(QString, text);
        QFETCH(QString, filter);
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(int, television);
        // node() finds the child by parent and text. An invalid index means the seeded tree lacks
        // it, and the test stops before clicking.
        const QModelIndex index = m_app.node(parent, text);
        QVERIFY(index.isValid());
        m_app.clickNode(index);
        QCOMPARE(m_app.window->categoryTree()->currentIndex(), index);
        QCOMPARE(stations().filter(), filter);
        // Still true after the empty filter of the group nodes, so "filtered" does not mean the
        // filter text is non-empty.
        QVERIFY(stations().isFiltered());
        // The view is exactly the rows the rule describes.
        int expected = 0;
        // Recounts from the full rows with the rule's own condition instead of trusting the
        // filter. For "tv china" only rows with Country "中国" and VideoKind "电视台" count; the grid
        // model must show the same number.
        for (const Station &row : stations().rows()) {
            const bool tv = row.text(Field::VideoKind) == QStringLiteral("电视台");
            if (field >= 0 && row.text(Field(field)) != value)
                continue;
            if (television >= 0 && tv != bool(television))
                continue;
            ++expected;
        }
        QCOMPARE(stations().count(), expected);
        QCOMPARE(m_app.window->stationGrid()->model()->rowCount(), expected);
    }

    // The reading room's nodes show their pages with their titles; a station
    // node shows the station page again.
    void pageNodesShowTheirPages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        // Pages 1 to 3 of mainPages. Page 0 is the station grid, which the station-node check
        // below expects.
        QTest::addRow("listening") << "听力快车" << 1;
        QTest::addRow("reading room") << "报刊杂志" << 2;
        QTest::addRow("e-reader") << "Kindle" << 3;
    }
    void pageNodesShowTheirPages()
    {
        QFETCH(QString, text);
        QFETCH(int, page);
        m_app.clickNode(m_app.session->tree().findFirst(text));
        QCOMPARE(m_app.window->mainPages()->currentIndex(), page);
        QCOMPARE(m_app.window->windowTitle(), text);
        // Returns to page 0 before clicking a station node. backToStations() then has to restore
        // the window title "Kestrune", which the page node replaced.
        m_app.window->mainPages()->setCurrentIndex(0);
        m_app.clickNode(m_app.node("流派", "新闻"));
        QCOMPARE(m_app.window->mainPages()->currentIndex(), 0);
        m_app.window->backToStations();
        QCOMPARE(m_app.window->windowTitle(), QString("Kestrune"));
    }

    // A right press must select the node as a left click does and apply its filter, so a context
    // menu acts on the node under the pointer.
    void rightPressSelectsTheNode()
    {
        QTreeView *tree = m_app.window->categoryTree();
        const QModelIndex index = m_app.session->tree().findFirst("外媒中文台");
        QTest::mousePress(tree->viewport(), Qt::RightButton, {}, tree->visualRect(index).center());
        QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, tree->visualRect(index).center());
        QCOMPARE(tree->currentIndex(), index);
        QCOMPARE(stations().filter(), QString("电台类别 =  '外媒中文台'"));
    }

    void favouritesButtonAndItsShortcutMenu()
    {
        QToolButton *button = m_app.window->goToFavouritesButton();
        QCOMPARE(button->toolTip(), QString("切换至收藏夹 Ctrl + T"));
        QStringList captions;
        // Separators become empty strings, so the comparison also fixes where the separator sits.
        for (QAction *action : button->menu()->actions())
            captions.append(action->isSeparator() ? QString() : action->text());
        QCOMPARE(captions, (QStringList{"所有电台", "本地媒体", "今日收听", "报刊杂志", "外语学习", "", "外媒中文台",
                                        "用户自定义", "电影轮播", "国内电台", "电台任务"}));
        // Index 9 counts the separator at index 5: 0 "所有电台" … 4 "外语学习", 5 separator, 6 "外媒中文台", 7
        // "用户自定义", 8 "电影轮播", 9 "国内电台".
        button->menu()->actions().at(9)->trigger();
        QCOMPARE(m_app.window->categoryTree()->currentIndex().data().toString(), QString("国内电台"));
        button->click();
        QCOMPARE(m_app.window->categoryTree()->currentIndex().data().toString(), QString("收藏夹"));
        QVERIFY(m_app.window->blindBoxButton()->isVisibleTo(m_app.window.get()));
    }

    void aGroupUnderFavouritesShowsItsRows()
    {
        // addGroup returns the new node under the favourites node. Indexes 3, 7 and 9 below assume
        // the seeded table has at least ten rows.
        QModelIndex group = m_app.session->tree().addGroup(QStringLiteral("晨间"));
        QVERIFY(group.isValid());
        std::vector<Station> rows = stations().rows();
        rows[3].setText(Field::Group, QStringLiteral("晨间"));
        rows[7].setText(Field::Group, QStringLiteral("晨间"));
        rows[9].setText(Field::Favourite, QStringLiteral("★"));
        stations().setRows(rows);
        m_app.clickNode(group);
        QCOMPARE(stations().filter(), QString("电台分组 =  '晨间'"));
        // Two rows carry the group. The favourites node then shows 1 starred row plus 2 grouped
        // rows, which makes 3.
        QCOMPARE(stations().count(), 2);
        // The favourites node: starred rows plus every grouped row.
        m_app.clickNode(m_app.session->tree().findFirst("收藏夹"));
        QCOMPARE(stations().count(), 3);
    }

    void stationTasksDisableSearchingPlayingAndRecording()
    {
        TopStrip *top = m_app.window->topStrip();
        // Each control's objectName is printed by QVERIFY2 on failure, to tell which of the five
        // stayed enabled.
        const QList<QWidget *> controls{box(), m_app.window->goToFavouritesButton(), top->playButton, top->recordButton,
                                        top->volumeBar};
        // The tasks node filters on a non-empty plan type and disables searching, favourites,
        // play, record and volume. Any ordinary node enables them all again.
        m_app.clickNode(m_app.session->tree().findFirst("电台任务"));
        QCOMPARE(stations().filter(), QString("计划类型 <> ''"));
        for (QWidget *control : controls)
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        m_app.clickNode(m_app.node("流派", "新闻"));
        for (QWidget *control : controls)
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    }

    void localProvinceView_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("province");
        // Enqueued before the click, because the question about a missing province is asked during
        // the click itself.
        QTest::addColumn<int>("answer"); // Prompter::Answer for the question
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("message");
        // Offline, the node shows the error message and keeps the earlier "新闻" filter and row
        // count.
        QTest::addRow("offline") << false << "北京" << int(Prompter::Answer::Ok) << "电台类别 =  '新闻'"
                                 << "本地电台库导入出错,请检查是否联网或稍后再试！";
        // A municipality such as "北京" is matched with like '%…%'. A name ending in "省" is matched
        // as a prefix with the "省" dropped: "广东省" gives '广东*'.
        QTest::addRow("municipality") << true << "北京" << int(Prompter::Answer::Ok) << "自定义2 like'%北京%'"
                                      << "";
        QTest::addRow("province with 省") << true << "广东省" << int(Prompter::Answer::Ok) << "自定义2 ='广东*'"
                                          << "";
        // An unknown province asks to load central stations. Ok filters names by '中央台*' and moves
        // the tree to "所有电台"; Cancel keeps the like filter on the unknown name.
        QTest::addRow("nothing found, central stations")
            << true << "火星" << int(Prompter::Answer::Ok) << "电台名称 ='中央台*'"
            << "未找到您所在的省份或直辖市，是否希望直接导入中央人民普通电台？";
        QTest::addRow("nothing found, declined")
            << true << "火星" << int(Prompter::Answer::Cancel) << "自定义2 like'%火星%'"
            << "未找到您所在的省份或直辖市，是否希望直接导入中央人民普通电台？";
    }
    void localProvinceView()
    {
        QFETCH(bool, online);
        QFETCH(QString, province);
        QFETCH(int, answer);
        QFETCH(QString, filter);
        QFETCH(QString, message);
        // Its name starts with "中央台", so the central-stations branch has at least one row to show.
        Station central;
        central.setText(Field::Name, QStringLiteral("中央台一套"));
        central.setText(Field::Custom2, QStringLiteral("中央台"));
        stations().appendRows({central});
        // Selecting "新闻" first gives the offline case a known filter and count to keep.
        m_app.clickNode(m_app.node("流派", "新闻"));
        const int before = stations().count();
        NetworkState::force(online ? NetworkState::Forced::Online : NetworkState::Forced::Offline);
        m_app.session->settings().setValue(SettingKey::Province, province);
        m_app.prompter->answers.enqueue(Prompter::Answer(answer));
        m_app.clickNode(m_app.session->tree().findFirst("本地媒体"));
        QCOMPARE(stations().filter(), filter);
        // value(0) is empty when no prompt was shown, which matches rows whose message is empty.
        QCOMPARE(m_app.prompter->texts().value(0), message);
        if (!online)
            QCOMPARE(stations().count(), before); // the grid stays as it was
        if (filter.startsWith("电台名称")) {
            QCOMPARE(m_app.window->categoryTree()->currentIndex().data().toString(), QString("所有电台"));
            QVERIFY(stations().count() > 0);
            for (int row = 0; row < stations().count(); ++row)
                QVERIFY(stations().viewRow(row).text(Field::Name).startsWith("中央台"));
        } else if (online && message.isEmpty()) {
            QVERIFY(stations().count() > 0);
        }
    }

    void interestSuggestionsDifferAndNeedTwoStations()
    {
        useSearchStations();
        // "新闻" with "英国" matches three catalogue stations: "BBC World Service", "Radio BBC" and
        // "bbc news tv". Twenty rounds check that every pick is two different names from those
        // three.
        m_app.session->rememberStation("新闻", "英国");
        for (int round = 0; round < 20; ++round) {
            const QStringList picked = m_app.session->interestSuggestions();
            QCOMPARE(picked.size(), 2);
            QVERIFY(picked.at(0) != picked.at(1));
            for (const QString &name : picked)
                QVERIFY(QStringList({"BBC World Service", "Radio BBC", "bbc news tv"}).contains(name));
        }
        // One station of that category and country: the items keep their captions.
        m_app.session->rememberStation("交通台", "中国");
        QVERIFY(m_app.session->interestSuggestions().isEmpty());
        // More categories: the remembered category's stations.
        m_app.session->showRememberedCategory();
        QCOMPARE(stations().filter(), QString("电台类别='交通台'"));
        QCOMPARE(viewNames(), QStringList{"北京交通广播"});
    }

    // ---- search ---------------------------------------------------------------

    void searchBox_data()
    {
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<bool>("countryOnly");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        // Standard mode is a name-prefix match that ignores case. "Radio BBC" and "CNN BBC Mix"
        // contain "bbc" but do not start with it.
        QTest::addRow("standard prefix, case ignored")
            << false << false << "bb"
            << "电台名称 ='bb*'" << QStringList{"BBC Radio 1", "BBC World Service", "bbc news tv"};
        // Fuzzy mode searches inside the genre chosen in the genre list, "新闻" here. "BBC Radio 1"
        // contains "bbc" but is "综合", so it is left out, leaving four names.
        QTest::addRow("fuzzy within news")
            << true << false << "BBC"
            << "电台类别='新闻'and 电台名称 like '%bbc%'"
            << QStringList{"BBC World Service", "CNN BBC Mix", "Radio BBC", "bbc news tv"};
        // With the country condition on, the filter also requires "美国", leaving "CNN BBC Mix" as
        // the one news row from that country.
        QTest::addRow("fuzzy within news and a country")
            << true << true << "bbc"
            << "(电台类别='新闻')and (电台国家='美国') and 电台名称 like '%bbc%'" << QStringList{"CNN BBC Mix"};
        // A Chinese first character searches name, language, country, category and region. All
        // four rows whose country is "中国" match; "Radio Ab" matches only through its country and
        // its language "中文Abc".
        QTest::addRow("chinese first character searches five fields")
            << false << false << "中"
            << "电台名称 like'%中%'or 语言类型 like'%中%'or 电台国家 like'%中%'or 电台类别 like'%中%'or 自定义2 "
               "like'%中%'"
            << QStringList{"Radio Ab", "Voice of 中华", "中央人民广播电台", "北京交通广播"};
        // Fuzzy mode uses the same five-field search for Chinese input, with the text as typed.
        // Although "中文Abc" is a language value, no row is expected, so this comparison does not
        // fold case.
        QTest::addRow("chinese search in fuzzy mode too, exact case")
            << true << false << "中文abc"
            << "电台名称 like'%中文abc%'or 语言类型 like'%中文abc%'or 电台国家 like'%中文abc%'or 电台类别 "
               "like'%中文abc%'or 自定义2 like'%中文abc%'"
            << QStringList{};
        // Only the first character decides the kind of search. A Latin start makes it a name
        // prefix even with Chinese after it.
        QTest::addRow("latin first, chinese later is a name search")
            << false << false << "Voice of 中"
            << "电台名称 ='Voice of 中*'" << QStringList{"Voice of 中华"};
        QTest::addRow("nothing found") << false << false << "zzz"
                                       << "电台名称 ='zzz*'" << QStringList{};
    }
    void searchBox()
    {
        QFETCH(bool, fuzzy);
        QFETCH(bool, countryOnly);
        QFETCH(QString, text);
        QFETCH(QString, filter);
        QFETCH(QStringList, names);
        useSearchStations();
        // "新闻" is selected first, so the fuzzy genre list starts on "新闻" and cases with fuzzy set
        // search within it.
        m_app.clickNode(m_app.node("流派", "新闻"));
        SearchBar *bar = m_app.window->searchBar();
        if (fuzzy) {
            bar->modeButton()->click();
            QCOMPARE(bar->pages()->currentIndex(), 1);
            QCOMPARE(bar->modeButton()->toolTip(), QString("当前模式: 模糊查询 (ALT + M)"));
            QCOMPARE(bar->genreList()->currentText(), QString("新闻"));
        }
        if (countryOnly) {
            // The country list is disabled until the country-only box is ticked.
            QVERIFY(!bar->countryList()->isEnabled());
            bar->countryOnly()->click();
            QVERIFY(bar->countryList()->isEnabled());
        }
        typeInBox(text);
        QCOMPARE(box()->text(), text);
        // Typing went to "所有电台" first, without losing the text.
        QCOMPARE(m_app.window->categoryTree()->currentIndex().data().toString(), QString("所有电台"));
        QCOMPARE(stations().filter(), filter);
        QCOMPARE(viewNames(), names);
        QCOMPARE(boxColour(), names.isEmpty() ? QColor(255, 235, 205) : QColor(Qt::white));
        // The TV-only button is expected visible whenever the box holds text, found or not.
        // clearingAndDoubleClickShowEveryRow checks it hides when the box empties.
        QVERIFY(bar->tvOnlyButton()->isVisible());
        QVERIFY(m_app.prompter->messages.isEmpty());
    }

    void apostropheLeavesTheViewWithoutAMessage()
    {
        useSearchStations();
        typeInBox("bb");
        const QStringList before = viewNames();
        // The apostrophe goes into the text but the view stays as "bb" left it, with white colour
        // and no message.
        typeKeys("'c");
        QCOMPARE(box()->text(), QString("bb'c"));
        QCOMPARE(viewNames(), before);
        QCOMPARE(boxColour(), QColor(Qt::white));
        QVERIFY(m_app.prompter->messages.isEmpty());
    }

    void clearingAndDoubleClickShowEveryRow()
    {
        useSearchStations();
        typeInBox("zzz");
        QCOMPARE(stations().count(), 0);
        // A double click empties the box, so all nine rows show again and the miss colour goes.
        QTest::mouseDClick(box(), Qt::LeftButton);
        QCOMPARE(box()->text(), QString());
        QCOMPARE(stations().count(), int(std::size(SearchRows)));
        QCOMPARE(boxColour(), QColor(Qt::white));
        QVERIFY(!m_app.window->searchBar()->tvOnlyButton()->isVisible());
    }

    void tvOnlyButtonAndModeToggle()
    {
        useSearchStations();
        typeInBox("bb");
        m_app.window->searchBar()->tvOnlyButton()->trigger();
        // The TV-only filter writes the name condition as "='bb*'" with no spaces, unlike the
        // plain search's "电台名称 ='bb*'". The only TV row that starts with "bb" remains.
        QCOMPARE(stations().filter(), QString("视频类型='电视台'and 电台名称='bb*'"));
        QCOMPARE(viewNames(), QStringList{"bbc news tv"});
        // Alt+M toggles the mode; the filter waits for the next change.
        pressAltM();
        QCOMPARE(m_app.window->search().mode(), SearchController::Mode::Fuzzy);
        // Switching mode keeps the old filter until the next change.
        QCOMPARE(stations().filter(), QString("视频类型='电视台'and 电台名称='bb*'"));
        // A genre change sets the fuzzy filter at once.
        m_app.window->searchBar()->genreList()->setCurrentText("综合");
        QCOMPARE(viewNames(), QStringList{"BBC Radio 1"});
        // "仅限" clears the text: every row shows.
        m_app.window->searchBar()->countryOnly()->click();
        QCOMPARE(box()->text(), QString());
        QCOMPARE(stations().count(), int(std::size(SearchRows)));
        pressAltM();
        QCOMPARE(m_app.window->searchBar()->pages()->currentIndex(), 0);
        QCOMPARE(m_app.window->searchBar()->modeButton()->toolTip(), QString("当前模式: 标准查询 (ALT + M)"));
    }

    void aNodeClickClearsTheSearch()
    {
        useSearchStations();
        typeInBox("bb");
        // Clicking a node clears the search text and applies only the node's own filter.
        m_app.clickNode(m_app.node("流派", "新闻"));
        QCOMPARE(box()->text(), QString());
        QCOMPARE(stations().filter(), QString("电台类别 =  '新闻'"));
    }

    // ---- keys -----------------------------------------------------------------

    void windowKeysPlayPresetsAndToggleOutsideTreeAndBox()
    {
        // Offline, so the toggle answers with its message and reaches no station.
        NetworkState::force(NetworkState::Forced::Offline);
        const QString unset = QStringLiteral("请先设置预置电台！");
        const QString offline = QStringLiteral("播放错误，请检查系统是否已联网！");
        const qsizetype before = m_app.prompter->messages.size();
        StationGrid *grid = m_app.window->stationGrid();
        grid->setFocus();
        // Four keys give three messages in this order: two "no preset set" messages from the
        // digits, then the offline message from Space, which the network forced offline produces.
        QTest::keyClick(grid, Qt::Key_3);
        QTest::keyClick(grid, Qt::Key_8);
        QTest::keyClick(grid, Qt::Key_9);
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(m_app.prompter->texts().mid(before), (QStringList{unset, unset, offline}));
        // In the search box digits only type; in the tree space does nothing.
        typeInBox("3 ");
        QCOMPARE(box()->text(), QString("3 "));
        m_app.window->categoryTree()->setFocus();
        QTest::keyClick(m_app.window->categoryTree(), Qt::Key_Space);
        QTest::keyClick(m_app.window->categoryTree(), Qt::Key_1);
        QCOMPARE(m_app.prompter->texts().size(), before + 3);
    }

    void gridKeys()
    {
        NetworkState::force(NetworkState::Forced::Offline);
        const qsizetype before = m_app.prompter->messages.size();
        StationGrid *grid = m_app.window->stationGrid();
        grid->setFocus();
        const int rows = stations().rowCount();
        // Return on the grid plays the current row, which offline yields the network error.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(m_app.prompter->texts().mid(before), QStringList{"播放错误，请检查系统是否已联网！"});
        // Ctrl+Delete leaves the row count unchanged.
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(stations().rowCount(), rows);
        QVERIFY(!m_app.session->settings().boolValue(SettingKey::TvModeEnabled));
        // Shift+Down turns on the TV-mode setting, which is off before the key.
        QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
        QVERIFY(m_app.session->settings().boolValue(SettingKey::TvModeEnabled));
    }

    // ---- menus ----------------------------------------------------------------

    void trayMenuCopiesPresetsAndHotkeyTexts()
    {
        // The stored value must read as "Ctrl+P" in the tray caption. A value of 0 leaves only the
        // caption and its trailing spaces.
        m_app.session->settings().setValue(SettingKey::PreviousHotkey, 0x4000 + 'P');
        m_app.session->settings().setValue(SettingKey::NextHotkey, 0);

        // setRecNo moves the current row. text() reads the name from that row, and the preset
        // stores it.
        stations().setRecNo(3);
        const QString third = stations().text(Field::Name);
        GridMenu *grid = m_app.window->gridMenu();
        // prepare() fills the menu as opening it would, so its items exist and are up to date
        // before they are read or triggered.
        grid->prepare();
        QVERIFY(grid->presetsItem()->isVisible());
        // Triggering slot 4 stores the current station there; the later checks read the name back
        // from slot 4 in both menus.
        grid->presetsItem()->menu()->actions().at(4)->trigger();

        // Empty slots: a place to store into in the grid menu, nothing to play in the tray's.
        QCOMPARE(grid->presetsItem()->menu()->actions().at(0)->text(), QString("(空)"));
        QVERIFY(grid->presetsItem()->menu()->actions().at(0)->isEnabled());
        TrayMenu *tray = m_app.window->trayMenu();
        tray->prepare();
        QCOMPARE(grid->presetsItem()->menu()->actions().at(4)->text(), third);
        QCOMPARE(tray->presetsMenu()->actions().at(4)->text(), third);
        QVERIFY(tray->presetsMenu()->actions().at(4)->isEnabled());
        QCOMPARE(tray->presetsMenu()->actions().at(0)->text(), QString("(空)"));
        QVERIFY(!tray->presetsMenu()->actions().at(0)->isEnabled());
        QCOMPARE(tray->previousItem()->text(), QString("上一个电台   Ctrl+P"));
        QCOMPARE(tray->nextItem()->text(), QString("下一个电台   "));
        QCOMPARE(tray->nowPlayingItem()->text(), QString("暂无播放内容"));
        QVERIFY(tray->playbackMenu()->menuAction()->isVisible());
        QVERIFY(tray->recordItem()->isVisible());
        QVERIFY(tray->exitItem()->isVisible());
    }

    void trayPressGoesToAllStations()
    {
        m_app.clickNode(m_app.node("流派", "新闻"));
        // A right press on the tray icon selects "所有电台", so the view holds every row.
        m_app.window->trayPressed(Qt::RightButton);
        QCOMPARE(m_app.window->categoryTree()->currentIndex().data().toString(), QString("所有电台"));
        QCOMPARE(stations().count(), stations().rowCount());
    }

    void trayLeftClickLeavesTheTvPage()
    {
        TrayMenu *tray = m_app.window->trayMenu();
        // While page 4 shows, the tray's presets submenu is hidden. A left press returns to page
        // 0, shows the submenu again and keeps the window visible.
        m_app.window->mainPages()->setCurrentIndex(4);
        QVERIFY(!tray->presetsMenu()->menuAction()->isVisible());
        m_app.window->trayPressed(Qt::LeftButton);
        QCOMPARE(m_app.window->mainPages()->currentIndex(), 0);
        QVERIFY(tray->presetsMenu()->menuAction()->isVisible());
        QVERIFY(m_app.window->isVisible());
    }

    void gridMenuOpeningRules_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("region");
        QTest::addColumn<bool>("diagnose");
        // The diagnose item is enabled for radio rows and disabled for TV rows, except TV rows
        // whose region is "港澳台".
        QTest::addRow("radio") << "普通电台"
                               << "北京" << true;
        QTest::addRow("tv") << "电视台"
                            << "北京" << false;
        QTest::addRow("hong kong tv") << "电视台"
                                      << "港澳台" << true;
    }
    void gridMenuOpeningRules()
    {
        QFETCH(QString, kind);
        QFETCH(QString, region);
        QFETCH(bool, diagnose);
        std::vector<Station> rows(1);
        rows[0].setText(Field::Name, "X");
        rows[0].setText(Field::StationKind, kind);
        rows[0].setText(Field::Custom2, region);
        rows[0].setText(Field::Category, "新闻");
        stations().setRows(rows);
        // Tells playback the current row changed, so prepare() builds the menu from the new single
        // row.
        m_app.session->playback().selectionChanged();
        GridMenu *menu = m_app.window->gridMenu();
        menu->prepare();
        QCOMPARE(menu->diagnoseItem()->isEnabled(), diagnose);
        QCOMPARE(menu->startupCategoryItem()->text(), QString("下次启动后自动定位到 [新闻] 类电台"));
        QCOMPARE(menu->playItem()->text(), QString("播放"));
    }

    // The first show's selection handling gives the item the current row's
    // category; a row without one leaves nothing to save.
    void startupCategoryItemNeedsACategory()
    {
        GridMenu *menu = m_app.window->gridMenu();
        menu->prepare();
        const QString category = stations().text(Field::Category);
        QVERIFY(!category.isEmpty());
        QCOMPARE(menu->startupCategoryItem()->text(), "下次启动后自动定位到 [" + category + "] 类电台");
        QVERIFY(menu->startupCategoryItem()->isEnabled());

        std::vector<Station> rows(1);
        rows[0].setText(Field::Name, "无类别");
        stations().setRows(rows);
        m_app.clickRow(0);
        menu->prepare();
        QCOMPARE(menu->startupCategoryItem()->text(), QString("下次启动后自动定位到 [] 类电台"));
        QVERIFY(!menu->startupCategoryItem()->isEnabled());
        const int before = m_app.session->settings().intValue(SettingKey::StartupCategory);
        menu->startupCategoryItem()->trigger();
        m_app.session->chooseStartupCategory(QString());
        QCOMPARE(m_app.session->settings().intValue(SettingKey::StartupCategory), before);
        // Makes sure the unchanged value was a real index, not -1, so the comparison above shows
        // nothing was written.
        QVERIFY(before >= 0);
    }

    void startupCategoryIsSavedAndLoaded_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("choice");
        // Offered names match regardless of case: "pg18+" stores the index of "PG18+". A category
        // that is not offered stores -1.
        QTest::addRow("offered, case ignored") << "pg18+" << SettingLists::startNodeIndex("PG18+");
        QTest::addRow("not offered") << "英语" << -1;
    }
    void startupCategoryIsSavedAndLoaded()
    {
        QFETCH(QString, category);
        QFETCH(int, choice);
        std::vector<Station> rows(1);
        rows[0].setText(Field::Name, "X");
        rows[0].setText(Field::Category, category);
        stations().setRows(rows);
        m_app.session->playback().selectionChanged();
        m_app.window->gridMenu()->prepare(); // as the menu opens
        m_app.window->gridMenu()->startupCategoryItem()->trigger();
        QCOMPARE(m_app.session->settings().intValue(SettingKey::StartupCategory), choice);
        // A fresh Settings read from storage proves the trigger saved the value, not only set it
        // in memory.
        Settings reread;
        reread.load();
        QCOMPARE(reread.intValue(SettingKey::StartupCategory), choice);
    }

    // ---- layouts --------------------------------------------------------------

    void compactLayoutFollowsTheTopmostFlag()
    {
        // "▲" means the full layout. A click switches to the 720×75 compact layout and sets
        // stay-on-top; a second click restores 720×503 and clears it.
        QToolButton *button = m_app.window->compactButton();
        QCOMPARE(button->text(), QString("▲"));
        button->click();
        QCOMPARE(m_app.window->size(), QSize(720, 75));
        QVERIFY(m_app.window->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(button->text(), QString("▼"));
        // The tooltip is refreshed on hover, so an Enter event is sent before reading it.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(button, &enter);
        QCOMPARE(button->toolTip(), QString("切换到完整模式"));
        button->click();
        QCOMPARE(m_app.window->size(), QSize(720, 503));
        QVERIFY(!(m_app.window->windowFlags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(button->text(), QString("▲"));
        QApplication::sendEvent(button, &enter);
        QCOMPARE(button->toolTip(), QString("切换到简洁模式"));

        // Already on top (the stay-on-top button): the first click only leaves it.
        m_app.window->setOnTop(true);
        button->click();
        QCOMPARE(m_app.window->size(), QSize(720, 503));
        QVERIFY(!m_app.window->isOnTop());
        button->click();
        QCOMPARE(m_app.window->size(), QSize(720, 75));
        QVERIFY(m_app.window->isOnTop());
    }
};

// QTEST_MAIN creates the application and runs each private slot with init and cleanup around it.
// The moc include is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBrowse)
#include "TestBrowse.moc"

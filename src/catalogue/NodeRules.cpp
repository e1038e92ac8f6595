/*
 * Maps a selected tree node's text and its parent's text to a NodeSelection, and builds the filter
 * texts for the other station menus. select runs ruleFilter, then applyOverrides, then
 * applySpecialNodes, and finally its own checks, so each later assignment replaces the earlier
 * ones. Every literal goes through q, so quotes inside node texts are doubled and survive the
 * filter lexer.
 */
#include "catalogue/NodeRules.h"

namespace kes {

namespace {

// The rule filters put two blanks after "=": the filter texts are kept exactly.
const QString CategoryIs = QStringLiteral("电台类别 =  ");
const QString Television = QStringLiteral("视频类型='电视台'");

// Exact, case-sensitive comparison against each candidate.
bool isOneOf(const QString &text, std::initializer_list<const char16_t *> candidates)
{
    for (const char16_t *candidate : candidates) {
        if (text == QStringView(candidate))
            return true;
    }
    return false;
}

bool isContinent(const QString &text)
{
    return isOneOf(text, {u"欧洲", u"亚洲", u"大洋洲", u"非洲", u"美洲"});
}

// Nodes filtered by category whatever their parent: the language-learning
// children filter by category although the same words under "语种" are languages.
bool filtersByCategory(const QString &text)
{
    return isOneOf(text, {u"外语学习", u"外媒中文台", u"用户自定义", u"特别推荐", u"英语", u"日语", u"西班牙语",
                          u"俄语", u"德语", u"粤语", u"法语", u"PG18+", u"宗教精选", u"特色中国", u"电影轮播"});
}

} // namespace

// Example: a'b becomes 'a''b', which the filter lexer reads back as a'b.
QString NodeRules::q(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The first matching rule wins. The 流派 and 语种 parents are checked before the node's own text, so
// 英语 under 语种 filters by language while elsewhere it filters by category. nullopt leaves the
// table's previous filter in place.
std::optional<QString> NodeRules::ruleFilter(const QString &t, const QString &p)
{
    if (p == NodeTexts::Genres)
        return CategoryIs + q(t);
    if (p == NodeTexts::Languages)
        return QStringLiteral("语言类型 =  ") + q(t);
    if (filtersByCategory(t))
        return CategoryIs + q(t);
    if (t == NodeTexts::ListenedToday)
        return QStringLiteral("自定义1 =  ") + q(t);
    if (t == NodeTexts::Television)
        return Television;
    if (t == QStringLiteral("中国"))
        return QStringLiteral("视频类型='电视台'and 电台国家='中国'");
    if (t == QStringLiteral("国外"))
        return QStringLiteral("视频类型='电视台'and 电台国家<>'中国'");
    // A child of a continent filters by country, but only when none of the node-text rules above
    // matched.
    if (isContinent(p))
        return QStringLiteral("视频类型='电视台'and 电台国家 =  ") + q(t);
    if (p == NodeTexts::Domestic)
        return QStringLiteral("视频类型<>'电视台'and 自定义2 =  ") + q(t);
    if (p == QStringLiteral("中国"))
        return QStringLiteral("视频类型='电视台'and 自定义2 =  ") + q(t);
    return std::nullopt;
}

// Replaces ruleFilter's result. The first two checks stand alone, the else-if chain applies at
// most one more, and the Favourites-parent check comes last, so any node under 收藏夹 filters by its
// group. For AllStations the empty text has a value, so it replaces the previous filter and the
// empty filter matches every row.
void NodeRules::applyOverrides(NodeSelection &s, const QString &t, const QString &p)
{
    if (t == NodeTexts::Television)
        s.filterText = Television;
    if (t == NodeTexts::AllStations)
        s.filterText = QString();
    if (t == NodeTexts::Domestic)
        s.filterText = QStringLiteral("视频类型<>'电视台'and 电台国家='中国'");
    else if (isContinent(t))
        s.filterText = QStringLiteral("视频类型='电视台'and 自定义2=") + q(t);
    else if (t == NodeTexts::UserDefined || t == NodeTexts::Pg18)
        s.filterText = CategoryIs + q(t);
    else if (t == NodeTexts::ListenedToday)
        s.filterText = QStringLiteral("自定义1 =  ") + q(t);
    if (p == NodeTexts::Favourites)
        s.filterText = QStringLiteral("电台分组 =  ") + q(t);
}

// Also runs for root nodes, so these nodes set their page and filters wherever they sit in the
// tree.
void NodeRules::applySpecialNodes(NodeSelection &s, const QString &t, const QString &p)
{
    if (t == NodeTexts::ListeningExpress) {
        s.page = NodeSelection::Page::Listening;
        s.windowTitle = t;
    }
    if (t == NodeTexts::Newsstand) {
        s.page = NodeSelection::Page::ReadingRoom;
        s.windowTitle = t;
    }
    if (t == NodeTexts::Kindle) {
        s.page = NodeSelection::Page::Kindle;
        s.windowTitle = t;
    }
    if (t == NodeTexts::LocalMedia)
        s.localProvinceView = true;
    // 根目录 under 收藏夹 shows only the starred rows.
    if (t == NodeTexts::RootGroup && p == NodeTexts::Favourites) {
        s.filterText = QStringLiteral("收藏 =  ") + q(QStringLiteral("★"));
        s.filtering = true;
        s.runSelectionHandling = true;
    }
    if (t == NodeTexts::Favourites) {
        // Favourites are the starred rows plus every row filed in a group.
        s.filterText = QStringLiteral("收藏 =  ") + q(QStringLiteral("★")) + QStringLiteral(" or 电台分组 <>''");
        s.filtering = true;
        s.runSelectionHandling = true;
    }
}

// A root node leaves filterText as nullopt unless a special node sets it, and switches filtering
// off. The 语种/流派 and 电台任务 checks come last and override everything before them; 语种/流派 show the
// grid page with an empty filter.
NodeSelection NodeRules::select(const QString &t, const QString &p, bool isRoot)
{
    NodeSelection s;
    if (isRoot) {
        s.filtering = false; // all rows; the filter text stays for later nodes
    } else {
        s.filterText = ruleFilter(t, p);
        applyOverrides(s, t, p);
        s.filtering = true;
        s.runSelectionHandling = true;
    }
    applySpecialNodes(s, t, p);
    s.favouriteCaption = (t == NodeTexts::Favourites || t == NodeTexts::RootGroup) ? QStringLiteral("取消收藏")
                                                                                   : QStringLiteral("添加收藏");
    if (t == NodeTexts::Languages || t == NodeTexts::Genres) {
        s.page = NodeSelection::Page::StationGrid;
        s.filterText = QString();
        s.filtering = true;
    }
    s.customStationMenuAllowed = t == NodeTexts::UserDefined;
    if (t == NodeTexts::StationTasks) {
        s.page = NodeSelection::Page::PlanGrid;
        s.filterText = QStringLiteral("计划类型 <> ''");
    }
    return s;
}

QStringList NodeRules::shortcutMenuItems()
{
    return {NodeTexts::AllStations,       NodeTexts::LocalMedia,       NodeTexts::ListenedToday,
            NodeTexts::Newsstand,         NodeTexts::LanguageLearning, QString(),
            QStringLiteral("外媒中文台"), NodeTexts::UserDefined,      QStringLiteral("电影轮播"),
            NodeTexts::Domestic,          NodeTexts::StationTasks};
}

// When the text has no "省", for example 深圳, the result is 自定义2 like'%深圳%'. No blank is needed
// before the quote because the lexer ends the word there.
QString NodeRules::localProvinceFilter(const QString &province)
{
    const QString mark = QStringLiteral("省");
    if (!province.contains(mark))
        return QStringLiteral("自定义2 like") + q(QLatin1Char('%') + province + QLatin1Char('%'));
    // "广东省" (or "广东省深圳市") -> the province name "广东", compared as a prefix.
    QString name = province.left(province.indexOf(mark)).trimmed();
    // The text starts with "省", so nothing precedes it: every "省" is removed instead, turning
    // "省广东" into 广东.
    if (name.isEmpty())
        name = QString(province).remove(mark).trimmed();
    return QStringLiteral("自定义2 =") + q(name + QLatin1Char('*'));
}

QString NodeRules::centralStationsFilter()
{
    return QStringLiteral("电台名称 ='中央台*'");
}

QString NodeRules::offlineLocalMessage()
{
    return QStringLiteral("本地电台库导入出错,请检查是否联网或稍后再试！");
}

QString NodeRules::noLocalStationsQuestion()
{
    return QStringLiteral("未找到您所在的省份或直辖市，是否希望直接导入中央人民普通电台？");
}

// Trimmed before quoting so surrounding blanks do not become part of the compared text;
// interestFilter does not trim.
QString NodeRules::moreCategoryFilter(const QString &category)
{
    return QStringLiteral("电台类别=") + q(category.trimmed());
}

QString NodeRules::moreCountryFilter(const QString &country)
{
    return QStringLiteral("电台国家=") + q(country.trimmed());
}

QString NodeRules::interestFilter(const QString &category, const QString &country)
{
    return QStringLiteral("(电台类别=") + q(category) + QStringLiteral(") and (电台国家=") + q(country)
           + QLatin1Char(')');
}

// The chosen names are always distinct because each is removed before the next draw. Example with
// {A, B, C}: a draw of 2 gives row 2 and takes C; the cursor clamps to 1; a draw of 1 gives min(2,
// 1) = 1 and takes B, so the result is {C, B}.
QStringList NodeRules::pickSuggestions(QStringList names, QRandomGenerator &random)
{
    QStringList picked;
    if (names.size() < 2)
        return picked;
    qsizetype row = 0;
    for (int item = 0; item < 2; ++item) {
        // Move forward by [0, row count) rows, stopping at the last row.
        row = qMin(row + qsizetype(random.bounded(quint32(names.size()))), names.size() - 1);
        picked.append(names.takeAt(row));
        // After a delete the cursor stands on the next row, or the new last one.
        row = qMin(row, names.size() - 1);
    }
    return picked;
}

} // namespace kes

#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <optional>

namespace kes {

// Texts of tree nodes that the program gives a meaning to.
namespace NodeTexts {
inline const QString Favourites = QStringLiteral("收藏夹");
inline const QString RootGroup = QStringLiteral("根目录");
inline const QString AllStations = QStringLiteral("所有电台");
inline const QString LocalMedia = QStringLiteral("本地媒体");
inline const QString ListenedToday = QStringLiteral("今日收听");
inline const QString ListeningExpress = QStringLiteral("听力快车");
inline const QString Newsstand = QStringLiteral("报刊杂志");
inline const QString Genres = QStringLiteral("流派");
inline const QString Languages = QStringLiteral("语种");
inline const QString Domestic = QStringLiteral("国内电台");
inline const QString LanguageLearning = QStringLiteral("外语学习");
inline const QString Pg18 = QStringLiteral("PG18+");
inline const QString Kindle = QStringLiteral("Kindle");
inline const QString UserDefined = QStringLiteral("用户自定义");
inline const QString Television = QStringLiteral("电视台");
inline const QString StationTasks = QStringLiteral("电台任务");
} // namespace NodeTexts

// What selecting a tree node does, for the main window to apply in this order:
//  1. clear the search box when clearSearchBox;
//  2. show `page` (the station grid page unless a special page is named);
//  3. set the station table's filter text when filterText has a value (nullopt:
//     the previous filter text stays), then switch filtering on or off;
//  4. run the grid's selection handling when runSelectionHandling;
//  5. page extras: Listening opens the site's "voan.html"; ReadingRoom drops the
//     site root's cache entry, switches care mode off and opens "book/index.html";
//     Kindle loads the e-reader settings, switches care mode off, shows the chosen
//     e-reader system, the first sub-page and refreshes its format choice;
//     PlanGrid shows the plan grid with "hh:mm:ss" time columns, disables the play
//     and record toolbars, main toolbar, volume bar and search box and marks the
//     plan menu's first item (every other page re-enables them, clears the mark);
//     set the window title when windowTitle is not empty;
//  6. run the local-province view when localProvinceView (see localProvinceFilter);
//  7. caption the grid menu's favourite item favouriteCaption; enable the
//     custom-station submenu when customStationMenuAllowed and the view has rows;
//     set the grid's highlighted row to -1 when resetHighlightedRow.
struct NodeSelection {
    enum class Page {
        StationGrid,
        PlanGrid,
        Listening,
        ReadingRoom,
        Kindle
    };

    bool clearSearchBox = true;
    Page page = Page::StationGrid;
    std::optional<QString> filterText;
    bool filtering = true;
    bool runSelectionHandling = false;
    bool localProvinceView = false;
    QString windowTitle;
    QString favouriteCaption;
    bool customStationMenuAllowed = false;
    bool resetHighlightedRow = true;

    bool operator==(const NodeSelection &) const = default;
};

// The browsing rules of the category tree: which rows each node shows and what
// else selecting it does. Pure functions of texts.
class NodeRules {
public:
    // Node selected: node text t, parent text p (empty for a root node).
    static NodeSelection select(const QString &text, const QString &parentText, bool isRoot);

    // Captions of the favourites button's shortcut menu, in order; an empty
    // entry is the separator. Each item goes to the node with its caption.
    static QStringList shortcutMenuItems();

    // x in single quotes with inner quotes doubled: q("a'b") == "'a''b'".
    static QString q(const QString &text);

    // Local-province view: the filter for the province setting (key "ipc").
    // A text with "省" filters by prefix on the province name before "省"
    // ("广东省" -> "自定义2 ='广东*'"); any other text by substring.
    static QString localProvinceFilter(const QString &province);
    // Names beginning with "中央台": offered when no local station was found.
    static QString centralStationsFilter();
    static QString offlineLocalMessage();     // information, topmost
    static QString noLocalStationsQuestion(); // question, OK/Cancel

    // More categories (the "◥" button menu): the remembered category / country.
    static QString moreCategoryFilter(const QString &category);
    static QString moreCountryFilter(const QString &country);

    // You may be interested (the "◤" button menu): the scratch table's filter,
    // and the two suggestions drawn from the names of its rows in table order
    // (empty when it has fewer than two rows: the items keep their captions).
    static QString interestFilter(const QString &category, const QString &country);
    static QStringList pickSuggestions(QStringList names, QRandomGenerator &random);

private:
    static std::optional<QString> ruleFilter(const QString &text, const QString &parentText);
    static void applyOverrides(NodeSelection &s, const QString &text, const QString &parentText);
    static void applySpecialNodes(NodeSelection &s, const QString &text, const QString &parentText);
};

} // namespace kes

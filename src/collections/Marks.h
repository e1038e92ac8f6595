#pragma once

#include "catalogue/Station.h"

#include <QModelIndex>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace kes {

class CategoryTreeModel;
class StationTable;

// The user's marks in the station table and the group nodes of the category
// tree: the favourite toggle, the three clears, the favourites snapshot
// scj.cds, group create / rename / delete, add-to-group and the drop of a
// station onto a group. Every message goes through the Prompter. Runs on the
// user-interface thread.
//
// Where an operation moves the browser to another node it emits
// goToNodeRequested(text); the window selects that node, which sets the
// table's view. Without a window the view stays as it is.
class Marks : public QObject {
    Q_OBJECT
public:
    static inline const QString SnapshotFile = QStringLiteral("scj.cds");

    // saveTree writes rd.dat with the current tree (savetree).
    Marks(StationTable &stations, CategoryTreeModel &tree, std::function<bool()> saveTree, QObject *parent = nullptr);

    // Shows every station (the node "所有电台"): set by the owner; the default
    // only clears the table's filter.
    std::function<void()> showAllStations;

    // --- favourites ---------------------------------------------------------------
    enum class Toggle {
        NoRow,
        Added,
        Removed,
        Unchanged
    };
    // The favourite toggle on the current row (button, grid menu, Ctrl+D).
    Toggle toggleFavourite();
    // The caption the favourite button and menu item show for a row's "收藏".
    static QString favouriteCaption(const QString &mark);
    // Clear favourites: asks first when confirm (toolbar drop-down) and says
    // nothing afterwards; without confirm reports "收藏夹已清空！".
    bool clearFavourites(bool confirm);
    // Clear groups: every "电台分组" emptied; the group nodes stay.
    void clearGroups();
    // Clear history (emptylist); report shows the settings button's message.
    void clearListenedToday(bool report);
    // fav: writes every row marked "★", in table order, to scj.cds.
    bool writeSnapshot();

    // --- groups -------------------------------------------------------------------
    // The group dialog opened on a node: the opening name and whether the
    // dialog may rename (not on "根目录").
    struct GroupDialogStart {
        QString openingName;
        QString boxText;
        bool renameEnabled = false;
    };
    static GroupDialogStart groupDialogStart(const QString &selectedText);
    // "新建": false (after the message) when refused; otherwise the group is
    // appended under node 0 and rd.dat written.
    bool createGroup(const QString &name, const QString &openingName);
    // "编辑" on the node at index: false (after the message) when refused.
    bool renameGroup(const QModelIndex &index, const QString &name, const QString &openingName);
    // "删除分组" on the node at index, after the question.
    void deleteGroup(const QModelIndex &index);
    // The group names: children of the first "收藏夹" node but its first.
    QStringList groupNames() const;
    // "添加" of the add-to-group dialog with the chosen group ("" = none).
    void addToGroup(const QString &group);
    // Whether a station may be dropped on the node at index.
    bool acceptsDrop(const QModelIndex &index) const;
    // Drop of the current row on the node at index; false when nothing happened.
    bool dropOnGroup(const QModelIndex &index);

    // --- the tree's context menu ----------------------------------------------------
    struct TreeMenu {
        bool opens = false;
        bool groupItems = false;   // "新建 | 编辑分组", "删除分组"
        bool pg18Download = false; // "下载 PG18+ 电台"
    };
    TreeMenu treeMenuFor(const QModelIndex &index) const;

    // Favourites auto-collapse: nullopt when the switch is off, otherwise
    // whether node 0 is expanded (fewer than threshold + 1 children).
    static std::optional<bool> favouritesExpanded(bool collapseOn, const QString &threshold, int childCount);

Q_SIGNALS:
    void goToNodeRequested(const QString &text);

private:
    QString firstNodeText() const;
    void goToFirstNode();
    // A copy of all rows with the field emptied, given back and saved.
    void clearField(Field field);
    bool commit(bool reload);

    StationTable &m_stations;
    CategoryTreeModel &m_tree;
    std::function<bool()> m_saveTree;
};

} // namespace kes

/*
 * Carries out the user's marks on the station table and the group nodes of the category tree, and
 * reports every refusal or failure through the current Prompter. Row edits go through the shared
 * StationTable and are saved by commit, either in place or followed by a reload. Tree edits go
 * through CategoryTreeModel and are saved by the saveTree callback given at construction. Several
 * operations end by emitting goToNodeRequested with the first node's text, so the window's view
 * follows the change. The snapshot file is written from the ★ rows, and renameGroup reads it back
 * to mark those stations again and move them to the renamed group.
 */
#include "collections/Marks.h"

#include "catalogue/CategoryTreeModel.h"
#include "catalogue/NodeRules.h"
#include "catalogue/StationTable.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"

#include <QFileInfo>

namespace kes {

namespace {

void warn(const QString &text)
{
    // A warning with only an OK button; every refused group edit below ends with one.
    Prompter::current().show({text, QStringLiteral("Kestrune"), Prompter::Icon::Warning, Prompter::Buttons::Ok, false});
}

void informTopmost(const QString &text)
{
    Prompter::current().inform(text, QStringLiteral("Kestrune"), true);
}

} // namespace

Marks::Marks(StationTable &stations, CategoryTreeModel &tree, std::function<bool()> saveTree, QObject *parent)
    : QObject(parent)
    , m_stations(stations)
    , m_tree(tree)
    , m_saveTree(std::move(saveTree))
{
    // The default for showing all stations is an empty filter with filtering switched on.
    // renameGroup calls it both before its lookups and after its commit, so an owner's replacement
    // runs at both points.
    showAllStations = [this] {
        m_stations.setFilter(QString());
        m_stations.setFiltered(true);
    };
}

QString Marks::firstNodeText() const
{
    // An empty tree has no first node, so an empty text stands for none and goToFirstNode then
    // emits nothing.
    return m_tree.tree().isEmpty() ? QString() : m_tree.tree().root(0)->text;
}

void Marks::goToFirstNode()
{
    if (!m_tree.tree().isEmpty())
        Q_EMIT goToNodeRequested(firstNodeText());
}

bool Marks::commit(bool reload)
{
    // reload chooses between saving in place and saving followed by a reload of the table. On
    // failure the table's error text is shown and false returned; the callers in this file carry
    // on either way.
    if (reload ? m_stations.commitAndReload() : m_stations.commit())
        return true;
    Prompter::current().error(QStringLiteral("电台数据保存失败：") + m_stations.errorString(),
                              QStringLiteral("Kestrune"), true);
    return false;
}

// --- favourites ---------------------------------------------------------------------

QString Marks::favouriteCaption(const QString &mark)
{
    // Only an empty mark offers adding; any other text, not just ★, offers removal.
    return mark.isEmpty() ? QStringLiteral("添加收藏") : QStringLiteral("取消收藏");
}

Marks::Toggle Marks::toggleFavourite()
{
    if (m_stations.isEmpty())
        return Toggle::NoRow;
    const QString mark = m_stations.text(Field::Favourite);
    Toggle outcome = Toggle::Unchanged;
    // keepRow is the record set again after the reload, and 0 means none. An added mark keeps the
    // current record, and a removal sets none. A mark that is neither empty nor ★ is left as it
    // is, but the table is still committed and the position set to 1.
    int keepRow = 1;
    if (mark.isEmpty()) {
        m_stations.setText(Field::Favourite, Vocab::kFavouriteMark);
        keepRow = m_stations.recNo();
        outcome = Toggle::Added;
    } else if (mark == Vocab::kFavouriteMark) {
        // Leaving the favourites also leaves the group.
        m_stations.setNull(Field::Favourite);
        m_stations.setNull(Field::Group);
        keepRow = 0;
        outcome = Toggle::Removed;
    }
    commit(true);
    if (keepRow > 0)
        m_stations.setRecNo(keepRow);
    return outcome;
}

void Marks::clearField(Field field)
{
    m_stations.disableControls();
    // Works on a copy of every row and hands it back in one setRows call, between disableControls
    // and enableControls. The commit then saves without a reload.
    std::vector<Station> rows = m_stations.rows();
    for (Station &row : rows)
        row.setNull(field);
    m_stations.setRows(std::move(rows));
    m_stations.enableControls();
    commit(false);
}

bool Marks::clearFavourites(bool confirm)
{
    Prompter &prompter = Prompter::current();
    if (confirm) {
        // With confirm, an error beep and an OK/Cancel question come first. Any answer but OK
        // leaves the favourites untouched and returns false.
        prompter.beep(Prompter::Icon::Error);
        if (prompter.show({QStringLiteral("是否清空收藏夹?"), QStringLiteral("Kestrune"), Prompter::Icon::Question,
                           Prompter::Buttons::OkCancel, true})
            != Prompter::Answer::Ok)
            return false;
    }
    clearField(Field::Favourite);
    m_stations.setFiltered(false);
    if (!confirm)
        informTopmost(QStringLiteral("收藏夹已清空！"));
    return true;
}

void Marks::clearGroups()
{
    // Only each row's 电台分组 is emptied. The group nodes and rd.dat stay as they are.
    clearField(Field::Group);
    goToFirstNode();
    m_stations.setFiltered(false);
}

void Marks::clearListenedToday(bool report)
{
    // Custom1 is the field this clear empties for the listened-today list.
    clearField(Field::Custom1);
    goToFirstNode();
    m_stations.setFiltered(false);
    if (report)
        informTopmost(QStringLiteral("今日收听列表已清空！"));
}

bool Marks::writeSnapshot()
{
    // The browser is sent to the first node before the rows are read. Only rows whose 收藏 is
    // exactly ★ are kept, in table order, and they go into a separate StationTable, so the main
    // table is not changed by the save.
    goToFirstNode();
    std::vector<Station> favourites;
    for (const Station &row : m_stations.rows()) {
        if (row.text(Field::Favourite) == Vocab::kFavouriteMark)
            favourites.push_back(row);
    }
    StationTable snapshot;
    snapshot.setRows(std::move(favourites));
    if (snapshot.saveAs(Paths::userFile(SnapshotFile)))
        return true;
    Prompter::current().error(QStringLiteral("收藏夹快照保存失败：") + snapshot.errorString(),
                              QStringLiteral("Kestrune"), true);
    return false;
}

// --- groups ---------------------------------------------------------------------------

Marks::GroupDialogStart Marks::groupDialogStart(const QString &selectedText)
{
    GroupDialogStart start;
    start.openingName = selectedText;
    // Opened on 根目录, the dialog can only create: renaming is off and the box starts empty. On any
    // other node the box starts with that node's text.
    start.renameEnabled = selectedText != NodeTexts::RootGroup;
    start.boxText = start.renameEnabled ? selectedText : QString();
    return start;
}

bool Marks::createGroup(const QString &name, const QString &openingName)
{
    // The checks run in order. An empty name gets a beep and a warning; the opening name or 根目录
    // gets a refusal. An invalid index from addGroup is reported as a name that is too long.
    if (name.isEmpty()) {
        Prompter::current().beep(Prompter::Icon::Error);
        warn(QStringLiteral("分组名不能为空!"));
        return false;
    }
    // Only the name the dialog opened with is compared: another group's name is allowed.
    if (name == openingName || name == NodeTexts::RootGroup) {
        warn(QStringLiteral("分组名不能重名或者设为根目录!"));
        return false;
    }
    if (!m_tree.addGroup(name).isValid()) {
        warn(QStringLiteral("分组名过长，最多 %1 个字符。").arg(TreeNode::MaxTextLength));
        return false;
    }
    // A failed rd.dat write is reported, but the group stays in the tree and true is still
    // returned.
    if (!m_saveTree())
        Prompter::current().error(QStringLiteral("分类目录保存失败：") + Paths::userFile(QStringLiteral("rd.dat")));
    return true;
}

bool Marks::renameGroup(const QModelIndex &index, const QString &name, const QString &openingName)
{
    // Unlike createGroup, renaming to the opening name itself passes this check.
    if (name.isEmpty() || name == NodeTexts::RootGroup) {
        warn(QStringLiteral("分组名不能设为根目录或者为空！"));
        return false;
    }
    if (!m_tree.renameNode(index, name)) {
        warn(QStringLiteral("分组名过长，最多 %1 个字符。").arg(TreeNode::MaxTextLength));
        return false;
    }
    // The stations follow through the last snapshot: every station in it is
    // a favourite again, and those of the old group move to the new name.
    const QString snapshotPath = Paths::userFile(SnapshotFile);
    // Without a snapshot file only the tree node is renamed, and the stations' group texts stay as
    // they were. The table is still committed and reloaded.
    if (QFileInfo::exists(snapshotPath)) {
        showAllStations();
        StationTable snapshot;
        if (!snapshot.load(snapshotPath)) {
            Prompter::current().error(QStringLiteral("收藏夹快照读取失败：") + snapshot.errorString(),
                                      QStringLiteral("Kestrune"), true);
        } else {
            m_stations.disableControls();
            // Each snapshot name is located in the table and skipped if it is absent. The station
            // is marked ★ and moved only if its current 电台分组 equals the opening name, then posted.
            // Example: renaming 旧 to 新 with snapshot stations A (group 旧) and B (group 其他) gives A
            // ★/新 and B ★/其他.
            for (const Station &row : snapshot.rows()) {
                if (!m_stations.locate(row.text(Field::Name)))
                    continue;
                m_stations.setText(Field::Favourite, Vocab::kFavouriteMark);
                if (m_stations.text(Field::Group) == openingName)
                    m_stations.setText(Field::Group, name);
                m_stations.post();
            }
            m_stations.enableControls();
        }
    }
    commit(true);
    showAllStations();
    return true;
}

void Marks::deleteGroup(const QModelIndex &index)
{
    Prompter &prompter = Prompter::current();
    prompter.beep(Prompter::Icon::Error);
    // The question comes before the root check, so confirming on 根目录 ends in the refusal message.
    if (!prompter.confirm(QStringLiteral("是否删除此分组？(仅删除分组,电台内容不会删除)")))
        return;
    if (index.data().toString() == NodeTexts::RootGroup) {
        prompter.error(QStringLiteral("收藏夹根目录不能删除！"));
        return;
    }
    // Only the tree node is removed; stations keep their 电台分组 text.
    m_tree.removeGroup(index);
    if (!m_saveTree())
        prompter.error(QStringLiteral("分类目录保存失败：") + Paths::userFile(QStringLiteral("rd.dat")));
}

QStringList Marks::groupNames() const
{
    QStringList names;
    const TreeNode *favourites = m_tree.tree().findFirst(NodeTexts::Favourites);
    // Child 0 of the first favourites node is skipped: with children X, A and B the list is A, B.
    // With no favourites node the list is empty.
    for (int row = 1; favourites && row < favourites->childCount(); ++row)
        names.append(favourites->child(row)->text);
    return names;
}

void Marks::addToGroup(const QString &group)
{
    if (group.isEmpty()) {
        Prompter::current().error(QStringLiteral("未找到可添加的分组！"), QStringLiteral("Kestrune"), true);
        return;
    }
    // With no current row nothing happens. Otherwise only the row's group is set, and its 收藏 is
    // not touched. The row is saved without a reload and the snapshot rewritten.
    if (m_stations.isEmpty())
        return;
    m_stations.setText(Field::Group, group);
    commit(false);
    goToFirstNode();
    writeSnapshot();
}

bool Marks::acceptsDrop(const QModelIndex &index) const
{
    const TreeNode *node = m_tree.node(index);
    // A null or root node refuses. Otherwise the node's parent must be the favourites node, and
    // the node must not be at position 1.
    return node && !m_tree.tree().isRoot(node) && node->parentText() == NodeTexts::Favourites
           && m_tree.positionOf(index) != 1;
}

bool Marks::dropOnGroup(const QModelIndex &index)
{
    if (!acceptsDrop(index) || m_stations.isEmpty())
        return false;
    // A drop sets both the group (the node's display text) and ★, whereas addToGroup sets only the
    // group.
    m_stations.setText(Field::Group, index.data().toString());
    m_stations.setText(Field::Favourite, Vocab::kFavouriteMark);
    commit(false);
    goToFirstNode();
    writeSnapshot();
    return true;
}

Marks::TreeMenu Marks::treeMenuFor(const QModelIndex &index) const
{
    TreeMenu menu;
    const TreeNode *node = m_tree.node(index);
    if (!node || m_tree.tree().isRoot(node))
        return menu;
    const QString text = node->text;
    // The menu opens on children of a node whose text equals the first root's text, and on the
    // PG18 and favourites nodes themselves.
    menu.opens = node->parentText() == firstNodeText() || text == NodeTexts::Pg18 || text == NodeTexts::Favourites;
    if (!menu.opens)
        return menu;
    // The PG18 download item shows on the PG18 node and on 根目录. The group items show on every
    // opening node except PG18.
    menu.pg18Download = text == NodeTexts::Pg18 || text == NodeTexts::RootGroup;
    menu.groupItems = text != NodeTexts::Pg18;
    return menu;
}

std::optional<bool> Marks::favouritesExpanded(bool collapseOn, const QString &threshold, int childCount)
{
    if (!collapseOn)
        return std::nullopt;
    bool ok = false;
    // A threshold that is not a number falls back to 4. Example: threshold "4" gives n = 4, so 4
    // children stay expanded and 5 collapse.
    int n = threshold.trimmed().toInt(&ok);
    if (!ok)
        n = 4; // the settings' own default
    return childCount < n + 1;
}

} // namespace kes

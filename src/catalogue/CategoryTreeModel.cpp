/*
 * Presents a CategoryTree to Qt views. Each index carries its TreeNode pointer, and an invalid
 * index stands for the invisible top. A parent index is rebuilt from the node's own parent and
 * that parent's row. Group edits wrap the tree change in the begin/end insert and remove calls, so
 * attached views follow them. Display positions come from a walk over the whole tree on each call.
 */
#include "catalogue/CategoryTreeModel.h"

namespace kes {

CategoryTreeModel::CategoryTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void CategoryTreeModel::setTree(CategoryTree tree)
{
    // Replaces the tree wholesale. The reset tells views that every old index, and the pointer
    // inside it, is gone.
    beginResetModel();
    m_tree = std::move(tree);
    endResetModel();
}

TreeNode *CategoryTreeModel::node(const QModelIndex &index) const
{
    // Indexes from another model hold pointers into another tree, so they are refused.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TreeNode *>(index.internalPointer());
}

TreeNode *CategoryTreeModel::nodeOrTop(const QModelIndex &index) const
{
    // An invalid index is the level above the roots, so rowCount and index work on the roots. The
    // const_cast only serves the non-const pointer type that nodes are handled by.
    return index.isValid() ? node(index) : const_cast<TreeNode *>(&m_tree.top());
}

QModelIndex CategoryTreeModel::indexOf(const TreeNode *treeNode) const
{
    // contains refuses null, the top and nodes of other trees, so no index ever points at the top.
    if (!m_tree.contains(treeNode))
        return {};
    return createIndex(treeNode->row(), 0, const_cast<TreeNode *>(treeNode));
}

QModelIndex CategoryTreeModel::findFirst(const QString &text) const
{
    return indexOf(m_tree.findFirst(text));
}

QModelIndex CategoryTreeModel::indexAtPosition(int position) const
{
    return indexOf(m_tree.nodeAt(position));
}

int CategoryTreeModel::positionOf(const QModelIndex &index) const
{
    const TreeNode *treeNode = node(index);
    return treeNode ? m_tree.positionOf(treeNode) : -1;
}

NodeSelection CategoryTreeModel::selectionFor(const QModelIndex &index) const
{
    const TreeNode *treeNode = node(index);
    if (!treeNode)
        return {};
    return NodeRules::select(treeNode->text, m_tree.isRoot(treeNode) ? QString() : treeNode->parentText(),
                             m_tree.isRoot(treeNode));
}

bool CategoryTreeModel::isGroup(const QModelIndex &index) const
{
    const TreeNode *treeNode = node(index);
    const TreeNode *favourites = m_tree.root(0);
    // Needs a first root. The test is on texts: it holds for any non-root node whose parentText
    // equals the first root's text.
    return treeNode && favourites && !m_tree.isRoot(treeNode) && treeNode->parentText() == favourites->text
           && treeNode->text != NodeTexts::RootGroup;
}

QModelIndex CategoryTreeModel::addGroup(const QString &name)
{
    TreeNode *favourites = m_tree.root(0);
    if (!favourites || name.size() > TreeNode::MaxTextLength)
        return {};
    // The group is appended as the last child. With three groups, the new one gets row 3,
    // announced before the append.
    const int row = favourites->childCount();
    beginInsertRows(indexOf(favourites), row, row);
    TreeNode *group = favourites->appendChild(name);
    endInsertRows();
    return indexOf(group);
}

bool CategoryTreeModel::removeGroup(const QModelIndex &index)
{
    if (!isGroup(index))
        return false;
    TreeNode *group = node(index);
    // The row is announced before takeChild detaches the node, so views drop their index while the
    // node is still in place.
    const int row = group->row();
    beginRemoveRows(index.parent(), row, row);
    group->parent()->takeChild(row);
    endRemoveRows();
    return true;
}

bool CategoryTreeModel::renameNode(const QModelIndex &index, const QString &text)
{
    TreeNode *treeNode = node(index);
    if (!treeNode || text.size() > TreeNode::MaxTextLength)
        return false;
    // Unchanged text emits nothing but still counts as success.
    if (treeNode->text != text) {
        treeNode->text = text;
        Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    }
    return true;
}

QModelIndex CategoryTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const TreeNode *parentNode = nodeOrTop(parent);
    // Only column 0 exists. A row for which child() gives no node yields an invalid index.
    if (column != 0 || !parentNode)
        return {};
    TreeNode *child = parentNode->child(row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex CategoryTreeModel::parent(const QModelIndex &child) const
{
    const TreeNode *treeNode = node(child);
    // Roots report an invalid parent, the index that stands for the top here.
    if (!treeNode || m_tree.isRoot(treeNode))
        return {};
    return indexOf(treeNode->parent());
}

int CategoryTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only column-0 items have children, as Qt's tree views expect.
    if (parent.column() > 0)
        return 0;
    const TreeNode *parentNode = nodeOrTop(parent);
    return parentNode ? parentNode->childCount() : 0;
}

int CategoryTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant CategoryTreeModel::data(const QModelIndex &index, int role) const
{
    const TreeNode *treeNode = node(index);
    if (!treeNode)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: return treeNode->text;
    case ImageRole: return treeNode->image;
    case SelectedImageRole: return treeNode->selectedImage;
    case StateImageRole: return treeNode->stateImage;
    case OverlayRole: return treeNode->overlay;
    case ExpandedImageRole: return treeNode->expandedImage;
    case EnabledRole: return treeNode->enabled;
    // Walks the tree on every request, so the cost grows with the number of nodes.
    case PositionRole: return m_tree.positionOf(treeNode);
    default: return {};
    }
}

bool CategoryTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return false;
    // Edits go through renameNode, so the length limit applies to them too.
    return renameNode(index, value.toString());
}

Qt::ItemFlags CategoryTreeModel::flags(const QModelIndex &index) const
{
    const TreeNode *treeNode = node(index);
    if (!treeNode)
        return Qt::NoItemFlags;
    // No ItemIsEditable flag is ever set, so views do not open editors. setData takes effect only
    // when it is called directly.
    return treeNode->enabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QHash<int, QByteArray> CategoryTreeModel::roleNames() const
{
    // Starts from the base names, so the display and tooltip roles keep theirs.
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(ImageRole, "image");
    names.insert(SelectedImageRole, "selectedImage");
    names.insert(StateImageRole, "stateImage");
    names.insert(OverlayRole, "overlay");
    names.insert(ExpandedImageRole, "expandedImage");
    names.insert(EnabledRole, "enabled");
    names.insert(PositionRole, "position");
    return names;
}

} // namespace kes

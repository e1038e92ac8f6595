#pragma once

#include "catalogue/CategoryTree.h"
#include "catalogue/NodeRules.h"

#include <QAbstractItemModel>

namespace kes {

// Item model of the category tree for a QTreeView (one column, the node text).
// The image indices are roles: the view maps StateImageRole to the category
// icons. A disabled node is shown but not selectable.
//
// Binding in the main window:
//   treeView->setModel(&model);
//   connect(selectionModel, &QItemSelectionModel::currentChanged,
//           [&](const QModelIndex &i) { apply(model.selectionFor(i)); });
//   goToNode(text): i = model.findFirst(text); select and expand i when valid.
//   New group: model.addGroup(name); delete group: model.removeGroup(index);
//   then save the tree (TreeFile::save with model.tree()).
class CategoryTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        ImageRole = Qt::UserRole + 1,
        SelectedImageRole,
        StateImageRole,
        OverlayRole,
        ExpandedImageRole,
        EnabledRole,
        PositionRole, // display position (0 = first root node)
    };

    explicit CategoryTreeModel(QObject *parent = nullptr);

    const CategoryTree &tree() const { return m_tree; }
    void setTree(CategoryTree tree); // resets the model

    TreeNode *node(const QModelIndex &index) const;
    QModelIndex indexOf(const TreeNode *node) const;

    // Go to node: the first node in display order whose text equals text.
    QModelIndex findFirst(const QString &text) const;
    // The node at a display position ("tree node 0" is the first root).
    QModelIndex indexAtPosition(int position) const;
    int positionOf(const QModelIndex &index) const;

    // The node rules for the node at index (invalid index: no node).
    NodeSelection selectionFor(const QModelIndex &index) const;

    // Groups are the children of tree node 0 ("收藏夹") except "根目录".
    bool isGroup(const QModelIndex &index) const;
    // Appends a group node (image 0, state -1) under tree node 0. Invalid index
    // when the tree is empty or the name is longer than TreeNode::MaxTextLength.
    QModelIndex addGroup(const QString &name);
    // Deletes a child of node 0 (compared by its parent's text, as the tree menu
    // does); "根目录" and every other node are refused.
    bool removeGroup(const QModelIndex &index);
    // Changes a node's text; refused for texts longer than TreeNode::MaxTextLength.
    bool renameNode(const QModelIndex &index, const QString &text);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    TreeNode *nodeOrTop(const QModelIndex &index) const;

    CategoryTree m_tree;
};

} // namespace kes
